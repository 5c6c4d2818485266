// Forms the movie creates at run time, and where package forms go on the screen.
#include "projector/Projector.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "package/PackageForm.h"
#include "projector/FormStyle.h"
#include "projector/ProjectorHost.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

using namespace kiv::projector;

bool CProjector::CreateForm(const std::wstring& strName, const std::wstring& strSwfPath, int x,
                            int y, int width, int height, const std::wstring& strStyle)
{
    if (m_pMainForm == nullptr || m_pHost == nullptr || m_handler.FindForm(strName) != nullptr ||
        GetNumberOfForms() >= kMostForms) {
        return false;
    }
    auto* pForm = new CPackageForm;
    InitialiseCreatedForm(*pForm, strName, x, y, width, height, strStyle, m_flavour);
    // The movie is read here, once: the form plays these bytes whatever happens to the file.
    std::string strMovieError;
    m_strFormProblem.clear();
    if (!pForm->PackSWF(strSwfPath, strMovieError)) {
        delete pForm;
        m_strFormProblem = L"createForm " + strName + L": " +
                           CSysStringHelper::GetSingleton().FromUTF8(strMovieError);
        m_pHost->ReportProblem(m_strFormProblem);
        return false;
    }
    const int id = m_nextFormId;
    const std::size_t tempFilesBefore = m_vTempFiles.size();
    const std::size_t flash8Before = m_vFormsFlash8.size();
    m_package.AddForm(pForm);

    SPreparedMovie movie;
    bool bReady = true;
    if (m_flavour == EFlavour::Mac) {
        m_vFormsFlash8.push_back(pForm->GetSWFVersion() == kLoaderVersion);
        movie = MacMovieFor(id);
    } else {
        bReady = PrepareWindowsForm(id, *pForm, movie);
    }
    if (bReady && OpenFormWindow(id, *pForm, movie) != nullptr) {
        return true;
    }
    // Leave everything as it was before the call.
    for (std::size_t i = tempFilesBefore; i < m_vTempFiles.size(); ++i) {
        CSystem::GetSingleton().DeleteFile(m_vTempFiles[i]);
    }
    m_vTempFiles.resize(tempFilesBefore);
    m_vFormsFlash8.resize(flash8Before);
    m_package.m_vPackageForms.pop_back();
    delete pForm;
    return false;
}

void CProjector::ScreenSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (m_pHost != nullptr) {
        m_pHost->GetScreenSize(width, height);
    }
}

int CProjector::GetXFromPackageForm(const CPackageForm* pForm) const
{
    int width = 0, height = 0;
    ScreenSize(width, height);
    return FormX(*pForm, width, m_flavour);
}

int CProjector::GetYFromPackageForm(const CPackageForm* pForm) const
{
    int width = 0, height = 0;
    ScreenSize(width, height);
    return FormY(*pForm, height, m_flavour);
}

int CProjector::GetWidthFromPackageForm(const CPackageForm* pForm) const
{
    int width = 0, height = 0;
    ScreenSize(width, height);
    return FormWidth(*pForm, width, m_flavour);
}

int CProjector::GetHeightFromPackageForm(const CPackageForm* pForm) const
{
    int width = 0, height = 0;
    ScreenSize(width, height);
    return FormHeight(*pForm, height, m_flavour);
}

bool CProjector::GetFormRect(int index, SFormRect& rect) const
{
    const CPackageForm* pForm = GetPackageForm(index);
    if (pForm == nullptr) {
        return false;
    }
    int width = 0, height = 0;
    ScreenSize(width, height);
    rect = FormRectBottomLeft(*pForm, width, height, m_flavour);
    return true;
}

SFormRect CProjector::FitOnScreen(const SFormRect& wanted) const
{
    int width = 0, height = 0;
    ScreenSize(width, height);
    return kiv::projector::FitOnScreen(wanted.x, wanted.y, wanted.width, wanted.height, width,
                                       height);
}

unsigned CProjector::GetFormCreateMask(int index) const
{
    const CPackageForm* pForm = GetPackageForm(index);
    return pForm != nullptr ? FormCreateMask(*pForm) : kFormMaskBorderless;
}
