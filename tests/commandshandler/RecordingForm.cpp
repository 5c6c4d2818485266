#include "commandshandler/RecordingForm.h"

#include "system/SysStringHelper.h"

#include <utility>

namespace {

std::wstring Flag(bool b)
{
    return b ? L"true" : L"false";
}

} // namespace

CRecordingForm::CRecordingForm(int id, const std::wstring& strName) : m_id(id)
{
    SetName(strName);
}

CRecordingForm::~CRecordingForm()
{
    if (m_pbDestroyed != nullptr) {
        *m_pbDestroyed = true;
    }
}

std::vector<SFormCall> CRecordingForm::GetCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vCalls;
}

std::vector<SFormCall> CRecordingForm::GetCallsWithoutId() const
{
    std::vector<SFormCall> vCalls;
    for (SFormCall& call : GetCalls()) {
        if (call.strName != L"GetId") {
            vCalls.push_back(std::move(call));
        }
    }
    return vCalls;
}

void CRecordingForm::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vCalls.clear();
}

void CRecordingForm::SetAnswer(const std::wstring& strOperation, const std::wstring& strAnswer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mAnswers[strOperation] = strAnswer;
}

void CRecordingForm::SetPointerAnswer(const std::wstring& strOperation, void* pAnswer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mPointerAnswers[strOperation] = pAnswer;
}

void CRecordingForm::Record(const wchar_t* strName, std::vector<std::wstring> vArgs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vCalls.push_back({strName, std::move(vArgs)});
}

std::wstring CRecordingForm::AnswerText(const wchar_t* strName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_mAnswers.find(strName);
    return found == m_mAnswers.end() ? std::wstring() : found->second;
}

int CRecordingForm::AnswerInt(const wchar_t* strName) const
{
    return CSysStringHelper::GetSingleton().ToInt(AnswerText(strName));
}

bool CRecordingForm::AnswerBool(const wchar_t* strName) const
{
    return AnswerText(strName) != L"false";
}

void* CRecordingForm::AnswerPointer(const wchar_t* strName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_mPointerAnswers.find(strName);
    return found == m_mPointerAnswers.end() ? nullptr : found->second;
}

int CRecordingForm::GetId()
{
    Record(L"GetId");
    return m_id;
}

void CRecordingForm::addMask(const std::wstring& strX, const std::wstring& strY,
                             const std::wstring& strImage)
{
    Record(L"addMask", {strX, strY, strImage});
}

bool CRecordingForm::callFunction(const std::wstring& strFunction,
                                  const std::wstring& strArgumentText,
                                  const std::wstring& strSeparator)
{
    Record(L"callFunction", {strFunction, strArgumentText, strSeparator});
    return AnswerBool(L"callFunction");
}

bool CRecordingForm::callFunctionUnicode(const std::wstring& strFunction,
                                         const std::wstring& strArgumentText,
                                         const std::wstring& strSeparator)
{
    Record(L"callFunctionUnicode", {strFunction, strArgumentText, strSeparator});
    return AnswerBool(L"callFunctionUnicode");
}

void CRecordingForm::constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                                 const std::wstring& strMinWidth, const std::wstring& strMinHeight)
{
    Record(L"constraints", {strMaxWidth, strMaxHeight, strMinWidth, strMinHeight});
}

void CRecordingForm::dndDisable()
{
    Record(L"dndDisable");
}

void CRecordingForm::dndEnable()
{
    Record(L"dndEnable");
}

void CRecordingForm::goToFrame(const std::wstring& strFrame)
{
    Record(L"goToFrame", {strFrame});
}

void CRecordingForm::goToLabel(const std::wstring& strLabel)
{
    Record(L"goToLabel", {strLabel});
}

void CRecordingForm::hide()
{
    Record(L"hide");
}

void CRecordingForm::hideMask()
{
    Record(L"hideMask");
}

void CRecordingForm::hideCaption(const std::wstring& strFlag)
{
    Record(L"hideCaption", {strFlag});
}

void CRecordingForm::maximize()
{
    Record(L"maximize");
}

void CRecordingForm::minimize()
{
    Record(L"minimize");
}

void CRecordingForm::restore()
{
    Record(L"restore");
}

void CRecordingForm::setFocus()
{
    Record(L"setFocus");
}

void CRecordingForm::setStatusBarText(const std::wstring& strText)
{
    Record(L"setStatusBarText", {strText});
}

