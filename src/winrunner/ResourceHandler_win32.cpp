#include "winrunner/ResourceHandler.h"

#include "projector/LoaderContract.h"

#include <cstring>
#include <vector>

namespace kiv::winrunner {
namespace {

constexpr DWORD kChunk = 1048576;

std::wstring Widen(const char* psz)
{
    return std::wstring(psz, psz + std::strlen(psz));
}

std::wstring CurrentFolder()
{
    std::vector<wchar_t> vBuffer(MAX_PATH + 1);
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(vBuffer.size()), vBuffer.data());
    if (length >= vBuffer.size()) {
        vBuffer.resize(length + 1);
        length = GetCurrentDirectoryW(static_cast<DWORD>(vBuffer.size()), vBuffer.data());
    }
    return std::wstring(vBuffer.data(), length);
}

// What follows the prefix must stay beneath the current folder: no drive, no way up.
bool StaysBeneath(const std::wstring& strRelative)
{
    if (strRelative.find(L':') != std::wstring::npos) {
        return false;
    }
    std::size_t from = 0;
    while (from <= strRelative.size()) {
        std::size_t end = strRelative.find_first_of(L"/\\", from);
        if (end == std::wstring::npos) {
            end = strRelative.size();
        }
        if (strRelative.compare(from, end - from, L"..") == 0 && end - from == 2) {
            return false;
        }
        from = end + 1;
    }
    return true;
}

} // namespace

std::wstring ResourcePath(const std::wstring& strUrl, const std::wstring& strCurrentFolder)
{
    static const std::wstring strPrefix = Widen(kiv::projector::kPseudoHostPrefix);
    static const std::wstring strFileScheme = L"file://";
    std::wstring strPath = strUrl;
    if (strPath.compare(0, strPrefix.size(), strPrefix) == 0) {
        if (!StaysBeneath(strPath.substr(strPrefix.size()))) {
            return std::wstring();
        }
        std::wstring strFolder = strCurrentFolder;
        if (strFolder.empty() || strFolder.back() != L'\\') {
            strFolder += L'\\';
        }
        strPath = strFolder + strPath.substr(strPrefix.size());
    }
    if (strPath.compare(0, strFileScheme.size(), strFileScheme) == 0) {
        if (!StaysBeneath(strPath.substr(strFileScheme.size()))) {
            return std::wstring();
        }
        strPath = strCurrentFolder + strPath.substr(strFileScheme.size());
        for (wchar_t& c : strPath) {
            if (c == L'/') {
                c = L'\\';
            }
        }
    }
    return strPath;
}

HRESULT ServeResource(LPCWSTR pszUrl, IStream** ppStream, void*, void*)
{
    if (ppStream == nullptr || pszUrl == nullptr) {
        return E_FAIL;
    }
    *ppStream = nullptr;
    const std::wstring strPath = ResourcePath(pszUrl, CurrentFolder());
    if (strPath.empty()) {
        return E_FAIL;
    }
    IStream* pStream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream))) {
        return E_FAIL;
    }
    HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        pStream->Release();
        return E_FAIL;
    }
    std::vector<unsigned char> vChunk(kChunk);
    DWORD read = 0;
    while (ReadFile(hFile, vChunk.data(), kChunk, &read, nullptr) && read > 0) {
        ULONG written = 0;
        pStream->Write(vChunk.data(), read, &written);
    }
    CloseHandle(hFile);
    const LARGE_INTEGER start = {};
    pStream->Seek(start, STREAM_SEEK_SET, nullptr);
    *ppStream = pStream;
    return S_OK;
}

} // namespace kiv::winrunner
