#include "system/FileBeneath.h"

#include "system/SysStringHelper.h"

bool SplitBeneathName(const std::wstring& strRelative, const std::wstring& strSeparators,
                      std::vector<std::wstring>& vParts, std::string& strError)
{
    vParts.clear();
    const std::string shown = CSysStringHelper::GetSingleton().ToUTF8(strRelative);
    if (strRelative.empty()) {
        strError = "no file name given";
        return false;
    }
    if (strSeparators.find(strRelative[0]) != std::wstring::npos) {
        strError = shown + ": is absolute; only names below the folder are written";
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = strRelative.find_first_of(strSeparators, start);
        const std::wstring part = strRelative.substr(start, end - start);
        if (part.empty() || part == L"." || part == L"..") {
            strError = shown + ": has an empty, \".\" or \"..\" part; refused";
            vParts.clear();
            return false;
        }
        vParts.push_back(part);
        if (end == std::wstring::npos) {
            return true;
        }
        start = end + 1;
    }
}

bool WriteAllAndClose(FILE* fp, const void* pv, std::size_t length)
{
    if (fp == nullptr) {
        return false;
    }
    const bool bWritten =
        length == 0 || (pv != nullptr && std::fwrite(pv, 1, length, fp) == length);
    // The last buffered bytes are only known to have reached the file once it is closed.
    const bool bClosed = std::fclose(fp) == 0;
    return bWritten && bClosed;
}
