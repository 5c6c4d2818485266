#import "wrappermac/MacViews.h"

#include "wrappermac/MacForm.h"

#include "commandshandler/FunctionCallString.h"
#include "package/PackageForm.h"
#include "projector/Projector.h"
#include "system/SysStringHelper.h"
#include "wrappermac/MacHost.h"
#include "wrappermac/PluginStream.h"

#include <algorithm>
#include <cwchar>
#include <utility>

const CPackageForm* PackageFormOfMovie(const std::wstring& strPath)
{
    std::wstring strName = strPath.substr(strPath.rfind(L'/') + 1);
    strName = strName.substr(0, strName.find(L'.'));
    wchar_t* end = nullptr;
    const long number = std::wcstol(strName.c_str(), &end, 10);
    const CPackageForm* pForm =
        number >= 1 && end != strName.c_str()
            ? CProjector::GetSingleton().GetPackageForm(static_cast<int>(number - 1))
            : nullptr;
    return pForm != nullptr && pForm->m_pSwf != nullptr && pForm->m_swfLength > 0 ? pForm : nullptr;
}

CMacForm::CMacForm(int id, void* window, void* view, SMacFormSettings settings,
                   SPreparedMovie movie, CWindowRules& rules, std::function<void()> endApplication)
    : m_id(id), m_window(window), m_view(view), m_settings(settings), m_movie(std::move(movie)),
      m_rules(rules), m_endApplication(std::move(endApplication)),
      m_loader([id](const std::string& strLine) {
          MacTrace("form " + std::to_string(id) + " loader: " + strLine);
      })
{}

CMacForm::~CMacForm()
{
    Stop();
    MyWindow* window = static_cast<MyWindow*>(m_window);
    window->m_pForm = nullptr;
    [static_cast<kiv_view*>(m_view) detachForm];
    [window orderOut:nil];
    [window release];
}

bool CMacForm::Start()
{
    if (m_bStarted) {
        return true;
    }
    // Every form listens, whatever its movie; a restarted view keeps its channel.
    if (!m_loader.IsListening() && !m_loader.IsConnected()) {
        const std::string strPort = std::to_string(CLoaderSocket::PortOfForm(m_id));
        if (m_loader.Listen(CLoaderSocket::PortOfForm(m_id))) {
            MacTrace("form " + std::to_string(m_id) + " listening on " + strPort);
        } else {
            // Another program holds the port: the user must learn why the movie hears nothing.
            const std::string strProblem = "form " + std::to_string(m_id) +
                                           " has no loader channel: port " + strPort + ": " +
                                           m_loader.GetListenFailure();
            NSLog(@"kiv: %s", strProblem.c_str());
            MacTrace(strProblem);
        }
    }
    if (!CPluginHost::GetSingleton().IsInitialised()) {
        return false;
    }
    m_pInstance = std::make_unique<CPluginInstance>();
    if (!m_pInstance->Initialise(m_settings.bKeepAspect, m_settings.bScale, m_settings.bTransparent,
                                 m_settings.colour)) {
        MacTrace("form " + std::to_string(m_id) + " plug-in refused the instance");
        m_pInstance.reset();
        return false;
    }
    CPluginHost::GetSingleton().AddInstance(m_pInstance->GetNPP()->pdata, m_pInstance.get(), this);
    bool bOpened = false;
    if (!m_movie.vMovie.empty()) {
        bOpened = m_pInstance->OpenBytes(m_movie.vMovie, "memory.swf");
    } else if (!m_movie.strPath.empty()) {
        // A Flash 9 form's file never exists: its name says which package movie it is.
        const std::string strUrl = CSysStringHelper::GetSingleton().PathToNative(m_movie.strPath);
        std::vector<unsigned char> vMovie;
        const CPackageForm* pForm = nullptr;
        if (CPluginStream::ReadMovieFile(m_movie.strPath, vMovie)) {
            bOpened = !vMovie.empty() && m_pInstance->OpenBytes(std::move(vMovie), strUrl);
        } else if ((pForm = PackageFormOfMovie(m_movie.strPath)) != nullptr) {
            // Unscrambled a chunk at a time from the package's mapping into the stream's buffer.
            bOpened = m_pInstance->OpenReader(
                static_cast<std::uint32_t>(pForm->m_swfLength),
                [pForm](std::size_t offset, unsigned char* target, std::size_t count) {
                    return pForm->UnpackSWFRange(offset, target, count);
                },
                strUrl);
        }
    }
    if (!bOpened) {
        MacTrace("form " + std::to_string(m_id) + " movie stream failed");
        CPluginHost::GetSingleton().RemoveInstance(m_pInstance.get());
        m_pInstance.reset();
        return false;
    }
    m_bStarted = true;
    MacTrace("form " + std::to_string(m_id) + " started");
    return true;
}

void CMacForm::Stop()
{
    if (m_pInstance) {
        CPluginHost::GetSingleton().RemoveInstance(m_pInstance.get());
        m_pInstance.reset();
    }
    m_bStarted = false;
}

void CMacForm::EndRun()
{
    // A form that fades out ends the run when it has faded.
    if (![static_cast<kiv_view*>(m_view) startFadeOut]) {
        EndApplication();
    }
}

void CMacForm::EndApplication()
{
    if (m_endApplication) {
        m_endApplication();
    }
}

void CMacForm::InvalidatePluginRect(int x, int y, int width, int height)
{
    [static_cast<NSView*>(m_view) setNeedsDisplayInRect:NSMakeRect(x, y, width, height)];
}

void CMacForm::FilesDropped(const std::vector<std::wstring>& vPaths)
{
    m_rules.OnFilesDropped(*this, vPaths);
}

void CMacForm::PushToLoader(const std::wstring& strCall)
{
    if (!m_bFlash9) {
        m_loader.Send(kiv::bridge::BuildSocketMessage(strCall));
    }
}
