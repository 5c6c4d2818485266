#include "headlessrunner/HeadlessForm.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/FunctionCallString.h"
#include "headlessrunner/HeadlessOutput.h"
#include "headlessrunner/LineSyntax.h"
#include "projector/Projector.h"
#include "system/Platform.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <utility>

namespace {

int ToInt(const std::wstring& strValue)
{
    return CSysStringHelper::GetSingleton().ToInt(strValue);
}

EWindowState StateFromWord(const std::wstring& strState)
{
    return strState == L"min"   ? EWindowState::Minimised
           : strState == L"max" ? EWindowState::Maximised
                                : EWindowState::Normal;
}

} // namespace

CHeadlessForm::CHeadlessForm(int id, const SHeadlessFormRecord& record, CWindowRules& rules,
                             std::function<void()> onMainClosed)
    : m_id(id), m_record(record), m_rules(rules), m_onMainClosed(std::move(onMainClosed))
{}

FormFields CHeadlessForm::Describe() const
{
    SHeadlessFormRecord record = m_record;
    record.bExitHandler = IsExitHandlerOn();
    return DescribeFormRecord(m_id, GetName(), GetMainMenuType(), record);
}

void CHeadlessForm::Emit(const std::wstring& strFunctionCall) const
{
    CHeadlessOutput::GetSingleton().Event(m_id, strFunctionCall);
}

// Without a frame the movie's area is the whole window.
SWindowSize CHeadlessForm::Size() const
{
    return {m_record.width, m_record.height, m_record.width, m_record.height};
}

void CHeadlessForm::OnResized(int width, int height)
{
    m_record.width = width;
    m_record.height = height;
    m_rules.OnResized(*this, StateFromWord(m_record.strWindowState), Size());
}

void CHeadlessForm::OnMoved(int x, int y)
{
    m_record.x = x;
    m_record.y = y;
    m_rules.OnMoved(*this, x, y);
}

void CHeadlessForm::OnStateChanged(const std::wstring& strState)
{
    m_record.strWindowState = strState;
    m_rules.OnStateChanged(*this, StateFromWord(strState), Size());
}

void CHeadlessForm::OnFocus(bool bFocused)
{
    m_rules.OnFocus(*this, bFocused);
}

void CHeadlessForm::OnFilesDropped(const std::vector<std::wstring>& vPaths)
{
    if (m_record.bDropsAccepted) {
        m_rules.OnFilesDropped(*this, vPaths);
    }
}

void CHeadlessForm::close()
{
    if (m_record.bClosed) {
        return;
    }
    m_record.bVisible = false;
    if (m_id != 0) {
        m_record.bClosed = true;
        return;
    }
    m_record.bClosed = true;
    if (m_onMainClosed) {
        m_onMainClosed();
    }
}

void CHeadlessForm::addMask(const std::wstring& strX, const std::wstring& strY,
                            const std::wstring& strImage)
{
    m_record.strMask = strImage + L"@" + strX + L"," + strY;
}

bool CHeadlessForm::callFunction(const std::wstring& strFunction,
                                 const std::wstring& strArgumentText,
                                 const std::wstring& strSeparator)
{
    Emit(kiv::bridge::BuildFunctionCallString(strFunction, strArgumentText, strSeparator));
    return true;
}

bool CHeadlessForm::callFunctionUnicode(const std::wstring& strFunction,
                                        const std::wstring& strArgumentText,
                                        const std::wstring& strSeparator)
{
    return callFunction(strFunction, strArgumentText, strSeparator);
}

void CHeadlessForm::constraints(const std::wstring& strMaxWidth, const std::wstring& strMaxHeight,
                                const std::wstring& strMinWidth, const std::wstring& strMinHeight)
{
    m_record.strConstraints =
        strMaxWidth + L"," + strMaxHeight + L"," + strMinWidth + L"," + strMinHeight;
}

void CHeadlessForm::hideCaption(const std::wstring& strFlag)
{
    m_record.bCaption = strFlag != L"true";
}

void CHeadlessForm::shake(const std::wstring& strCount)
{
    m_record.shakes += std::max(0, ToInt(strCount));
}

