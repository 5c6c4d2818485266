// A form as a real window of class "KIVKEST3WINDOW" with a player window of the kit inside it (or,
// for the transparent kind, a layered player window above an invisible carrier window). The window
// procedures translate window messages into the kit's rules and the per-form operations act on the
// windows.
#pragma once

#include "hostkit/KitForm.h"
#include "hostkit/MenuTable.h"
#include "hostkit/WindowRules.h"
#include "projector/MoviePreparation.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <string>

class CPackageForm;

namespace kiv::winrunner {

inline constexpr wchar_t kFormClassName[] = L"KIVKEST3WINDOW";

class CWinForm : public CKitForm
{
public:
    CWinForm(int id, HINSTANCE hInstance, HWND hOwner, CWindowRules& rules, void* hControl);
    ~CWinForm() override;
    CWinForm(const CWinForm&) = delete;
    CWinForm& operator=(const CWinForm&) = delete;

    // Builds the windows from the package entry and hands the movie to the player. False leaves
    // a form the caller destroys.
    bool Initialise(const CPackageForm& entry, const SPreparedMovie& movie);

    // Main form: set once it closed (at once or after its fade-out); the loop then ends.
    bool IsQuitting() const { return m_bQuit; }
    // The closing of Escape, the close box of the main form and "exit".
    void CloseForm();

    // Screensaver package: input may end the screensaver. A preview parent makes the main form a
    // child of that window showing the preview movie; full screen covers the screen (the "/s"
    // run). Set before Initialise.
    void SetScreensaver(bool bScreensaver, bool bFullScreen, HWND hPreviewParent);

    // A right click over a player in mode 0: the application's context menu at that point.
    void ShowContextMenu(POINT screen);

    static LRESULT CALLBACK FormWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

#define KIV_FORM_SLOT KIV_FORM_SLOT_OVERRIDE
#include "commandshandler/FormSlots.def"

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A mouse message over the player (its coordinates the player's); true when it is consumed.
    bool OnPlayerMouse(UINT message, POINT point);
    static LRESULT CALLBACK PlayerSubclassProc(HWND hWnd, UINT message, WPARAM wParam,
                                               LPARAM lParam);
    bool CreateNormalWindow(const CPackageForm& entry, int x, int y, int width, int height);
    bool CreateTransparentWindow(const CPackageForm& entry, int x, int y, int width, int height);
    bool HandOverMovie(const CPackageForm& entry, const SPreparedMovie& movie);
    void FitPlayer();
    void FollowWithPlayer();
    void StopPlayback() override;
    void EndRun() override
    {
        CloseForm();
    }
    SWindowSize Size() const;
    EWindowState State() const;
    bool ApplyOpacity(int alpha);
    void SetGeometry(int x, int y, int width, int height);
    bool SetRegionFromImage(const std::wstring& strFile, int x, int y);
    void SetStyleBit(LONG bit, bool bOn);
    void EdgeTest();
    void DropFiles(HDROP hDrop);
    bool StartFadeThread();
    void StopFadeThread();
    static DWORD WINAPI FadeThread(LPVOID pParam);
    void FadeStep(DWORD& last, int& accumulator, bool& bFadeInDone, bool& bFadeOutStarted);
    LRESULT SendPlayer(UINT message, void* pBlock) const;
    int NextMenuId();
    // Tray and context ids come from the main form's counter.
    int NextAppMenuId();
    int HeaderPosition(const std::wstring& strHeader) const;
    kiv::menus::SMenuItem* MainMenuItem(const std::wstring& strHeader, const std::wstring& strItem);
    void RebuildMainMenu();
    void DispatchMenuCommand(int id);
    void OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // Screensaver input: true when it ends the screensaver.
    bool IsScreensaverExit(UINT message);
    void EndScreensaver();
    bool HandOverPreview(const CPackageForm& entry);
    bool PlayerText(UINT message, const std::wstring& strText) const;

    int m_id;
    HINSTANCE m_hInstance;
    HWND m_hOwner;
    CWindowRules& m_rules;
    void* m_hControl;
    HWND m_hWnd = nullptr;
    HWND m_hPlayer = nullptr;
    WNDPROC m_previousPlayerProc = nullptr;
    HWND m_hStatusBar = nullptr;
    HBITMAP m_hMask = nullptr;
    bool m_bShaped = false;
    bool m_bLayered = false;
    bool m_bTopmost = false;
    bool m_bEscapeCloses = true;
    bool m_bAltF4Closes = true;
    bool m_bFadeIn = false;
    bool m_bFadeOut = false;
    int m_fadeStep = 0;
    int m_targetAlpha = 0;
    std::atomic<int> m_fadeAlpha{0};
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bCloseRequested{false};
    std::atomic<bool> m_bQuit{false};
    int m_alpha = 255;
    bool m_bConstraints = false;
    int m_minWidth = 0;
    int m_minHeight = 0;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    bool m_bDrag = false;
    bool m_bDragging = false;
    POINT m_dragCursor = {}; // screen position of the cursor when the drag started
    POINT m_dragWindow = {}; // the form window's left and top then
    int m_leftMouse = 1;
    int m_rightMouse = 1;
    int m_middleMouse = 1;
    bool m_bClip = false;
    int m_clipWidth = 0;
    int m_clipHeight = 0;
    COLORREF m_clipColour = 0;
    bool m_bBackgroundPainted = false;
    bool m_bModal = false;
    std::wstring m_strCaption;
    bool m_bScreensaver = false;
    bool m_bSaverFullScreen = false;
    HWND m_hPreviewParent = nullptr;
    bool m_bScrMouseMoveExits = true;
    bool m_bScrKeyPressExits = false;
    POINT m_scrCursor = {}; // 0, 0: nothing recorded yet
    HMENU m_hMenuBar = nullptr;
    std::map<std::wstring, int> m_mHeaders;
    kiv::menus::CMenuTable m_mainMenu{kiv::menus::EMenuKind::Main};
    int m_nextMenuId = 0;
    std::wstring m_strCtxMenuType = L"function";
    HANDLE m_hFadeThread = nullptr;
    HANDLE m_hQuitEvent = nullptr;
};

} // namespace kiv::winrunner
