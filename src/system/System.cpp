#include "system/System.h"

#include "system/MessageBoxPresenter.h"
#include "system/SysFile.h"

#include <atomic>

namespace {

constexpr int kCopyBlock = 2048;

std::atomic<CMessageBoxPresenter*> g_pPresenter{nullptr};

} // namespace

CSystem& CSystem::GetSingleton()
{
    static CSystem instance;
    return instance;
}

void CSystem::CopyFile(const std::wstring& srcFilename, const std::wstring& destFilename) const
{
    CSysFile source;
    if (!source.Open(srcFilename, L"rb")) {
        return;
    }
    CSysFile destination;
    if (!destination.Open(destFilename, L"wb")) {
        return;
    }
    unsigned char block[kCopyBlock];
    for (int got = source.Read(block, kCopyBlock); got > 0; got = source.Read(block, kCopyBlock)) {
        if (destination.Write(block, got) != got) {
            return;
        }
    }
}

int CSystem::ShowMessageBox(const std::wstring& strMessage, const std::wstring& strCaption,
                            unsigned flags, void* hwnd) const
{
    return GetMessageBoxPresenter().Present(strMessage, strCaption, flags, hwnd);
}

void CSystem::SetMessageBoxPresenter(CMessageBoxPresenter* pPresenter)
{
    g_pPresenter.store(pPresenter);
}

CMessageBoxPresenter& CSystem::GetMessageBoxPresenter()
{
    CMessageBoxPresenter* pPresenter = g_pPresenter.load();
    return pPresenter != nullptr ? *pPresenter : GetDefaultMessageBoxPresenter();
}
