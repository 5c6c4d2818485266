/*
 * Tests CSysFile's binary reads and writes, which store numbers little-endian and bools as
 * four-byte 1 or 0. It also covers seeking, failed opens, wrapped handles, the whole-file helpers,
 * text-mode lines and CFileView range reads from a mapped file. Tests write through one CSysFile
 * or through WriteBytes. They then reopen the path to read back, or compare the raw bytes from
 * Contents.
 */
#include "system/SysFile.h"
#include "system/FileView.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class SysFileTest : public ::testing::Test
{
protected:
    // Returns the file's bytes, or an empty vector if the file cannot be read; the buffer from
    // ReadToRamFromDisk is released here with delete[].
    std::vector<unsigned char> Contents(const std::wstring& name)
    {
        unsigned char* data = nullptr;
        int length = 0;
        if (!CSysFile::ReadToRamFromDisk(name, &data, length)) {
            return {};
        }
        std::vector<unsigned char> bytes(data, data + length);
        delete[] data;
        return bytes;
    }

    // An ASSERT failing inside this void helper returns from the helper only; the calling test
    // carries on.
    void WriteBytes(const std::wstring& name, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(
            CSysFile::WriteFromRamToDisk(name, bytes.data(), static_cast<int>(bytes.size())));
    }

    CTempFolder m_folder;
    std::wstring m_strFile = m_folder.File(L"data.bin");
};

TEST_F(SysFileTest, NumbersAreStoredLittleEndian)
{
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"wb"));
    EXPECT_TRUE(file.WriteChar('\x7f'));
    EXPECT_TRUE(file.WriteShort(static_cast<short>(0x1234)));
    EXPECT_TRUE(file.WriteInt(0x01020304));
    EXPECT_TRUE(file.WriteUInt(0xA0B0C0D0u));
    EXPECT_TRUE(file.WriteInt(-2));
    file.Close();

    // The expected bytes hold one char, a two-byte short and three four-byte ints, 15 bytes in
    // all, each least significant byte first. -2 is 0xFFFFFFFE in two's complement, so it is
    // stored FE FF FF FF.
    const std::vector<unsigned char> expected = {0x7f, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0xD0,
                                                 0xC0, 0xB0, 0xA0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Contents(m_strFile), expected);

    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    char ch = 0;
    short sh = 0;
    int i = 0;
    unsigned int ui = 0;
    int negative = 0;
    EXPECT_TRUE(file.ReadChar(ch));
    EXPECT_TRUE(file.ReadShort(sh));
    EXPECT_TRUE(file.ReadInt(i));
    EXPECT_TRUE(file.ReadUInt(ui));
    EXPECT_TRUE(file.ReadInt(negative));
    EXPECT_EQ(ch, '\x7f');
    EXPECT_EQ(sh, 0x1234);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(ui, 0xA0B0C0D0u);
    EXPECT_EQ(negative, -2);
    EXPECT_FALSE(file.ReadChar(ch)) << "end of file";
}

TEST_F(SysFileTest, PartialItemAtEndFailsAndLeavesOutputAlone)
{
    WriteBytes(m_strFile, {0x01, 0x02, 0x03});
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    int i = 77;
    // Three bytes are one short of an int, so the read fails and i keeps 77.
    EXPECT_FALSE(file.ReadInt(i));
    EXPECT_EQ(i, 77);
}

struct BoolCase
{
    int stored;
    bool expected;
};

class SysFileBoolTest : public SysFileTest, public ::testing::WithParamInterface<BoolCase>
{
};

TEST_P(SysFileBoolTest, OnlyOneReadsAsTrue)
{
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"wb"));
        ASSERT_TRUE(file.WriteInt(GetParam().stored));
    }
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    // Starting b at the opposite of the expected value shows that ReadBool actually wrote it.
    bool b = !GetParam().expected;
    ASSERT_TRUE(file.ReadBool(b));
    EXPECT_EQ(b, GetParam().expected);
}

// Only a stored 1 reads as true: 2, -1 and 0x100 are nonzero yet read false.
INSTANTIATE_TEST_SUITE_P(StoredValues, SysFileBoolTest,
                         ::testing::Values(BoolCase{2, false}, BoolCase{1, true},
                                           BoolCase{0, false}, BoolCase{-1, false},
                                           BoolCase{0x100, false}));

