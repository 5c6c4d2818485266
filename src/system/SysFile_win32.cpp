#include "system/SysFile.h"

#include "system/SysStringHelper.h"
#include "system/SystemErrorText.h"

#include <cerrno>
#include <io.h>
#include <memory>
#include <new>
#include <windows.h>

bool CSysFile::Open(const std::wstring& strName, const std::wstring& strFlags)
{
    Close();
    if (strName.empty() || strFlags.empty()) {
        return false;
    }
    m_fp = _wfopen(strName.c_str(), strFlags.c_str());
    m_bDeleteHandle = true;
    return m_fp != nullptr;
}

bool CSysFile::ReadRegularFileToRam(const std::wstring& strName, unsigned char** pp, int& length,
                                    std::string& strError)
{
    const std::string name = CSysStringHelper::GetSingleton().ToUTF8(strName);
    if (pp == nullptr) {
        strError = "no buffer to read into";
        return false;
    }
    CSysFile file;
    if (!file.Open(strName, L"rb")) {
        strError = "cannot open " + name + ": " + SystemErrorText(errno);
        return false;
    }
    // Devices (CON, NUL, COM1) and pipes open like files; only a file on a disk is read.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.GetHandle())));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        strError = name + " is not a regular file";
        return false;
    }
    const int size = file.Seek(0, KIV_SEEK_END);
    if (size < 0 || file.Seek(0, KIV_SEEK_START) != 0) {
        strError = name + " is too large to read";
        return false;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!buffer || (size > 0 && file.Read(buffer.get(), size) != size)) {
        strError = "cannot read the " + std::to_string(size) + " bytes of " + name;
        return false;
    }
    *pp = buffer.release();
    length = size;
    return true;
}