void CHeadlessForm::showFullScreen(const std::wstring& strFlag)
{
    if (strFlag == L"true" || strFlag == L"false") {
        m_record.bFullScreen = strFlag == L"true";
    }
}

void CHeadlessForm::showInScreen(const std::wstring&)
{
    m_record.x = std::max(0, m_record.x);
    m_record.y = std::max(0, m_record.y);
}

std::wstring CHeadlessForm::showModal()
{
    m_record.bModal = true;
    m_record.bVisible = true;
    return std::wstring();
}

void CHeadlessForm::setalpha(const std::wstring& strValue)
{
    m_record.alpha = std::clamp(ToInt(strValue), 0, 255);
}

void CHeadlessForm::setheight(const std::wstring& strValue)
{
    Place(m_record.x, m_record.y, m_record.width, ToInt(strValue), true);
}

void CHeadlessForm::setwidth(const std::wstring& strValue)
{
    Place(m_record.x, m_record.y, ToInt(strValue), m_record.height, true);
}

void CHeadlessForm::setx(const std::wstring& strValue)
{
    Place(ToInt(strValue), m_record.y, m_record.width, m_record.height, false);
}

void CHeadlessForm::sety(const std::wstring& strValue)
{
    Place(m_record.x, ToInt(strValue), m_record.width, m_record.height, false);
}

// The movie's wishes go through the screen rule; what changed is reported as a window would.
void CHeadlessForm::Place(int x, int y, int width, int height, bool bResize)
{
    const SFormRect fitted = CProjector::GetSingleton().FitOnScreen({x, y, width, height});
    if (bResize) {
        OnResized(fitted.width, fitted.height);
    }
    if (!bResize || fitted.x != m_record.x || fitted.y != m_record.y) {
        OnMoved(fitted.x, fitted.y);
    }
}

void CHeadlessForm::setvisible(const std::wstring& strFlag)
{
    m_record.bVisible = strFlag == L"true";
}

void CHeadlessForm::setvariable(const std::wstring& strName, const std::wstring& strValue)
{
    m_record.mVariables[strName] = strValue;
}

bool CHeadlessForm::SetScaleMode(int mode)
{
    m_record.scaleMode = mode;
    return true;
}

bool CHeadlessForm::SetAlignMode(int mode)
{
    m_record.alignMode = mode;
    return true;
}

std::wstring CHeadlessForm::GetVariable(const std::wstring& strName)
{
    const auto found = m_record.mVariables.find(strName);
    return found != m_record.mVariables.end() ? found->second : std::wstring();
}

bool CHeadlessForm::LoadMovie(int level, const std::wstring& strURL)
{
    m_record.mLoadedMovies[level] = strURL;
    return true;
}

bool CHeadlessForm::SetSWFDir(const std::wstring& strFolder)
{
    m_record.strSwfDir = strFolder;
    return true;
}

bool CHeadlessForm::SetVariable(const std::wstring& strName, const std::wstring& strValue)
{
    m_record.mVariables[strName] = strValue;
    return true;
}

bool CHeadlessForm::TransmitEventCallback(const std::wstring& strInvokeXml)
{
    Emit(kiv::headless::FirstStringElement(strInvokeXml));
    return true;
}

bool CHeadlessForm::TransmitEventVariable(const std::wstring& strFunction,
                                          const std::wstring& strJoinedArguments)
{
    const std::wstring strCall =
        strFunction + kiv::bridge::tokens::kFieldSeparator + strJoinedArguments;
    Emit(strCall);
    // The Mac movie collects its calls; a Flash 9 movie has no dispatcher to take events.
    if (!kWindowsFlavour &&
        !(IsFlash9() && strFunction == kiv::bridge::tokens::kDispatchEventFunction)) {
        QueueCall(strCall);
    }
    return true;
}

int CHeadlessForm::GetId()
{
    return m_id;
}

void CHeadlessForm::dndDisable()
{
    m_record.bDropsAccepted = false;
}