TEST_F(SysFileTest, BoolsAreWrittenAsOneAndZero)
{
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"wb"));
        EXPECT_TRUE(file.WriteBool(true));
        EXPECT_TRUE(file.WriteBool(false));
    }
    EXPECT_EQ(Contents(m_strFile), (std::vector<unsigned char>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SysFileTest, SeekReportsNewPositionOrFailure)
{
    WriteBytes(m_strFile, std::vector<unsigned char>(100, 0xAB));
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"rb"));
    // Seek returns the new absolute position: 100 at the end of the 100-byte file, 10, then 10 + 5
    // = 15. A negative position from the start and origin 7, which is none of the KIV_SEEK values,
    // both give -1.
    EXPECT_EQ(file.Seek(0, CSysFile::KIV_SEEK_END), 100);
    EXPECT_EQ(file.Seek(10, CSysFile::KIV_SEEK_START), 10);
    EXPECT_EQ(file.Seek(5, CSysFile::KIV_SEEK_CURRENT), 15);
    EXPECT_EQ(file.Seek(-20, CSysFile::KIV_SEEK_START), -1);
    EXPECT_EQ(file.Seek(0, 7), -1) << "unknown origin";
}

TEST_F(SysFileTest, FailedOpenLeavesFileClosed)
{
    CSysFile file;
    EXPECT_FALSE(file.Open(m_folder.File(L"missing.bin"), L"rb"));
    EXPECT_FALSE(file.IsOpen());
    // After the failed open, reads fail and Write reports 0 bytes written.
    EXPECT_EQ(file.GetHandle(), nullptr);
    int i = 0;
    EXPECT_FALSE(file.ReadInt(i));
    EXPECT_EQ(file.Write("x", 1), 0);
}

TEST_F(SysFileTest, WrappedHandleIsNotClosedByClose)
{
    CSysFile opener;
    ASSERT_TRUE(opener.Open(m_strFile, L"wb"));
    {
        // The wrapper shares the opener's stream; once the wrapper is destroyed, the opener still
        // writes, so the file holds 5 then 6.
        CSysFile wrapper(opener.GetHandle());
        EXPECT_TRUE(wrapper.WriteInt(5));
    }
    // The wrapper is gone; the stream it wrapped must still work.
    EXPECT_TRUE(opener.WriteInt(6));
    opener.Close();
    EXPECT_EQ(Contents(m_strFile), (std::vector<unsigned char>{5, 0, 0, 0, 6, 0, 0, 0}));
}

TEST_F(SysFileTest, NonAsciiFileNamesOpen)
{
    const std::wstring name = m_folder.File(L"caf\u00e9_\u4e2d.bin");
    ASSERT_TRUE(CSysFile::WriteFromRamToDisk(name, "abc", 3));
    unsigned char* data = nullptr;
    int length = 0;
    ASSERT_TRUE(CSysFile::ReadToRamFromDisk(name, &data, length));
    EXPECT_EQ(length, 3);
    delete[] data;
}

TEST_F(SysFileTest, ReadToRamFromDiskOfEmptyFileSucceedsWithLengthZero)
{
    WriteBytes(m_strFile, {});
    unsigned char* data = nullptr;
    // length starts at -1 so the test can see it set to 0; data is freed whatever it holds, since
    // delete[] of null does nothing.
    int length = -1;
    ASSERT_TRUE(CSysFile::ReadToRamFromDisk(m_strFile, &data, length));
    EXPECT_EQ(length, 0);
    delete[] data;
}

TEST_F(SysFileTest, ReadToRamFromDiskOfMissingFileLeavesOutputsAlone)
{
    unsigned char sentinel = 0;
    // data points at a local sentinel, so the test can tell that a failed read leaves both outputs
    // unchanged.
    unsigned char* data = &sentinel;
    int length = 42;
    EXPECT_FALSE(CSysFile::ReadToRamFromDisk(m_folder.File(L"missing.bin"), &data, length));
    EXPECT_EQ(data, &sentinel);
    EXPECT_EQ(length, 42);
}

