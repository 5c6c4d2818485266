// The run's folder and the movies in it are the user's alone: other users cannot list the folder
// or read an unscrambled movie.
#include "ProjectorTestSupport.h"

#include "projector/PrivateFiles.h"

#include <sys/stat.h>

namespace kiv::projector::test {
namespace {

namespace fs = std::filesystem;

unsigned Mode(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777U;
}

class PrivateFilesTest : public ProjectorTest, public ::testing::WithParamInterface<EFlavour>
{
};

TEST_P(PrivateFilesTest, RunFolderAndItsFilesBelongToTheOwnerOnly)
{
    // A permissive umask must not widen them.
    const mode_t previous = umask(0);
    package::PackageSource source;
    source.forms = {Form("nine", 9), Form("eight", 8), Form("six", 6)};
    source.modules.resize(1);
    source.modules[0].data = {1, 2, 3};
    auto projector = MakeProjector(GetParam());
    const bool bStarted = Start(*projector, source);
    umask(previous);
    ASSERT_TRUE(bStarted);

    std::vector<fs::path> vFolders;
    for (const auto& entry : fs::directory_iterator(m_temp)) {
        vFolders.push_back(entry.path());
    }
    ASSERT_EQ(vFolders.size(), 1u);
    EXPECT_EQ(Mode(vFolders[0]), 0700U);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(vFolders[0])) {
        EXPECT_EQ(Mode(entry.path()), 0600U) << entry.path();
        ++files;
    }
    // Two movies and their two loaders and the run's lock file; Windows also writes the
    // extension library.
    EXPECT_EQ(files, GetParam() == EFlavour::Windows ? 6 : 5);
}

// The file is the owner's from the moment it exists, and a name someone got into the folder
// first is never written through.
TEST_F(ProjectorTest, PrivateFilesAreNewAndTheOwnersOnly)
{
    const fs::path folder = m_dir / "run";
    ASSERT_TRUE(CreatePrivateFolder(folder.wstring()));
    WriteAll(m_dir / "victim.txt", {'o', 'l', 'd'});
    fs::create_symlink(m_dir / "victim.txt", folder / "1.dat");
    fs::create_symlink(m_dir / "dangling.txt", folder / "1.swf");

    const mode_t previous = umask(0);
    EXPECT_FALSE(WritePrivateFile(folder.wstring(), L"1.dat", "new", 3));
    EXPECT_FALSE(WritePrivateFile(folder.wstring(), L"1.swf", "new", 3));
    const bool bWritten = WritePrivateFile(folder.wstring(), L"2.dat", "new", 3);
    umask(previous);

    EXPECT_EQ(ReadAll(m_dir / "victim.txt"), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(m_dir / "dangling.txt"));
    ASSERT_TRUE(bWritten);
    EXPECT_EQ(ReadAll(folder / "2.dat"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(Mode(folder / "2.dat"), 0600U);
    EXPECT_FALSE(WritePrivateFile(folder.wstring(), L"2.dat", "again", 5));
    EXPECT_EQ(ReadAll(folder / "2.dat"), (Bytes{'n', 'e', 'w'}));
}

INSTANTIATE_TEST_SUITE_P(Flavours, PrivateFilesTest,
                         ::testing::Values(EFlavour::Mac, EFlavour::Windows),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param == EFlavour::Mac ? "Mac"
                                                                                : "Windows");
                         });

} // namespace
} // namespace kiv::projector::test