void CRecordingForm::shake(const std::wstring& strCount)
{
    Record(L"shake", {strCount});
}

void CRecordingForm::show()
{
    Record(L"show");
}

void CRecordingForm::showFullScreen(const std::wstring& strFlag)
{
    Record(L"showFullScreen", {strFlag});
}

void CRecordingForm::showInScreen(const std::wstring& strText)
{
    Record(L"showInScreen", {strText});
}

void CRecordingForm::showMask(const std::wstring& strImage)
{
    Record(L"showMask", {strImage});
}

std::wstring CRecordingForm::showModal()
{
    Record(L"showModal");
    return AnswerText(L"showModal");
}

void CRecordingForm::showStatusBar()
{
    Record(L"showStatusBar");
}

void CRecordingForm::startDrag()
{
    Record(L"startDrag");
}

void CRecordingForm::stopDrag()
{
    Record(L"stopDrag");
}

int CRecordingForm::getalpha()
{
    Record(L"getalpha");
    return AnswerInt(L"getalpha");
}

void CRecordingForm::setalpha(const std::wstring& strValue)
{
    Record(L"setalpha", {strValue});
}

void CRecordingForm::setbaseURL(const std::wstring& strURL)
{
    Record(L"setbaseURL", {strURL});
}

void CRecordingForm::setbgColor(const std::wstring& strColour)
{
    Record(L"setbgColor", {strColour});
}

int CRecordingForm::getheight()
{
    Record(L"getheight");
    return AnswerInt(L"getheight");
}

void CRecordingForm::setheight(const std::wstring& strValue)
{
    Record(L"setheight", {strValue});
}

bool CRecordingForm::getisCreated()
{
    Record(L"getisCreated");
    return AnswerBool(L"getisCreated");
}

void CRecordingForm::settitle(const std::wstring& strTitle)
{
    Record(L"settitle", {strTitle});
}

void CRecordingForm::settitleUnicode(const std::wstring& strTitle)
{
    Record(L"settitleUnicode", {strTitle});
}

std::wstring CRecordingForm::gettitle()
{
    Record(L"gettitle");
    return AnswerText(L"gettitle");
}

bool CRecordingForm::getvisible()
{
    Record(L"getvisible");
    return AnswerBool(L"getvisible");
}

void CRecordingForm::setvisible(const std::wstring& strFlag)
{
    Record(L"setvisible", {strFlag});
}

int CRecordingForm::getwidth()
{
    Record(L"getwidth");
    return AnswerInt(L"getwidth");
}

void CRecordingForm::setwidth(const std::wstring& strValue)
{
    Record(L"setwidth", {strValue});
}

std::wstring CRecordingForm::getwindowState()
{
    Record(L"getwindowState");
    return AnswerText(L"getwindowState");
}

int CRecordingForm::getx()
{
    Record(L"getx");
    return AnswerInt(L"getx");
}

void CRecordingForm::setx(const std::wstring& strValue)
{
    Record(L"setx", {strValue});
}

int CRecordingForm::gety()
{
    Record(L"gety");
    return AnswerInt(L"gety");
}

void CRecordingForm::sety(const std::wstring& strValue)
{
    Record(L"sety", {strValue});
}

void CRecordingForm::setshowMaxBtn(bool bShow)
{
    Record(L"setshowMaxBtn", {Flag(bShow)});
}

void CRecordingForm::setshowMinBtn(bool bShow)
{
    Record(L"setshowMinBtn", {Flag(bShow)});
}

void CRecordingForm::setshowSysBtn(bool bShow)
{
    Record(L"setshowSysBtn", {Flag(bShow)});
}

void CRecordingForm::close()
{
    Record(L"close");
}

void CRecordingForm::setstyle(const std::wstring& strStyle)
{
    Record(L"setstyle", {strStyle});
}

void CRecordingForm::settype(const std::wstring& strType)
{
    Record(L"settype", {strType});
}

void CRecordingForm::setleftmousebtn(const std::wstring& strMode)
{
    Record(L"setleftmousebtn", {strMode});
}

void CRecordingForm::setrightmousebtn(const std::wstring& strMode)
{
    Record(L"setrightmousebtn", {strMode});
}

void CRecordingForm::setmiddlemousebtn(const std::wstring& strMode)
{
    Record(L"setmiddlemousebtn", {strMode});
}

