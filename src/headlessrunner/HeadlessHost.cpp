#include "headlessrunner/HeadlessHost.h"

#include "headlessrunner/HeadlessForm.h"
#include "headlessrunner/HeadlessOutput.h"
#include "headlessrunner/LoaderMovie.h"
#include "hostkit/FormEntry.h"
#include "package/PackageForm.h"
#include "projector/Projector.h"

#include <utility>

namespace {

using kiv::package::EStartState;
using kiv::package::EWindowKind;

const wchar_t* WindowStateName(EStartState state)
{
    switch (state) {
    case EStartState::Minimised:
        return L"min";
    case EStartState::Maximised:
        return L"max";
    case EStartState::Normal:
        break;
    }
    return L"nor";
}

std::wstring MovieDescription(const SPreparedMovie& movie)
{
    if (!movie.strPath.empty()) {
        return movie.strPath;
    }
    return L"memory:" + std::to_wstring(movie.vMovie.size());
}

} // namespace

CHeadlessHost::CHeadlessHost(const SRunnerOptions& options, std::function<void()> onMainClosed,
                             std::function<void()> wake)
    : m_options(options), m_onMainClosed(std::move(onMainClosed)), m_wake(std::move(wake))
{}

void CHeadlessHost::WakeLoop()
{
    if (m_wake) {
        m_wake();
    }
}

CCommandsHandlerForm* CHeadlessHost::CreateFormWindow(int id, CPackageForm& packageForm,
                                                      const SPreparedMovie& movie)
{
    if (m_pRules == nullptr) {
        return nullptr;
    }
    const CProjector& projector = CProjector::GetSingleton();
    SHeadlessFormRecord record;
    record.strTitle = FormWindowTitle(packageForm);
    record.x = projector.GetXFromPackageForm(&packageForm);
    record.y = projector.GetYFromPackageForm(&packageForm);
    record.width = projector.GetWidthFromPackageForm(&packageForm);
    record.height = projector.GetHeightFromPackageForm(&packageForm);
    record.bVisible = packageForm.m_bVisible;
    record.alpha = packageForm.m_alpha;
    record.bTopmost = packageForm.m_bTopmost;
    record.bCaption = !packageForm.m_bHideCaption;
    record.kind = packageForm.m_kind;
    record.style = packageForm.m_style;
    record.bMaxButton = packageForm.m_bMaximiseButton;
    record.bMinButton = packageForm.m_bMinimiseButton;
    record.bSysButton = packageForm.m_bCloseButton;
    record.strWindowState = WindowStateName(packageForm.GetStartState());
    record.bFlash8 = movie.bFlash8;
    record.strMovie = MovieDescription(movie);

    auto* pForm = new CHeadlessForm(id, record, *m_pRules, m_onMainClosed);
    pForm->SetName(packageForm.m_strName);
    pForm->SetFlash9(!movie.bFlash8);
    pForm->SetTransparent(packageForm.GetKind() == EWindowKind::Transparent);
    CHeadlessOutput::GetSingleton().Form(id, packageForm.m_strName);
    return pForm;
}

bool CHeadlessHost::GetLoaderMovie(std::vector<unsigned char>& vLoader)
{
    vLoader = BuildHeadlessLoaderMovie();
    return true;
}

void CHeadlessHost::GetScreenSize(int& width, int& height)
{
    width = m_options.screenWidth;
    height = m_options.screenHeight;
}
