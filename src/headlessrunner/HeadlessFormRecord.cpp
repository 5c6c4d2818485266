#include "headlessrunner/HeadlessFormRecord.h"

namespace {

const wchar_t* Flag(bool b)
{
    return b ? L"1" : L"0";
}

} // namespace

FormFields DescribeFormRecord(int id, const std::wstring& strName, const std::wstring& strMenuType,
                              const SHeadlessFormRecord& record)
{
    FormFields vFields = {
        {L"id", std::to_wstring(id)},
        {L"name", strName},
        {L"title", record.strTitle},
        {L"x", std::to_wstring(record.x)},
        {L"y", std::to_wstring(record.y)},
        {L"width", std::to_wstring(record.width)},
        {L"height", std::to_wstring(record.height)},
        {L"visible", Flag(record.bVisible)},
        {L"alpha", std::to_wstring(record.alpha)},
        {L"windowState", record.strWindowState},
        {L"caption", Flag(record.bCaption)},
        {L"fullScreen", Flag(record.bFullScreen)},
        {L"topmost", Flag(record.bTopmost)},
        {L"kind", std::to_wstring(record.kind)},
        {L"style", std::to_wstring(record.style)},
        {L"styleName", record.strStyleName},
        {L"type", record.strTypeName},
        {L"maxButton", Flag(record.bMaxButton)},
        {L"minButton", Flag(record.bMinButton)},
        {L"sysButton", Flag(record.bSysButton)},
        {L"closed", Flag(record.bClosed)},
        {L"modal", Flag(record.bModal)},
        {L"flash8", Flag(record.bFlash8)},
        {L"movie", record.strMovie},
        {L"exitHandler", Flag(record.bExitHandler)},
        {L"drops", Flag(record.bDropsAccepted)},
        {L"statusBar", Flag(record.bStatusBar)},
        {L"statusText", record.strStatusText},
        {L"baseURL", record.strBaseUrl},
        {L"bgColor", record.strBackground},
        {L"mask", record.strMask},
        {L"frame", record.strFrame},
        {L"label", record.strLabel},
        {L"swfDir", record.strSwfDir},
        {L"constraints", record.strConstraints},
        {L"leftMouse", record.strLeftMouse},
        {L"rightMouse", record.strRightMouse},
        {L"middleMouse", record.strMiddleMouse},
        {L"scaleMode", std::to_wstring(record.scaleMode)},
        {L"alignMode", std::to_wstring(record.alignMode)},
        {L"shakes", std::to_wstring(record.shakes)},
        {L"dragging", Flag(record.bDragging)},
        {L"menuType", strMenuType},
        {L"mainMenu", record.mainMenu.Describe()},
        {L"ctxMenu", Flag(record.bContextMenu)},
        {L"ctxMenuType", record.strAppCtxMenuType},
        {L"ctxMenuItems", record.contextMenu.Describe()},
        {L"trayIcon", Flag(record.bTrayIcon)},
        {L"trayIconFile", record.strTrayIconFile},
        {L"trayHint", record.strTrayHint},
        {L"trayMenuType", record.strTrayMenuType},
        {L"trayMenuItems", record.trayMenu.Describe()},
        {L"balloon", record.strLastBalloon},
        {L"scrMouseMove", Flag(record.bScrMouseMove)},
        {L"scrKeyPress", Flag(record.bScrKeyPress)},
        {L"stopped", Flag(record.bStopped)},
    };
    for (const auto& [level, strUrl] : record.mLoadedMovies) {
        vFields.emplace_back(L"level" + std::to_wstring(level), strUrl);
    }
    for (const auto& [strVariable, strValue] : record.mVariables) {
        vFields.emplace_back(L"var." + strVariable, strValue);
    }
    return vFields;
}
