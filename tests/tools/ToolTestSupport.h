// A scratch folder per test and a way to run a built tool and keep what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kiv::tooltest {

class CScratchDir
{
public:
    CScratchDir();
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `program` with the arguments (each quoted for the shell), no input.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const CScratchDir& scratch);
// The built kivpack; only kivpack_test links it (KivpackRun.cpp).
ToolRun RunKivpack(const std::vector<std::string>& args, const CScratchDir& scratch);

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);

// A small valid movie of the given version.
std::vector<unsigned char> MakeMovie(int version, int width, int height, bool compress);

} // namespace kiv::tooltest
