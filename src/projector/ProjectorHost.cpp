#include "projector/ProjectorHost.h"

#include "projector/ExtensionModules.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <cstdio>

bool CProjectorHost::LoadPlayer(const std::wstring&)
{
    return true;
}

bool CProjectorHost::AskPassword(const CPackage&, std::wstring&)
{
    return false;
}

bool CProjectorHost::LoadExtensionModules(const std::wstring& strFolder, CCommandsHandler& handler)
{
    return kiv::projector::LoadExtensionModules(strFolder, handler);
}

bool CProjectorHost::AcceptPackage(const CPackage&)
{
    return true;
}

void CProjectorHost::PrepareMenus() {}

CCommandsPlugin* CProjectorHost::GetBuiltInModule(EBuiltInModule)
{
    return nullptr;
}

void CProjectorHost::ShowSplash(const CPackage&) {}

void CProjectorHost::AddTrayIcon(const CPackage&) {}

bool CProjectorHost::FinishStartup()
{
    return true;
}

void CProjectorHost::BeginShutdown() {}

void CProjectorHost::GetScreenSize(int& width, int& height)
{
    width = 1024;
    height = 768;
}

std::wstring CProjectorHost::GetProgramPath()
{
    return CSystem::GetSingleton().GetProgramPath();
}

std::wstring CProjectorHost::GetTempFolder()
{
    return CSystem::GetSingleton().GetTempPath();
}

void CProjectorHost::ReportProblem(const std::wstring& strLine)
{
    std::fprintf(stderr, "kiv: %s\n", CSysStringHelper::GetSingleton().ToUTF8(strLine).c_str());
}
