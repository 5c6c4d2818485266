// Library files are written below the folder the movie named without following links someone
// planted there; a path the movie chose outright is followed but only into a regular file.
#include "ProjectorTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::projector::test {
namespace {

namespace fs = std::filesystem;

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class LibraryLinksTest : public ProjectorTest
{
protected:
    void SetUp() override
    {
        ProjectorTest::SetUp();
        m_out = m_dir / "out";
        m_outside = m_dir / "outside";
        m_victim = m_dir / "victim.txt";
        package::PackageSource source;
        source.forms = {Form("main", 9)};
        source.files = {{"readme.txt", {1, Text("hello library")}},
                        {"zero.txt", {1, Text("zero")}},
                        {"sub/inner.txt", {1, Text("inner")}},
                        {"plain.txt", {1, Text("plain")}},
                        {"real/deep.txt", {1, Text("deep")}}};
        m_projector = MakeProjector(kBuildFlavour);
        ASSERT_TRUE(Start(*m_projector, source));
        fs::create_directories(m_out / "real");
        fs::create_directories(m_outside);
        WriteAll(m_victim, Text("original"));
    }
    void TearDown() override
    {
        m_projector.reset();
        ProjectorTest::TearDown();
    }

    std::unique_ptr<CProjector> m_projector;
    fs::path m_out;
    fs::path m_outside;
    fs::path m_victim;
};

TEST_F(LibraryLinksTest, ExtractAllToDirPassesOverPlantedLinksAndWritesTheRest)
{
    fs::create_symlink(m_victim, m_out / "readme.txt");
    fs::create_symlink(m_dir / "dangling.txt", m_out / "zero.txt");
    fs::create_directory_symlink(m_outside, m_out / "sub");

    m_projector->lib_extractAllToDir(m_out.wstring());

    EXPECT_EQ(ReadAll(m_victim), Text("original"));
    EXPECT_FALSE(fs::exists(m_dir / "dangling.txt"));
    EXPECT_TRUE(fs::is_empty(m_outside));
    EXPECT_EQ(ReadAll(m_out / "plain.txt"), Text("plain"));
    EXPECT_EQ(ReadAll(m_out / "real" / "deep.txt"), Text("deep"));
    for (const char* name : {"readme.txt", "zero.txt", "sub"}) {
        EXPECT_TRUE(fs::is_symlink(m_out / name)) << name;
    }
}

TEST_F(LibraryLinksTest, ExtractToExecPathStaysBelowTheExecutionFolder)
{
    fs::create_symlink(m_victim, m_out / "here.txt");
    fs::create_directory_symlink(m_outside, m_out / "sub");
    const fs::path previous = fs::current_path();
    fs::current_path(m_out);
    m_projector->lib_extractToExecPath(L"readme.txt", L"here.txt");
    m_projector->lib_extractToExecPath(L"readme.txt", L"sub/x.txt");
    m_projector->lib_extractToExecPath(L"readme.txt", L"../escape.txt");
    m_projector->lib_extractToExecPath(L"readme.txt", L"real/fine.txt");
    // Subfolders are not made: only existing ones are written into, as before.
    m_projector->lib_extractToExecPath(L"readme.txt", L"missing/x.txt");
    m_projector->lib_extractAllToExecPath();
    fs::current_path(previous);

    EXPECT_EQ(ReadAll(m_victim), Text("original"));
    EXPECT_TRUE(fs::is_empty(m_outside));
    EXPECT_FALSE(fs::exists(m_dir / "escape.txt"));
    EXPECT_FALSE(fs::exists(m_out / "missing"));
    EXPECT_EQ(ReadAll(m_out / "real" / "fine.txt"), Text("hello library"));
    EXPECT_EQ(ReadAll(m_out / "plain.txt"), Text("plain"));
}

TEST_F(LibraryLinksTest, ExtractToFileFollowsTheChosenPathButWritesNoPipe)
{
    const fs::path chosen = m_out / "chosen.txt";
    fs::create_symlink(m_victim, chosen);
    EXPECT_TRUE(m_projector->lib_extractToFile(L"plain.txt", chosen.wstring()));
    EXPECT_EQ(ReadAll(m_victim), Text("plain"));

    const fs::path pipe = m_out / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // With a reader waiting the pipe would take the bytes; without one the call must not wait.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(m_projector->lib_extractToFile(L"plain.txt", pipe.wstring()));
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0);
    close(reader);
    EXPECT_FALSE(m_projector->lib_extractToFile(L"plain.txt", pipe.wstring()));
    EXPECT_TRUE(fs::is_fifo(pipe));
}

} // namespace
} // namespace kiv::projector::test
