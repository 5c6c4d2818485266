// The read-only file mapping: its bounds, reading through the file, and a file cut short
// underneath it, which must make a read fail rather than bring the process down.
#include "system/FileView.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::vector<unsigned char> Pattern(std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 31 + 5);
    }
    return bytes;
}

class FileViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_folder.Path() / "data.bin";
        std::ofstream out(m_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(m_bytes.data()),
                  static_cast<std::streamsize>(m_bytes.size()));
    }

    // The test file mapped; the stream is closed at once, as the package reader closes its own.
    std::shared_ptr<CFileView> MapTheFile() const
    {
        FILE* fp = std::fopen(m_path.c_str(), "rb");
        if (fp == nullptr) {
            return nullptr;
        }
        std::shared_ptr<CFileView> view = CFileView::Map(fp);
        std::fclose(fp);
        return view;
    }

    CTempFolder m_folder;
    std::filesystem::path m_path;
    const std::vector<unsigned char> m_bytes = Pattern(300000);
};

TEST_F(FileViewTest, CopiesOutExactlyTheBytesItHoldsAndNothingBeyond)
{
    const std::shared_ptr<CFileView> view = MapTheFile();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Size(), m_bytes.size());
    EXPECT_EQ(std::vector<unsigned char>(view->Data(), view->Data() + view->Size()), m_bytes);

    std::vector<unsigned char> out(70000);
    ASSERT_TRUE(view->CopyOut(view->Data() + 12345, out.size(), out.data()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), m_bytes.begin() + 12345));
    EXPECT_TRUE(view->Contains(view->Data() + view->Size(), 0));
    EXPECT_FALSE(view->Contains(view->Data() + view->Size() - 10, 11));
    EXPECT_FALSE(view->CopyOut(view->Data() + view->Size() - 10, 11, out.data()));
    EXPECT_FALSE(view->CopyOut(m_bytes.data(), 10, out.data()));
}

TEST_F(FileViewTest, AFileCutShortUnderTheViewFailsTheReadInsteadOfCrashing)
{
    const std::shared_ptr<CFileView> view = MapTheFile();
    ASSERT_NE(view, nullptr);
    std::filesystem::resize_file(m_path, 1000);
    std::vector<unsigned char> out(5000);
    EXPECT_FALSE(view->CopyOut(view->Data() + 200000, out.size(), out.data()));
    EXPECT_TRUE(view->CopyOut(view->Data() + 10, 500, out.data()));
}

TEST_F(FileViewTest, NothingToMapGivesNoView)
{
    EXPECT_EQ(CFileView::Map(nullptr), nullptr);
    const std::filesystem::path empty = m_folder.Path() / "empty.bin";
    std::ofstream(empty).close();
    FILE* fp = std::fopen(empty.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(CFileView::Map(fp), nullptr);
    std::fclose(fp);
    FILE* pipeEnd = popen("true", "r");
    ASSERT_NE(pipeEnd, nullptr);
    EXPECT_EQ(CFileView::Map(pipeEnd), nullptr);
    pclose(pipeEnd);
}

} // namespace
