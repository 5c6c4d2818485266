// The run's folder and the movies in it are the user's alone: other users cannot list the folder
// or read an unscrambled movie.
#include "ProjectorTestSupport.h"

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
    // Two movies and their two loaders; Windows also writes the extension library.
    EXPECT_EQ(files, GetParam() == EFlavour::Windows ? 5 : 4);
}

INSTANTIATE_TEST_SUITE_P(Flavours, PrivateFilesTest,
                         ::testing::Values(EFlavour::Mac, EFlavour::Windows),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param == EFlavour::Mac ? "Mac"
                                                                                : "Windows");
                         });

} // namespace
} // namespace kiv::projector::test
