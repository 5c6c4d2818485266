// A target folder to write names into and an outside folder that must stay as it was.
#pragma once

#include "system/FileBeneath.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

enum class EBeneathKind { Replace, Fresh };

class BeneathFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_target);
        std::filesystem::create_directories(m_outside / "folder");
        WriteText(m_outside / "victim.txt", "original");
    }

    FILE* Open(const std::wstring& strRelative, bool bCreateFolders = false,
               EBeneathKind kind = EBeneathKind::Replace)
    {
        const std::wstring strFolder = m_target.wstring();
        return kind == EBeneathKind::Replace
                   ? OpenForWritingBeneath(strFolder, strRelative, bCreateFolders, m_error)
                   : CreateFreshBeneath(strFolder, strRelative, bCreateFolders, m_error);
    }
    // Empty when written, otherwise the reason given.
    std::string Write(const std::wstring& strRelative, const std::string& text,
                      bool bCreateFolders = false, EBeneathKind kind = EBeneathKind::Replace)
    {
        FILE* fp = Open(strRelative, bCreateFolders, kind);
        if (fp == nullptr) {
            EXPECT_FALSE(m_error.empty());
            return m_error;
        }
        EXPECT_TRUE(m_error.empty());
        EXPECT_TRUE(WriteAllAndClose(fp, text.data(), text.size()));
        return std::string();
    }

    CTempFolder m_folder;
    std::filesystem::path m_target = m_folder.Path() / "target";
    std::filesystem::path m_outside = m_folder.Path() / "outside";
    std::string m_error;
};