void CRecordingForm::setvariable(const std::wstring& strName, const std::wstring& strValue)
{
    Record(L"setvariable", {strName, strValue});
}

bool CRecordingForm::SetScaleMode(int mode)
{
    Record(L"SetScaleMode", {std::to_wstring(mode)});
    return AnswerBool(L"SetScaleMode");
}

bool CRecordingForm::SetAlignMode(int mode)
{
    Record(L"SetAlignMode", {std::to_wstring(mode)});
    return AnswerBool(L"SetAlignMode");
}

std::wstring CRecordingForm::GetVariable(const std::wstring& strName)
{
    Record(L"GetVariable", {strName});
    return AnswerText(L"GetVariable");
}

bool CRecordingForm::LoadMovie(int level, const std::wstring& strURL)
{
    Record(L"LoadMovie", {std::to_wstring(level), strURL});
    return AnswerBool(L"LoadMovie");
}

bool CRecordingForm::SetSWFDir(const std::wstring& strFolder)
{
    Record(L"SetSWFDir", {strFolder});
    return AnswerBool(L"SetSWFDir");
}

bool CRecordingForm::SetVariable(const std::wstring& strName, const std::wstring& strValue)
{
    Record(L"SetVariable", {strName, strValue});
    return AnswerBool(L"SetVariable");
}

void CRecordingForm::EnableExitHandler()
{
    Record(L"EnableExitHandler");
}

void CRecordingForm::mainMenu_insertDivider(const std::wstring& strHeader)
{
    Record(L"mainMenu_insertDivider", {strHeader});
}

void CRecordingForm::mainMenu_insertHeader(const std::wstring& strHeader)
{
    Record(L"mainMenu_insertHeader", {strHeader});
}

void CRecordingForm::mainMenu_insertItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    Record(L"mainMenu_insertItem", {strHeader, strItem});
}

void CRecordingForm::mainMenu_itemChecked(const std::wstring& strHeader,
                                          const std::wstring& strItem, bool bChecked)
{
    Record(L"mainMenu_itemChecked", {strHeader, strItem, Flag(bChecked)});
}

void CRecordingForm::mainMenu_itemEnabled(const std::wstring& strHeader,
                                          const std::wstring& strItem, bool bEnabled)
{
    Record(L"mainMenu_itemEnabled", {strHeader, strItem, Flag(bEnabled)});
}

void CRecordingForm::mainMenu_itemVisible(const std::wstring& strHeader,
                                          const std::wstring& strItem, bool bVisible)
{
    Record(L"mainMenu_itemVisible", {strHeader, strItem, Flag(bVisible)});
}

void CRecordingForm::mainMenu_removeHeader(const std::wstring& strHeader)
{
    Record(L"mainMenu_removeHeader", {strHeader});
}

void CRecordingForm::mainMenu_removeItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    Record(L"mainMenu_removeItem", {strHeader, strItem});
}

void CRecordingForm::mainMenu_setmenuType(const std::wstring& strType)
{
    Record(L"mainMenu_setmenuType", {strType});
}

void CRecordingForm::ctxMenu_disable()
{
    Record(L"ctxMenu_disable");
}

void CRecordingForm::ctxMenu_enable()
{
    Record(L"ctxMenu_enable");
}

void CRecordingForm::ctxMenu_insertDivider()
{
    Record(L"ctxMenu_insertDivider");
}

void CRecordingForm::ctxMenu_insertItem(const std::wstring& strItem)
{
    Record(L"ctxMenu_insertItem", {strItem});
}

void CRecordingForm::ctxMenu_itemChecked(const std::wstring& strItem, bool bChecked)
{
    Record(L"ctxMenu_itemChecked", {strItem, Flag(bChecked)});
}

void CRecordingForm::ctxMenu_itemEnabled(const std::wstring& strItem, bool bEnabled)
{
    Record(L"ctxMenu_itemEnabled", {strItem, Flag(bEnabled)});
}

void CRecordingForm::ctxMenu_itemVisible(const std::wstring& strItem, bool bVisible)
{
    Record(L"ctxMenu_itemVisible", {strItem, Flag(bVisible)});
}

void CRecordingForm::ctxMenu_removeItem(const std::wstring& strItem)
{
    Record(L"ctxMenu_removeItem", {strItem});
}

void CRecordingForm::ctxMenu_setmenuType(const std::wstring& strType)
{
    Record(L"ctxMenu_setmenuType", {strType});
}

