// Window order and file names through Win32.
#include "projector/application/ApplicationHostOperations.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "projector/Projector.h"

#include <windows.h>

namespace {

void PlaceMainForm(CProjector& projector, HWND insertAfter)
{
    if (CCommandsHandlerForm* pMain = projector.GetMainForm()) {
        SetWindowPos(static_cast<HWND>(pMain->GetHWND()), insertAfter, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

std::wstring ModuleFileName(HMODULE module, DWORD capacity)
{
    std::wstring strPath(capacity, L'\0');
    const DWORD length = GetModuleFileNameW(module, &strPath[0], capacity);
    // A full buffer means the name was cut short; a cut name is worse than none.
    if (length == 0 || length >= capacity) {
        return std::wstring();
    }
    strPath.resize(length);
    return strPath;
}

} // namespace

void CApplicationHostOperations::BringToFront()
{
    PlaceMainForm(m_projector, HWND_TOPMOST);
}

void CApplicationHostOperations::SendToBack()
{
    PlaceMainForm(m_projector, HWND_NOTOPMOST);
}

std::wstring CApplicationHostOperations::GetProcessFilePath()
{
    return ModuleFileName(nullptr, MAX_PATH);
}

std::wstring CApplicationHostOperations::GetModuleFilePath()
{
    return ModuleFileName(GetModuleHandleW(nullptr), 1024);
}
