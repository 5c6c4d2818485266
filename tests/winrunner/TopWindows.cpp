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

} // namespace

std::vector<HWND> TopWindows(DWORD processId, const std::wstring& strClass, bool bVisibleOnly)
{
    SFind find = {processId, strClass, bVisibleOnly, {}};
    EnumWindows(&Collect, reinterpret_cast<LPARAM>(&find));
    return find.vWindows;
}

} // namespace kiv::winrunner::test
