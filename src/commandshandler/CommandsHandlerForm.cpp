#include "commandshandler/CommandsHandlerForm.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/FunctionCallString.h"
#include "system/Flavour.h"
#include "system/SysStringHelper.h"

namespace {

// "N%" of the whole when 0 < N <= 100, otherwise 0; plain text is pixels.
int ResolveSize(const std::wstring& strSize, int whole)
{
    const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
    if (strSize.find(L'%') == std::wstring::npos) {
        return helper.ToInt(strSize);
    }
    std::wstring strPercent = strSize;
    helper.Replace(strPercent, L"%", L"");
    const double percent = helper.ToFloat(strPercent);
    if (percent <= 0.0 || percent > 100.0) {
        return 0;
    }
    return static_cast<int>(whole * percent / 100.0);
}

int ResolveOffset(const std::wstring& strOffset, int whole, int size, const wchar_t* strStart,
                  const wchar_t* strEnd)
{
    if (strOffset == L"c") {
        return whole / 2 - size / 2;
    }
    if (strOffset == strStart) {
        return 0;
    }
    if (strOffset == strEnd) {
        return whole - size;
    }
    return CSysStringHelper::GetSingleton().ToInt(strOffset);
}

} // namespace

CCommandsHandlerForm::CCommandsHandlerForm()
    : m_strMenuType(kWindowsFlavour ? L"function" : L"normal")
{}

CCommandsHandlerForm::~CCommandsHandlerForm() = default;

bool CCommandsHandlerForm::RaiseEvent(const std::wstring& strFunction,
                                      const std::wstring& strArgumentText,
                                      const std::wstring& strSeparator)
{
    namespace tokens = kiv::bridge::tokens;
    // Flash 9 movies take function calls through their callback; the event dispatcher function
    // keeps the variable route on every movie. The Mac form routes by itself.
    if (kBuildFlavour == EFlavour::Windows && m_bFlash9 &&
        strFunction != tokens::kDispatchEventFunction) {
        return TransmitEventCallback(kiv::bridge::BuildEventCallbackInvoke(
            kiv::bridge::BuildFunctionCallString(strFunction, strArgumentText, strSeparator)));
    }
    return TransmitEventVariable(strFunction,
                                 kiv::bridge::JoinCallArguments(strArgumentText, strSeparator));
}

void CCommandsHandlerForm::CalcCtrlPosition(int formWidth, int formHeight,
                                            const std::wstring& strWidth,
                                            const std::wstring& strHeight, const std::wstring& strX,
                                            const std::wstring& strY, int& x, int& y, int& width,
                                            int& height)
{
    width = ResolveSize(strWidth, formWidth);
    height = ResolveSize(strHeight, formHeight);
    x = ResolveOffset(strX, formWidth, width, L"l", L"r");
    y = ResolveOffset(strY, formHeight, height, L"t", L"b");
}
