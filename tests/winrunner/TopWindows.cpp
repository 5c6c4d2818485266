#include "TopWindows.h"

namespace kiv::winrunner::test {

namespace {

struct SFind
{
    DWORD processId;
    std::wstring strClass;
    bool bVisibleOnly;
    std::vector<HWND> vWindows;
};

BOOL CALLBACK Collect(HWND hWnd, LPARAM lParam)
{
    auto* pFind = reinterpret_cast<SFind*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(hWnd, &processId);
    wchar_t szClass[64] = {};
    GetClassNameW(hWnd, szClass, 64);
    if (processId == pFind->processId && pFind->strClass == szClass &&
        (!pFind->bVisibleOnly || IsWindowVisible(hWnd))) {
        pFind->vWindows.push_back(hWnd);
    }
    return TRUE;
}

struct SFindChild
{
    std::wstring strClass;
    HWND hFound;
};

BOOL CALLBACK FindChild(HWND hWnd, LPARAM lParam)
{
    auto* pFind = reinterpret_cast<SFindChild*>(lParam);
    wchar_t szClass[64] = {};
    GetClassNameW(hWnd, szClass, 64);
    if (pFind->strClass == szClass) {
        pFind->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::vector<HWND> TopWindows(DWORD processId, const std::wstring& strClass, bool bVisibleOnly)
{
    SFind find = {processId, strClass, bVisibleOnly, {}};
    EnumWindows(&Collect, reinterpret_cast<LPARAM>(&find));
    return find.vWindows;
}

HWND ChildOfClass(HWND hParent, const std::wstring& strClass)
{
    SFindChild find = {strClass, nullptr};
    EnumChildWindows(hParent, &FindChild, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

} // namespace kiv::winrunner::test
