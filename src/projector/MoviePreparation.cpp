#include "projector/MoviePreparation.h"

#include "system/Platform.h"
#include "system/SysFile.h"

#include <cstdio>
#include <cstring>

namespace kiv::projector {

namespace {

std::wstring Numbered(const wchar_t* format, int formId)
{
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], format, formId + 1);
    return name;
}

} // namespace

bool ReplaceFirst(std::vector<unsigned char>& buffer, const std::string& find,
                  const std::string& replace)
{
    if (find.empty() || replace.size() < find.size()) {
        return false;
    }
    std::size_t matched = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == static_cast<unsigned char>(find[matched])) {
            if (matched == 0) {
                start = i;
            }
            if (++matched == find.size()) {
                std::memcpy(&buffer[start], replace.data(), find.size());
                return true;
            }
        } else {
            matched = 0;
        }
    }
    return false;
}

bool ReplaceData(const std::wstring& strPath, const std::string& find, const std::string& replace)
{
    unsigned char* pData = nullptr;
    int length = 0;
    if (!CSysFile::ReadToRamFromDisk(strPath, &pData, length)) {
        return false;
    }
    std::vector<unsigned char> buffer(pData, pData + length);
    delete[] pData;
    if (!ReplaceFirst(buffer, find, replace)) {
        return false;
    }
    return CSysFile::WriteFromRamToDisk(strPath, buffer.data(), static_cast<int>(buffer.size()));
}

std::string FormIdText(int formId)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6d", formId);
    return text;
}

std::string PortText(int formId)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%.5d", kPortPrefix, LoaderPort(formId));
    return text;
}

std::wstring MacMovieFileName(int formId)
{
    return Numbered(L"%d.dat", formId);
}

std::wstring MacLoaderFileName(int formId)
{
    return Numbered(L"%d.swf", formId);
}

std::wstring WindowsMovieFileName(int formId)
{
    return Numbered(L"~swd%d.dat", formId);
}

std::wstring WindowsLoaderFileName(int formId)
{
    return Numbered(L"~swd%d.swf", formId);
}

std::wstring WithSeparator(const std::wstring& strFolder)
{
    if (!strFolder.empty() && strFolder.back() == kPathSeparator) {
        return strFolder;
    }
    return strFolder + kPathSeparator;
}

} // namespace kiv::projector