TEST_F(SysFileTest, WriteFromRamToDiskTruncatesAndRoundTrips)
{
    // The second write is 2000 bytes shorter than the first, so matching exactly the 3000 new
    // bytes shows that the old tail was cut off.
    WriteBytes(m_strFile, std::vector<unsigned char>(5000, 1));
    std::vector<unsigned char> bytes(3000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7);
    }
    WriteBytes(m_strFile, bytes);
    EXPECT_EQ(Contents(m_strFile), bytes);
}

TEST_F(SysFileTest, WriteFromRamToDiskIntoMissingFolderFails)
{
    EXPECT_FALSE(CSysFile::WriteFromRamToDisk(m_folder.File(L"no/such/folder.bin"), "a", 1));
}

TEST_F(SysFileTest, TextModeReadsLinesWithTheirEnds)
{
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"w"));
        EXPECT_TRUE(file.WriteStringTextMode(L"first line\n"));
        EXPECT_TRUE(file.WriteStringTextMode(L"second"));
    }
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"r"));
    std::wstring line;
    // Lines keep their '\n', a last line without one reads as written, and a third read at end of
    // file fails.
    ASSERT_TRUE(file.ReadStringTextMode(line));
    EXPECT_EQ(line, L"first line\n");
    ASSERT_TRUE(file.ReadStringTextMode(line));
    EXPECT_EQ(line, L"second");
    EXPECT_FALSE(file.ReadStringTextMode(line));
}

TEST_F(SysFileTest, TextModeCutsLongLinesAt2047Characters)
{
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"w"));
        EXPECT_TRUE(file.WriteStringTextMode(std::wstring(3000, L'x') + L"\n"));
    }
    CSysFile file;
    ASSERT_TRUE(file.Open(m_strFile, L"r"));
    std::wstring line;
    ASSERT_TRUE(file.ReadStringTextMode(line));
    // The 3001-character line comes back in two pieces: first 2047 characters, then the remaining
    // 3000 - 2047 = 953 'x' and the newline.
    EXPECT_EQ(line.size(), 2047u);
    ASSERT_TRUE(file.ReadStringTextMode(line));
    EXPECT_EQ(line, std::wstring(953, L'x') + L"\n");
}

// A range read from the file of a view gives the file's bytes, not what the process changed in
// the private mapping, and works after the file's stream is closed.
TEST_F(SysFileTest, AViewReadsRangesFromItsFile)
{
    std::vector<unsigned char> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 13 + i / 509);
    }
    WriteBytes(m_strFile, bytes);
    std::shared_ptr<CFileView> view;
    {
        CSysFile file;
        ASSERT_TRUE(file.Open(m_strFile, L"rb"));
        // The view outlives the CSysFile that made it, so every read below happens after the
        // file's stream is closed.
        view = file.MapForViews();
    }
    if (!view) {
        GTEST_SKIP() << "no mappings on this system";
    }
    // Flipping byte 5 in the private mapping must not show in ReadAt, which reads the file, so
    // range {5, 1} still gives the original byte.
    view->Data()[5] ^= 0xFF;
    // The ranges are the first 16 bytes, the changed byte, 30720 bytes from 4096, the last 3
    // bytes, and the whole 200000-byte file.
    const std::pair<std::size_t, std::size_t> kRanges[] = {
        {0, 16}, {5, 1}, {4096, 30720}, {bytes.size() - 3, 3}, {0, bytes.size()}};
    for (const auto& range : kRanges) {
        std::vector<unsigned char> piece(range.second);
        ASSERT_TRUE(view->ReadAt(range.first, piece.data(), piece.size())) << range.first;
        EXPECT_TRUE(std::equal(piece.begin(), piece.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(range.first)))
            << range.first;
    }
    std::vector<unsigned char> spare(8);
    // Four bytes starting 3 before the end run past it, and a start past the end fails even with
    // length 0.
    EXPECT_FALSE(view->ReadAt(bytes.size() - 3, spare.data(), 4));
    EXPECT_FALSE(view->ReadAt(bytes.size() + 1, spare.data(), 0));
}

} // namespace
