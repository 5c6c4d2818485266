#include "system/SysFile.h"

#include "system/FileView.h"
#include "system/FormatConstants.h"
#include "system/SysEndian.h"
#include "system/SysStringHelper.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int kScrambleChunk = 512;
// Counts read from a stream that cannot tell its size are filled in steps of this many bytes, so
// a lying count cannot make us allocate more than the stream really holds plus one step.
constexpr std::size_t kUnsizedReadStep = std::size_t{64} * 1024;
constexpr int kTextLineUnits = 2048;

// Scrambles (or unscrambles) `length` bytes as consecutive 512-byte chunks and a final partial
// chunk, each keyed by its own length.
void ScrambleChunked(unsigned char* data, int length)
{
    for (int offset = 0; offset < length; offset += kScrambleChunk) {
        const int chunk = (length - offset < kScrambleChunk) ? length - offset : kScrambleChunk;
        kiv::format::ScrambleBytes(data + offset, static_cast<std::uint32_t>(chunk),
                                   KIV_SCRAMBLE_STRING);
    }
}

} // namespace

CSysFile::CSysFile() : m_fp(nullptr), m_bDeleteHandle(true) {}

CSysFile::CSysFile(FILE* fp) : m_fp(fp), m_bDeleteHandle(false) {}

CSysFile::~CSysFile()
{
    Close();
}

void CSysFile::OpenFromHandle(FILE* fp)
{
    Close();
    m_fp = fp;
    m_bDeleteHandle = false;
}

void CSysFile::Close()
{
    if (m_fp != nullptr && m_bDeleteHandle) {
        std::fclose(m_fp);
    }
    m_fp = nullptr;
    m_bDeleteHandle = true;
    m_view.reset();
}

std::shared_ptr<CFileView> CSysFile::MapForViews()
{
    if (!m_view) {
        m_view = CFileView::Map(m_fp);
    }
    return m_view;
}

const unsigned char* CSysFile::ViewBytes(int count, std::shared_ptr<CFileView>& view)
{
    if (!m_view || count <= 0) {
        return nullptr;
    }
    const long position = std::ftell(m_fp);
    if (position < 0 || static_cast<unsigned long>(position) > m_view->Size() ||
        static_cast<std::size_t>(count) > m_view->Size() - static_cast<std::size_t>(position) ||
        std::fseek(m_fp, position + count, SEEK_SET) != 0) {
        return nullptr;
    }
    view = m_view;
    return m_view->Data() + position;
}

bool CSysFile::IsOpen() const
{
    return m_fp != nullptr;
}

FILE* CSysFile::GetHandle() const
{
    return m_fp;
}

int CSysFile::Read(void* pv, int length)
{
    if (m_fp == nullptr || pv == nullptr || length <= 0) {
        return 0;
    }
    return static_cast<int>(std::fread(pv, 1, static_cast<std::size_t>(length), m_fp));
}

int CSysFile::Write(const void* pv, int length)
{
    if (m_fp == nullptr || pv == nullptr || length <= 0) {
        return 0;
    }
    return static_cast<int>(std::fwrite(pv, 1, static_cast<std::size_t>(length), m_fp));
}

bool CSysFile::ReadChar(char& ch)
{
    return Read(&ch, 1) == 1;
}

bool CSysFile::ReadShort(short& sh)
{
    short stored = 0;
    if (Read(&stored, sizeof stored) != sizeof stored) {
        return false;
    }
    sh = CSysEndian::GetSingleton().LittleShortToNative(stored);
    return true;
}

bool CSysFile::ReadInt(int& i)
{
    int stored = 0;
    if (Read(&stored, sizeof stored) != sizeof stored) {
        return false;
    }
    i = CSysEndian::GetSingleton().LittleIntToNative(stored);
    return true;
}

bool CSysFile::ReadUInt(unsigned int& ui)
{
    unsigned int stored = 0;
    if (Read(&stored, sizeof stored) != sizeof stored) {
        return false;
    }
    ui = CSysEndian::GetSingleton().LittleUIntToNative(stored);
    return true;
}

bool CSysFile::ReadBool(bool& b)
{
    int stored = 0;
    if (!ReadInt(stored)) {
        return false;
    }
    b = stored == 1;
    return true;
}

bool CSysFile::WriteChar(char ch)
{
    return Write(&ch, 1) == 1;
}

bool CSysFile::WriteShort(short sh)
{
    const short stored = CSysEndian::GetSingleton().NativeShortToLittle(sh);
    return Write(&stored, sizeof stored) == sizeof stored;
}

bool CSysFile::WriteInt(int i)
{
    const int stored = CSysEndian::GetSingleton().NativeIntToLittle(i);
    return Write(&stored, sizeof stored) == sizeof stored;
}

bool CSysFile::WriteUInt(unsigned int ui)
{
    const unsigned int stored = CSysEndian::GetSingleton().NativeUIntToLittle(ui);
    return Write(&stored, sizeof stored) == sizeof stored;
}

bool CSysFile::WriteBool(bool b)
{
    return WriteInt(b ? 1 : 0);
}

bool CSysFile::CanHold(long long count)
{
    if (count <= kSmallRead) {
        return count >= 0;
    }
    const long long left = BytesLeft();
    return left >= 0 && count <= left;
}

