#include "ToolTestSupport.h"

#include "swfwriter/SwfMovie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace kiv::tooltest {
namespace {

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

CScratchDir::CScratchDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kiv-tool-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a scratch folder";
    }
    m_path = pattern;
}

CScratchDir::~CScratchDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const CScratchDir& scratch)
{
    std::string command = ShellQuote(program);
    for (const std::string& arg : args) {
        command += " " + ShellQuote(arg);
    }
    const std::string outFile = scratch / "tool.out";
    const std::string errFile = scratch / "tool.err";
    command += " >" + ShellQuote(outFile) + " 2>" + ShellQuote(errFile) + " </dev/null";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> MakeMovie(int version, int width, int height, bool compress)
{
    kiv::swf::MovieSettings settings;
    settings.version = version;
    settings.width = width;
    settings.height = height;
    settings.compress = compress;
    settings.rectangle = true;
    std::vector<unsigned char> movie;
    std::string error;
    EXPECT_TRUE(kiv::swf::BuildMovie(settings, movie, error)) << error;
    return movie;
}

} // namespace kiv::tooltest
