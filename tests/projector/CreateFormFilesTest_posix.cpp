// A form's movie path names whatever the movie likes: a system file, a pipe or a device must fail
// at once, with the reason, and never block the run.
#include "ProjectorTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kiv::projector::test {
namespace {

class CreateFormFilesTest : public ProjectorTest
{
protected:
    void SetUp() override
    {
        ProjectorTest::SetUp();
        m_projector = MakeProjector(EFlavour::Mac);
        package::PackageSource source;
        source.forms = {Form("main", 9)};
        ASSERT_TRUE(Start(*m_projector, source));
    }
    void TearDown() override
    {
        m_projector.reset();
        ProjectorTest::TearDown();
    }
    bool Create(const std::string& strPath)
    {
        m_host->m_vProblems.clear();
        return m_projector->CreateForm(L"fresh", std::wstring(strPath.begin(), strPath.end()), 0, 0,
                                       10, 10, L"standard");
    }
    std::string Problem() const
    {
        const std::wstring& strLine = m_projector->GetFormProblem();
        return std::string(strLine.begin(), strLine.end());
    }
    std::unique_ptr<CProjector> m_projector;
};

TEST_F(CreateFormFilesTest, SystemFilesAndDevicesAreNotMovies)
{
    const struct
    {
        const char* path;
        const char* reason;
    } kCases[] = {
        {"/etc/passwd",
         "createForm fresh: /etc/passwd is not a Flash movie (no FWS, CWS or ZWS header)"},
        {"/dev/null", "createForm fresh: /dev/null is not a regular file"},
        {"/dev/zero", "createForm fresh: /dev/zero is not a regular file"},
        {"/etc", "createForm fresh: /etc is not a regular file"},
    };
    for (const auto& test : kCases) {
        EXPECT_FALSE(Create(test.path)) << test.path;
        EXPECT_EQ(Problem(), test.reason);
        EXPECT_EQ(m_host->m_vProblems.size(), 1U);
    }
    EXPECT_EQ(m_projector->GetNumberOfForms(), 1);
}

// A pipe without a writer would block an ordinary open. A writer is there all the same, so that
// the test cannot hang whatever the reader does; it is let go by opening the read end at the end.
TEST_F(CreateFormFilesTest, APipeFailsAtOnce)
{
    const std::string strFifo = PathOf("movie.swf").string();
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    std::thread writer([&strFifo] {
        const int fd = open(strFifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
        }
    });
    EXPECT_FALSE(Create(strFifo));
    EXPECT_EQ(Problem(), "createForm fresh: " + strFifo + " is not a regular file");
    const int reader = open(strFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) {
        close(reader);
    }
    EXPECT_EQ(m_projector->GetNumberOfForms(), 1);
}

} // namespace
} // namespace kiv::projector::test