long long CSysFile::BytesLeft()
{
    if (m_fp == nullptr) {
        return -1;
    }
    const long position = std::ftell(m_fp);
    if (position < 0 || std::fseek(m_fp, 0, SEEK_END) != 0) {
        return -1;
    }
    const long end = std::ftell(m_fp);
    if (std::fseek(m_fp, position, SEEK_SET) != 0 || end < position) {
        return -1;
    }
    return end - position;
}

bool CSysFile::ReadCountedBytes(int count, std::string& bytes)
{
    // The count comes from the file itself; a damaged or hostile file must not make us allocate
    // more than it can hold.
    try {
        if (count <= kSmallRead || BytesLeft() >= 0) {
            if (!CanHold(count)) {
                return false;
            }
            bytes.resize(static_cast<std::size_t>(count));
            return Read(&bytes[0], count) == count;
        }
        bytes.clear();
        const std::size_t wanted = static_cast<std::size_t>(count);
        while (bytes.size() < wanted) {
            const std::size_t before = bytes.size();
            const std::size_t step =
                (wanted - before < kUnsizedReadStep) ? wanted - before : kUnsizedReadStep;
            bytes.resize(before + step);
            const int got = Read(&bytes[before], static_cast<int>(step));
            if (got != static_cast<int>(step)) {
                return false;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CSysFile::ReadStringUTF8(std::string& bytes, bool bDecrypt)
{
    int count = 0;
    if (!ReadInt(count)) {
        return false;
    }
    if (count <= 0) {
        bytes.clear();
        return true;
    }
    std::string stored;
    if (!ReadCountedBytes(count, stored)) {
        return false;
    }
    if (bDecrypt) {
        ScrambleChunked(reinterpret_cast<unsigned char*>(&stored[0]), count);
    }
    bytes.swap(stored);
    return true;
}

bool CSysFile::WriteStringUTF8(const std::string& bytes, bool bEncrypt)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int count = static_cast<int>(bytes.size());
    if (!WriteInt(count)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    if (!bEncrypt) {
        return Write(bytes.data(), count) == count;
    }
    unsigned char staging[kScrambleChunk];
    for (int offset = 0; offset < count; offset += kScrambleChunk) {
        const int chunk = (count - offset < kScrambleChunk) ? count - offset : kScrambleChunk;
        std::memcpy(staging, bytes.data() + offset, static_cast<std::size_t>(chunk));
        kiv::format::ScrambleBytes(staging, static_cast<std::uint32_t>(chunk), KIV_SCRAMBLE_STRING);
        if (Write(staging, chunk) != chunk) {
            return false;
        }
    }
    return true;
}

bool CSysFile::ReadString(std::wstring& str, bool bDecrypt)
{
    std::string bytes;
    if (!ReadStringUTF8(bytes, bDecrypt)) {
        return false;
    }
    return CSysStringHelper::GetSingleton().UTF8ToNative(bytes, str);
}

bool CSysFile::WriteString(const std::wstring& str, bool bEncrypt)
{
    std::string bytes;
    if (!CSysStringHelper::GetSingleton().NativeToUTF8(str, bytes)) {
        return false;
    }
    return WriteStringUTF8(bytes, bEncrypt);
}

int CSysFile::Seek(int offset, int origin)
{
    if (m_fp == nullptr || origin < KIV_SEEK_START || origin > KIV_SEEK_END) {
        return -1;
    }
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (std::fseek(m_fp, offset, kOrigins[origin]) != 0) {
        return -1;
    }
    const long position = std::ftell(m_fp);
    if (position < 0 || position > INT_MAX) {
        return -1;
    }
    return static_cast<int>(position);
}

bool CSysFile::ReadStringTextMode(std::wstring& str)
{
    if (m_fp == nullptr) {
        return false;
    }
    wchar_t line[kTextLineUnits];
    if (std::fgetws(line, kTextLineUnits, m_fp) == nullptr) {
        return false;
    }
    str = line;
    return true;
}

bool CSysFile::WriteStringTextMode(const std::wstring& str)
{
    if (m_fp == nullptr) {
        return false;
    }
    return std::fputws(str.c_str(), m_fp) >= 0;
}

bool CSysFile::ReadToRamFromDisk(const std::wstring& strName, unsigned char** pp, int& length)
{
    if (pp == nullptr) {
        return false;
    }
    CSysFile file;
    if (!file.Open(strName, L"rb")) {
        return false;
    }
    const int size = file.Seek(0, KIV_SEEK_END);
    if (size < 0 || file.Seek(0, KIV_SEEK_START) != 0) {
        return false;
    }
    unsigned char* buffer = new (std::nothrow) unsigned char[static_cast<std::size_t>(size)];
    if (buffer == nullptr) {
        return false;
    }
    if (size > 0 && file.Read(buffer, size) != size) {
        delete[] buffer;
        *pp = nullptr;
        length = 0;
        return false;
    }
    *pp = buffer;
    length = size;
    return true;
}

bool CSysFile::WriteFromRamToDisk(const std::wstring& strName, const void* pv, int length)
{
    CSysFile file;
    if (!file.Open(strName, L"wb+")) {
        return false;
    }
    if (length <= 0) {
        return length == 0;
    }
    return file.Write(pv, length) == length;
}