void CHeadlessForm::dndEnable()
{
    m_record.bDropsAccepted = true;
}

void CHeadlessForm::goToFrame(const std::wstring& strFrame)
{
    m_record.strFrame = strFrame;
}

void CHeadlessForm::goToLabel(const std::wstring& strLabel)
{
    m_record.strLabel = strLabel;
}

void CHeadlessForm::hide()
{
    m_record.bVisible = false;
}

void CHeadlessForm::hideMask()
{
    m_record.strMask.clear();
}

void CHeadlessForm::maximize()
{
    OnStateChanged(L"max");
}

void CHeadlessForm::minimize()
{
    OnStateChanged(L"min");
}

void CHeadlessForm::restore()
{
    OnStateChanged(L"nor");
}

void CHeadlessForm::setFocus()
{
    OnFocus(true);
}

void CHeadlessForm::setStatusBarText(const std::wstring& strText)
{
    m_record.strStatusText = strText;
}

void CHeadlessForm::show()
{
    m_record.bVisible = true;
}

void CHeadlessForm::showMask(const std::wstring& strImage)
{
    m_record.strMask = strImage;
}

void CHeadlessForm::showStatusBar()
{
    m_record.bStatusBar = true;
}

void CHeadlessForm::startDrag()
{
    m_record.bDragging = true;
}

void CHeadlessForm::stopDrag()
{
    m_record.bDragging = false;
}

int CHeadlessForm::getalpha()
{
    return m_record.alpha;
}

void CHeadlessForm::setbaseURL(const std::wstring& strURL)
{
    m_record.strBaseUrl = strURL;
}

void CHeadlessForm::setbgColor(const std::wstring& strColour)
{
    m_record.strBackground = strColour;
}

int CHeadlessForm::getheight()
{
    return m_record.height;
}

bool CHeadlessForm::getisCreated()
{
    return !m_record.bClosed;
}

void CHeadlessForm::settitle(const std::wstring& strTitle)
{
    m_record.strTitle = strTitle;
}

void CHeadlessForm::settitleUnicode(const std::wstring& strTitle)
{
    m_record.strTitle = strTitle;
}

std::wstring CHeadlessForm::gettitle()
{
    return m_record.strTitle;
}

bool CHeadlessForm::getvisible()
{
    return m_record.bVisible;
}

int CHeadlessForm::getwidth()
{
    return m_record.width;
}

std::wstring CHeadlessForm::getwindowState()
{
    return m_record.strWindowState;
}

int CHeadlessForm::getx()
{
    return m_record.x;
}

int CHeadlessForm::gety()
{
    return m_record.y;
}

void CHeadlessForm::setshowMaxBtn(bool bShow)
{
    m_record.bMaxButton = bShow;
}

void CHeadlessForm::setshowMinBtn(bool bShow)
{
    m_record.bMinButton = bShow;
}

void CHeadlessForm::setshowSysBtn(bool bShow)
{
    m_record.bSysButton = bShow;
}

void CHeadlessForm::setstyle(const std::wstring& strStyle)
{
    m_record.strStyleName = strStyle;
}

void CHeadlessForm::settype(const std::wstring& strType)
{
    m_record.strTypeName = strType;
}

void CHeadlessForm::setleftmousebtn(const std::wstring& strMode)
{
    m_record.strLeftMouse = strMode;
}

void CHeadlessForm::setrightmousebtn(const std::wstring& strMode)
{
    m_record.strRightMouse = strMode;
}

void CHeadlessForm::setmiddlemousebtn(const std::wstring& strMode)
{
    m_record.strMiddleMouse = strMode;
}

void CHeadlessForm::EnableExitHandler()
{
    CKitForm::EnableExitHandler();
}

#if !KIV_FLAVOUR_WINDOWS
void* CHeadlessForm::GetNSView()
{
    return nullptr;
}
#endif

void CHeadlessForm::setScrMouseMoveExists(bool bExists)
{
    m_record.bScrMouseMove = bExists;
}

void CHeadlessForm::setScrKeyPressExists(bool bExists)
{
    m_record.bScrKeyPress = bExists;
}