void CRecordingForm::setScrMouseMoveExists(bool bExits)
{
    Record(L"setScrMouseMoveExists", {Flag(bExits)});
}

void CRecordingForm::setScrKeyPressExists(bool bExits)
{
    Record(L"setScrKeyPressExists", {Flag(bExits)});
}

bool CRecordingForm::TransmitEventCallback(const std::wstring& strInvokeXml)
{
    Record(L"TransmitEventCallback", {strInvokeXml});
    return AnswerBool(L"TransmitEventCallback");
}

bool CRecordingForm::TransmitEventVariable(const std::wstring& strFunction,
                                           const std::wstring& strJoinedArguments)
{
    Record(L"TransmitEventVariable", {strFunction, strJoinedArguments});
    return AnswerBool(L"TransmitEventVariable");
}

#ifdef _WIN32
void* CRecordingForm::GetHWND()
{
    Record(L"GetHWND");
    return AnswerPointer(L"GetHWND");
}

void* CRecordingForm::GetHInstance()
{
    Record(L"GetHInstance");
    return AnswerPointer(L"GetHInstance");
}

void* CRecordingForm::GetPlayerHWND()
{
    Record(L"GetPlayerHWND");
    return AnswerPointer(L"GetPlayerHWND");
}

bool CRecordingForm::IsTopmost()
{
    Record(L"IsTopmost");
    return AnswerBool(L"IsTopmost");
}

const wchar_t* CRecordingForm::GetCaption()
{
    Record(L"GetCaption");
    m_strCaption = AnswerText(L"GetCaption");
    return m_strCaption.c_str();
}

void CRecordingForm::trayIcon_remove()
{
    Record(L"trayIcon_remove");
}

void CRecordingForm::trayMenu_insertDivider()
{
    Record(L"trayMenu_insertDivider");
}

void CRecordingForm::trayMenu_insertItem(const std::wstring& strItem)
{
    Record(L"trayMenu_insertItem", {strItem});
}

void CRecordingForm::trayMenu_itemChecked(const std::wstring& strItem, bool bChecked)
{
    Record(L"trayMenu_itemChecked", {strItem, Flag(bChecked)});
}

void CRecordingForm::trayMenu_itemEnabled(const std::wstring& strItem, bool bEnabled)
{
    Record(L"trayMenu_itemEnabled", {strItem, Flag(bEnabled)});
}

void CRecordingForm::trayMenu_itemVisible(const std::wstring& strItem, bool bVisible)
{
    Record(L"trayMenu_itemVisible", {strItem, Flag(bVisible)});
}

void CRecordingForm::trayMenu_removeItem(const std::wstring& strItem)
{
    Record(L"trayMenu_removeItem", {strItem});
}

void CRecordingForm::trayIcon_setIcon(const std::wstring& strIconFile)
{
    Record(L"trayIcon_setIcon", {strIconFile});
}

void CRecordingForm::trayIcon_showBalloon(const std::wstring& strTitle, const std::wstring& strText,
                                          const std::wstring& strType,
                                          const std::wstring& strTimeout,
                                          const std::wstring& strFunction)
{
    Record(L"trayIcon_showBalloon", {strTitle, strText, strType, strTimeout, strFunction});
}

void CRecordingForm::trayIcon_show()
{
    Record(L"trayIcon_show");
}

void CRecordingForm::trayMenu_setmenuType(const std::wstring& strType)
{
    Record(L"trayMenu_setmenuType", {strType});
}

void CRecordingForm::trayIcon_setHint(const std::wstring& strHint)
{
    Record(L"trayIcon_setHint", {strHint});
}

std::wstring CRecordingForm::GetAppTrayMenuType()
{
    Record(L"GetAppTrayMenuType");
    return AnswerText(L"GetAppTrayMenuType");
}

void CRecordingForm::SetAppTrayMenuType(const std::wstring& strType)
{
    Record(L"SetAppTrayMenuType", {strType});
}

std::wstring CRecordingForm::GetAppCtxMenuType()
{
    Record(L"GetAppCtxMenuType");
    return AnswerText(L"GetAppCtxMenuType");
}

void CRecordingForm::SetAppCtxMenuType(const std::wstring& strType)
{
    Record(L"SetAppCtxMenuType", {strType});
}

#else
void* CRecordingForm::GetNSView()
{
    Record(L"GetNSView");
    return AnswerPointer(L"GetNSView");
}

#endif
