// A file with the primitive encodings of the package format: little-endian numbers, bools as
// int32, strings as an int32 byte count followed by UTF-8 bytes (optionally scrambled).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class CFileView;

class CSysFile
{
public:
    enum SEEK_FLAGS { KIV_SEEK_START = 0, KIV_SEEK_CURRENT = 1, KIV_SEEK_END = 2 };

    CSysFile();
    // Wraps a stream opened elsewhere; Close() leaves it open.
    explicit CSysFile(FILE* fp);
    ~CSysFile();
    CSysFile(const CSysFile&) = delete;
    CSysFile& operator=(const CSysFile&) = delete;

    void OpenFromHandle(FILE* fp);
    // strFlags is a standard open mode ("rb", "wb", "wb+", "r"...).
    bool Open(const std::wstring& strName, const std::wstring& strFlags);
    void Close();
    bool IsOpen() const;
    FILE* GetHandle() const;

    int Read(void* pv, int length);
    int Write(const void* pv, int length);

    bool ReadChar(char& ch);
    bool ReadShort(short& sh);
    bool ReadInt(int& i);
    bool ReadUInt(unsigned int& ui);
    // True only for a stored 1; any other value reads as false.
    bool ReadBool(bool& b);
    bool WriteChar(char ch);
    bool WriteShort(short sh);
    bool WriteInt(int i);
    bool WriteUInt(unsigned int ui);
    bool WriteBool(bool b);

    // Wide-text strings, stored as UTF-8.
    bool ReadString(std::wstring& str, bool bDecrypt);
    bool WriteString(const std::wstring& str, bool bEncrypt);
    // The same wire format with the UTF-8 bytes as they are, for writers that produce text for a
    // flavour other than their own.
    bool ReadStringUTF8(std::string& bytes, bool bDecrypt);
    bool WriteStringUTF8(const std::string& bytes, bool bEncrypt);

    // Bytes between the current position and the end, or -1 when the stream cannot tell.
    long long BytesLeft();
    // Whether `count` bytes, a count read from the file itself, may be read into memory: never
    // more than the file still holds, so a damaged or hostile file cannot make the reader take
    // gigabytes, and false for large counts when the stream cannot tell. Counts up to kSmallRead
    // pass without asking the file, which costs system calls that dominated reading packages of
    // many small records; a short read fails those anyway.
    bool CanHold(long long count);
    static constexpr int kSmallRead = 4096;

    // Maps the whole file so that ViewBytes can hand out large blocks of it without copying them;
    // null where the file cannot be mapped, and ViewBytes then always fails.
    std::shared_ptr<CFileView> MapForViews();
    // `count` bytes at the current position, inside the mapping, and moves past them; null
    // without a mapping or when the mapping does not hold them all. Whoever keeps the bytes keeps
    // `view` too; they must not be written.
    const unsigned char* ViewBytes(int count, std::shared_ptr<CFileView>& view);

    // Returns the new position from the start, or -1; origin is one of SEEK_FLAGS.
    int Seek(int offset, int origin);

    // One line of at most 2047 wide characters, line end kept.
    bool ReadStringTextMode(std::wstring& str);
    bool WriteStringTextMode(const std::wstring& str);

    // Reads a whole file into a new[] buffer the caller deletes.
    static bool ReadToRamFromDisk(const std::wstring& strName, unsigned char** pp, int& length);
    // The same for a name that came from a movie: only a regular file is read, so a device or a
    // pipe fails at once instead of blocking or never ending. The reason goes to strError.
    static bool ReadRegularFileToRam(const std::wstring& strName, unsigned char** pp, int& length,
                                     std::string& strError);
    // Creates or truncates the file and writes the bytes; true only when all were written.
    static bool WriteFromRamToDisk(const std::wstring& strName, const void* pv, int length);

private:
    bool ReadCountedBytes(int count, std::string& bytes);

    FILE* m_fp;
    bool m_bDeleteHandle;
    std::shared_ptr<CFileView> m_view;
};
