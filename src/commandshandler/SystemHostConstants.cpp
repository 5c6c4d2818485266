/*
 * Forwards path queries to the platform singletons and reports the current working directory as
 * the bundle folder. It reads the version from the fixed property list and stores the screen size
 * in the atomic members the getters read.
 */
#include "commandshandler/SystemHostConstants.h"

#include "commandshandler/SystemVersionFile.h"
#include "system/DirEnumerator.h"
#include "system/System.h"

std::wstring CSystemHostConstants::GetProgramPath() const
{
    return CSystem::GetSingleton().GetProgramPath();
}

std::wstring CSystemHostConstants::GetBundleFolder() const
{
    return CSystem::GetSingleton().GetCWD();
}

std::wstring CSystemHostConstants::GetResourceFolder() const
{
    return CDirEnumerator::GetSingleton().GetResourcePath();
}

std::wstring CSystemHostConstants::GetSystemVersion() const
{
    return ReadSystemVersionFile(kSystemVersionFile);
}

void CSystemHostConstants::SetScreenSize(int width, int height)
{
    m_screenWidth = width;
    m_screenHeight = height;
}
