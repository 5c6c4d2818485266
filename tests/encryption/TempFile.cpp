#include "TempFile.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
std::atomic<unsigned> g_counter{0};
}

CTempFile::CTempFile()
{
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::wstring name = L"kiv-enc-" + std::to_wstring(stamp) + L"-" +
                              std::to_wstring(g_counter.fetch_add(1)) + L".tmp";
    m_strPath = (fs::temp_directory_path() / fs::path(name)).wstring();
}

CTempFile::~CTempFile()
{
    std::error_code ignored;
    fs::remove(fs::path(m_strPath), ignored);
}

void CTempFile::WriteBytes(const std::vector<unsigned char>& bytes) const
{
    std::ofstream out(fs::path(m_strPath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> CTempFile::ReadBytes() const
{
    std::ifstream in(fs::path(m_strPath), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}
