#include "projector/LibraryCommands.h"

#include "projector/Projector.h"

const wchar_t* CCommandLib_extractAllToDir::OnExecute(CCommandsHandlerForm*,
                                                      const std::vector<std::wstring>& vParams)
{
    m_strReturn.clear();
    if (!vParams.empty()) {
        m_projector.lib_extractAllToDir(vParams[0]);
    }
    return m_strReturn.c_str();
}

const wchar_t* CCommandLib_extractAllToExecPath::OnExecute(CCommandsHandlerForm*,
                                                           const std::vector<std::wstring>&)
{
    m_strReturn.clear();
    m_projector.lib_extractAllToExecPath();
    return m_strReturn.c_str();
}

const wchar_t* CCommandLib_extractToExecPath::OnExecute(CCommandsHandlerForm*,
                                                        const std::vector<std::wstring>& vParams)
{
    m_strReturn.clear();
    if (vParams.size() >= 2) {
        m_projector.lib_extractToExecPath(vParams[0], vParams[1]);
    }
    return m_strReturn.c_str();
}

const wchar_t* CCommandLib_extractToFile::OnExecute(CCommandsHandlerForm*,
                                                    const std::vector<std::wstring>& vParams)
{
    m_strReturn.clear();
    if (vParams.size() >= 2) {
        m_projector.lib_extractToFile(vParams[0], vParams[1]);
    }
    return m_strReturn.c_str();
}

const wchar_t* CCommandLib_extractToVar::OnExecute(CCommandsHandlerForm*,
                                                   const std::vector<std::wstring>& vParams)
{
    m_strReturn.clear();
    if (!vParams.empty()) {
        m_strReturn = L"\"" + m_projector.lib_extractToVar(vParams[0]) + L"\"";
    }
    return m_strReturn.c_str();
}
