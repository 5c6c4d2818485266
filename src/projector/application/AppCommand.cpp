#include "projector/application/AppCommand.h"

#include "projector/application/CommandsPluginApplication.h"
#include "system/SysStringHelper.h"

#include <utility>

bool CCommandApp::IsMac() const
{
    return m_module.GetFlavour() == EFlavour::Mac;
}

CProjector& CCommandApp::Projector() const
{
    return m_module.GetProjector();
}

CApplicationHostOperations& CCommandApp::Host() const
{
    return m_module.GetHostOperations();
}

const wchar_t* CCommandApp::Answer(std::wstring strResult)
{
    m_strReturn = std::move(strResult);
    return m_strReturn.c_str();
}

std::wstring CCommandApp::Quoted(const std::wstring& strText)
{
    return L"\"" + strText + L"\"";
}

int CCommandApp::ToInt(const std::wstring& strNumber)
{
    return CSysStringHelper::GetSingleton().ToInt(strNumber);
}
