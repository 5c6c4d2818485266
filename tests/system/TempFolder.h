// A fresh folder under the system temporary folder, removed with everything in it at the end.
#pragma once

#include "system/Platform.h"
#include "system/System.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

class CTempFolder
{
public:
    CTempFolder()
    {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = std::filesystem::path(CSystem::GetSingleton().GetTempPath()) /
                 (L"kivsys_" + std::to_wstring(stamp) + L"_" + std::to_wstring(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Joined as text: the library's own UTF-8 file names must not depend on the C++ locale.
    std::wstring File(const std::wstring& name) const
    {
        return m_path.wstring() + kPathSeparator + name;
    }

private:
    std::filesystem::path m_path;
};
