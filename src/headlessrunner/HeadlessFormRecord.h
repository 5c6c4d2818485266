// Everything a headless form remembers in place of a window.
#pragma once

#include "headlessrunner/HeadlessMenu.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct SHeadlessFormRecord
{
    std::wstring strTitle;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool bVisible = true;
    int alpha = 255;
    // "nor", "min" or "max", as getwindowState answers.
    std::wstring strWindowState = L"nor";
    bool bCaption = true;
    bool bFullScreen = false;
    bool bTopmost = false;
    int kind = 0;
    int style = 0;
    std::wstring strStyleName;
    std::wstring strTypeName;
    bool bMaxButton = true;
    bool bMinButton = true;
    bool bSysButton = true;
    bool bClosed = false;
    bool bModal = false;
    bool bFlash8 = false;
    std::wstring strMovie;
    bool bExitHandler = false;
    // The movie's playback was stopped (a secondary form's close box with the exit handler on).
    bool bStopped = false;
    bool bDropsAccepted = true;
    bool bContextMenu = true;
    bool bStatusBar = false;
    std::wstring strStatusText;
    std::wstring strBaseUrl;
    std::wstring strBackground;
    std::wstring strMask;
    std::wstring strFrame;
    std::wstring strLabel;
    std::wstring strSwfDir;
    std::wstring strConstraints;
    std::wstring strLeftMouse;
    std::wstring strRightMouse;
    std::wstring strMiddleMouse;
    int scaleMode = 0;
    int alignMode = 0;
    int shakes = 0;
    bool bDragging = false;
    bool bScrMouseMove = false;
    bool bScrKeyPress = false;
    std::wstring strTrayMenuType;
    std::wstring strAppCtxMenuType = L"function";
    std::wstring strAppTrayMenuType = L"function";
    bool bTrayIcon = false;
    std::wstring strTrayIconFile;
    std::wstring strTrayHint;
    std::wstring strLastBalloon;
    std::map<int, std::wstring> mLoadedMovies;
    std::map<std::wstring, std::wstring> mVariables;
    CHeadlessMenu mainMenu;
    CHeadlessMenu contextMenu;
    CHeadlessMenu trayMenu;
};

using FormFields = std::vector<std::pair<std::wstring, std::wstring>>;

// The record as key and value pairs in a fixed order; movies loaded into levels follow as
// "levelN", then movie variables as "var.NAME" in name order.
FormFields DescribeFormRecord(int id, const std::wstring& strName, const std::wstring& strMenuType,
                              const SHeadlessFormRecord& record);
