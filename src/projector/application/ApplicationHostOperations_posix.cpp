// Without a window manager to ask, window order stays as it is.
#include "projector/application/ApplicationHostOperations.h"

#include "system/System.h"

void CApplicationHostOperations::BringToFront() {}

void CApplicationHostOperations::SendToBack() {}

std::wstring CApplicationHostOperations::GetProcessFilePath()
{
    return CSystem::GetSingleton().GetProgramPath();
}

std::wstring CApplicationHostOperations::GetModuleFilePath()
{
    return CSystem::GetSingleton().GetProgramPath();
}
