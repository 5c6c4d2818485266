#include "winrunner/WinAppMenus.h"

#include "package/ImageFiles.h"
#include "package/Package.h"
#include "projector/MoviePreparation.h"
#include "projector/PrivateFiles.h"
#include "winrunner/WinResources.h"

#include <algorithm>
#include <cwchar>
#include <memory>

namespace kiv::winrunner {
using kiv::menus::CMenuTable;
using kiv::menus::EMenuKind;

namespace {

// The size of the second version of the icon data, which every shell since 2000 reads.
constexpr DWORD kIconDataSize = NOTIFYICONDATAW_V2_SIZE;

template <std::size_t N> void CopyCut(wchar_t (&dest)[N], const std::wstring& str, std::size_t most)
{
    const std::size_t count = std::min({str.size(), most, N - 1});
    std::wmemcpy(dest, str.c_str(), count);
    dest[count] = L'\0';
}

HMENU MakeContainer()
{
    HMENU hBar = CreateMenu();
    if (hBar != nullptr) {
        AppendMenuW(hBar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"");
    }
    return hBar;
}

} // namespace

CWinAppMenus& CWinAppMenus::Get()
{
    static CWinAppMenus menus;
    return menus;
}

CWinAppMenus::CWinAppMenus() = default;

void CWinAppMenus::Prepare()
{
    if (m_hTrayBar == nullptr) {
        m_hTrayBar = MakeContainer();
    }
    if (m_hContextBar == nullptr) {
        m_hContextBar = MakeContainer();
    }
}

void CWinAppMenus::Release()
{
    RemoveIcon();
    if (m_hIcon != nullptr) {
        DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }
    for (HMENU* p : {&m_hTrayBar, &m_hContextBar}) {
        if (*p != nullptr) {
            DestroyMenu(*p);
            *p = nullptr;
        }
    }
}

CMenuTable& CWinAppMenus::Table(EMenuKind kind)
{
    return kind == EMenuKind::Tray ? m_tray : m_context;
}

HMENU CWinAppMenus::Popup(EMenuKind kind) const
{
    HMENU hBar = kind == EMenuKind::Tray ? m_hTrayBar : m_hContextBar;
    return hBar != nullptr ? GetSubMenu(hBar, 0) : nullptr;
}

void AppendEntries(const CMenuTable& table)
{
    for (const kiv::menus::SMenuEntry& entry : table.Build()) {
        HMENU hMenu = reinterpret_cast<HMENU>(entry.menu);
        if (entry.bDivider) {
            AppendMenuW(hMenu, MF_SEPARATOR, static_cast<UINT_PTR>(entry.id), nullptr);
        } else {
            AppendMenuW(hMenu, MF_STRING, static_cast<UINT_PTR>(entry.id),
                        entry.strCaption.c_str());
        }
        CheckMenuItem(hMenu, static_cast<UINT>(entry.id),
                      MF_BYCOMMAND | (entry.bChecked ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(hMenu, static_cast<UINT>(entry.id),
                       MF_BYCOMMAND | (entry.bEnabled ? MF_ENABLED : MF_GRAYED));
    }
}

void CWinAppMenus::ShowPopup(EMenuKind kind, POINT screen, HWND hMainForm)
{
    HMENU hPopup = Popup(kind);
    if (hPopup == nullptr || hMainForm == nullptr) {
        return;
    }
    while (GetMenuItemCount(hPopup) > 0) {
        DeleteMenu(hPopup, 0, MF_BYPOSITION);
    }
    AppendEntries(Table(kind));
    // The menu closes as it should when the user clicks elsewhere only when its owner is in front.
    SetForegroundWindow(hMainForm);
    TrackPopupMenu(hPopup, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hMainForm,
                   nullptr);
    PostMessageW(hMainForm, WM_USER, 0, 0);
}

void CWinAppMenus::FillIconData(HWND hMainForm, UINT flags)
{
    m_data.cbSize = kIconDataSize;
    m_data.hWnd = hMainForm;
    m_data.uID = kTrayIconId;
    m_data.uCallbackMessage = kTrayMessage;
    m_data.uFlags = flags;
    m_data.hIcon = m_hIcon;
}

HICON CWinAppMenus::LoadPackageIcon(const CPackage& package, const std::wstring& strTempFolder)
{
    unsigned char* pData = nullptr;
    int length = 0;
    if (strTempFolder.empty() || !package.UnpackTrayIconToRam(&pData, length)) {
        return nullptr;
    }
    const std::unique_ptr<unsigned char[]> owner(pData);
    if (!kiv::package::IsUsableIconImage(pData, static_cast<std::size_t>(length))) {
        return nullptr;
    }
    const std::wstring strFile = kiv::projector::WithSeparator(strTempFolder) + kTrayIconFile;
    if (!kiv::projector::WritePrivateFile(strTempFolder, kTrayIconFile, pData,
                                          static_cast<std::size_t>(length))) {
        DeleteFileW(strFile.c_str());
        return nullptr;
    }
    auto* hIcon =
        static_cast<HICON>(LoadImageW(nullptr, strFile.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    // The loaded icon keeps its own copy; the file has done its work.
    DeleteFileW(strFile.c_str());
    return hIcon;
}

bool CWinAppMenus::ShowIcon(HINSTANCE hInstance, const CPackage& package,
                            const std::wstring& strTempFolder, HWND hMainForm)
{
    if (m_hIcon == nullptr) {
        m_hIcon = LoadPackageIcon(package, strTempFolder);
    }
    if (m_hIcon == nullptr) {
        m_hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(kIconResource));
    }
    FillIconData(hMainForm, NIF_ICON | NIF_MESSAGE);
    m_bIconAdded = Shell_NotifyIconW(NIM_ADD, &m_data) != FALSE;
    return m_bIconAdded;
}

void CWinAppMenus::RemoveIcon()
{
    if (m_data.hWnd != nullptr) {
        Shell_NotifyIconW(NIM_DELETE, &m_data);
    }
    m_bIconAdded = false;
}

void CWinAppMenus::SetIconFile(const std::wstring& strFile)
{
    if (m_hIcon != nullptr) {
        DestroyIcon(m_hIcon);
    }
    m_hIcon =
        static_cast<HICON>(LoadImageW(nullptr, strFile.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    m_data.hIcon = m_hIcon;
    m_data.uFlags = NIF_ICON;
    Shell_NotifyIconW(NIM_MODIFY, &m_data);
}

void CWinAppMenus::SetHint(const std::wstring& strHint)
{
    CopyCut(m_data.szTip, strHint, 127);
    m_data.uFlags = NIF_TIP | NIF_ICON | NIF_MESSAGE;
    Shell_NotifyIconW(NIM_MODIFY, &m_data);
}

void CWinAppMenus::ShowBalloon(const std::wstring& strTitle, const std::wstring& strText,
                               const std::wstring& strType, const std::wstring& strTimeout,
                               const std::wstring& strFunction)
{
    m_strBalloonFunction = strFunction;
    m_data.uFlags = NIF_INFO;
    m_data.dwInfoFlags = strType == L"info"      ? NIIF_INFO
                         : strType == L"error"   ? NIIF_ERROR
                         : strType == L"warning" ? NIIF_WARNING
                                                 : NIIF_NONE;
    m_data.uTimeout = static_cast<UINT>(std::wcstol(strTimeout.c_str(), nullptr, 10));
    CopyCut(m_data.szInfoTitle, strTitle, 63);
    CopyCut(m_data.szInfo, strText, 255);
    Shell_NotifyIconW(NIM_MODIFY, &m_data);
}

bool CWinAppMenus::PutIconForMinimise(HINSTANCE hInstance, HWND hMainForm)
{
    const bool bLoaded = m_hIcon != nullptr;
    if (!bLoaded) {
        m_hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(kIconResource));
    }
    FillIconData(hMainForm, NIF_ICON | NIF_MESSAGE);
    const bool bShown = Shell_NotifyIconW(bLoaded ? NIM_MODIFY : NIM_ADD, &m_data) != FALSE;
    m_bIconAdded = m_bIconAdded || bShown;
    return bShown;
}

} // namespace kiv::winrunner
