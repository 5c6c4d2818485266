#include "system/NativePath.h"

#include "system/SysStringHelper.h"

#ifdef _WIN32

std::filesystem::path ToFsPath(const std::wstring& strPath)
{
    return std::filesystem::path(strPath);
}

std::wstring FromFsPath(const std::filesystem::path& path)
{
    return path.native();
}

#else

std::filesystem::path ToFsPath(const std::wstring& strPath)
{
    // A name with no file-system form becomes the empty path, which every operation refuses.
    return std::filesystem::path(CSysStringHelper::GetSingleton().PathToNative(strPath));
}

std::wstring FromFsPath(const std::filesystem::path& path)
{
    return CSysStringHelper::GetSingleton().PathFromNative(path.native());
}

#endif
