#include "projector/LibraryNames.h"

namespace kiv::projector {

namespace {

bool IsSeparator(wchar_t ch)
{
    return ch == L'/' || ch == L'\\';
}

} // namespace

bool IsContainedLibraryName(const std::wstring& strName)
{
    if (strName.empty() || IsSeparator(strName[0]) || strName.find(L':') != std::wstring::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= strName.size()) {
        std::size_t end = start;
        while (end < strName.size() && !IsSeparator(strName[end])) {
            ++end;
        }
        if (strName.compare(start, end - start, L"..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace kiv::projector
