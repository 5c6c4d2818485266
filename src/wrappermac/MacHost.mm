#import "wrappermac/MacViews.h"

#include "wrappermac/MacHost.h"

#include "hostkit/FormEntry.h"
#include "hostkit/HostKit.h"
#include "package/Package.h"
#include "package/PackageForm.h"
#include "projector/FormGeometry.h"
#include "projector/Projector.h"
#include "system/SysStringHelper.h"
#include "wrappermac/MacForm.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

NSString* ToNSString(const std::wstring& str)
{
    const std::string strUTF8 = CSysStringHelper::GetSingleton().ToUTF8(str);
    return [NSString stringWithUTF8String:strUTF8.c_str()];
}

} // namespace

void MacTrace(const std::string& strLine)
{
    if (std::getenv("KIV_MACRUNNER_TRACE") != nullptr) {
        std::printf("%s\n", strLine.c_str());
        std::fflush(stdout);
    }
}

bool CMacHost::LoadPlayer(const std::wstring& strResourcePath)
{
    m_strResources = strResourcePath;
    const bool bLoaded =
        CPluginHost::GetSingleton().Initialise(strResourcePath + L"/flash player.plugin");
    MacTrace(bLoaded ? "player loaded" : "player failed");
    return bLoaded;
}

bool CMacHost::GetLoaderMovie(std::vector<unsigned char>& vLoader)
{
    std::ifstream in(CSysStringHelper::GetSingleton().PathToNative(m_strResources + L"/rdata8.dat"),
                     std::ios::binary);
    if (!in) {
        return false;
    }
    vLoader.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !vLoader.empty();
}

void CMacHost::ShowSplash(const CPackage& package)
{
    if (!package.m_bSplash || m_controller == nullptr) {
        return;
    }
    unsigned char* p = nullptr;
    int length = 0;
    if (!package.UnpackSplashToRam(&p, length)) {
        return;
    }
    // Whole seconds: the shell has always cut the splash time down so.
    [(Controller*)m_controller showSplashWidth:package.m_splashWidth
                                        height:package.m_splashHeight
                                         bytes:p
                                        length:length
                                       seconds:package.m_splashTime / 1000];
    delete[] p;
    MacTrace("splash");
}

void CMacHost::GetScreenSize(int& width, int& height)
{
    const NSRect frame = [[NSScreen mainScreen] frame];
    width = static_cast<int>(frame.size.width);
    height = static_cast<int>(frame.size.height);
}

void CMacHost::WakeLoop()
{
    if (m_controller != nullptr) {
        [(Controller*)m_controller performSelectorOnMainThread:@selector(runDue)
                                                    withObject:nil
                                                 waitUntilDone:NO];
    }
}

CCommandsHandlerForm* CMacHost::CreateFormWindow(int id, CPackageForm& packageForm,
                                                 const SPreparedMovie& movie)
{
    if (m_pKit == nullptr) {
        return nullptr;
    }
    CProjector& projector = CProjector::GetSingleton();
    SFormRect rect;
    if (!projector.GetFormRect(id, rect)) {
        return nullptr;
    }
    const NSRect content = NSMakeRect(rect.x, rect.y, rect.width, rect.height);
    MyWindow* window = [[MyWindow alloc] initWithContentRect:content
                                                   styleMask:projector.GetFormCreateMask(id)
                                                     backing:NSBackingStoreBuffered
                                                       defer:YES
                                                      formId:id];
    baseView* base = [[baseView alloc] initWithFrame:NSMakeRect(0, 0, rect.width, rect.height)];
    [window setContentView:base];
    [base release];
    [window setContentSize:content.size];
    [window setTitle:ToNSString(FormWindowTitle(packageForm))];

    SMacFormSettings settings;
    settings.bKeepAspect = packageForm.m_bKeepAspect;
    settings.bScale = packageForm.m_bScale;
    settings.bTransparent = packageForm.GetKind() == kiv::package::EWindowKind::Transparent;
    settings.colour = packageForm.m_backgroundColour;
    settings.bEscapeCloses = packageForm.m_bEscapeCloses;
    settings.bVisible = packageForm.m_bVisible;
    settings.startState = packageForm.m_startState;
    settings.bTranslucent =
        packageForm.GetKind() == kiv::package::EWindowKind::Alpha || settings.bTransparent;
    settings.alpha = packageForm.m_alpha;
    const SFormFade fade = FormFade(packageForm);
    settings.fadeDelay = fade.delay;
    settings.bFadeIn = fade.bFadeIn;
    settings.bFadeOut = fade.bFadeOut;
    settings.leftMouse = packageForm.m_leftMouse;
    settings.rightMouse = packageForm.m_rightMouse;
    Controller* controller = (Controller*)m_controller;
    auto* pForm = new CMacForm(id, window, [base kivView], settings, movie, m_pKit -> Rules(),
                               [controller]() { [controller endApplication]; });
    pForm->SetName(packageForm.m_strName);
    pForm->SetFlash9(!movie.bFlash8);
    pForm->SetTransparent(settings.bTransparent);
    window->m_pForm = pForm;
    MacTrace("form " + std::to_string(id) + " " + std::to_string(rect.width) + "x" +
             std::to_string(rect.height) + (movie.bFlash8 ? " flash8" : " flash9"));
    [[base kivView] initView:pForm];
    if (packageForm.m_bTopmost) {
        [window setLevel:NSMainMenuWindowLevel + 1];
    }
    // Shown once the projector holds the form: the first focus already counts as the
    // application's for the main form.
    [[base kivView] performSelector:@selector(Activate:) withObject:nil afterDelay:0.0];
    return pForm;
}
