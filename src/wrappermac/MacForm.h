// A form on a GNUstep window: its kiv_view hosts one plug-in instance, which is started on the
// view's first redraw and fed the movie, the window record and the events.
#pragma once

#include "hostkit/KitForm.h"
#include "hostkit/WindowRules.h"
#include "projector/MoviePreparation.h"
#include "wrappermac/LoaderSocket.h"
#include "wrappermac/PluginHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPackageForm;

struct SMacFormSettings
{
    bool bKeepAspect = false;
    bool bScale = false;
    bool bTransparent = false;
    unsigned colour = 0xFFFFFF; // 0x00BBGGRR as the package stores it
    bool bEscapeCloses = false;
    bool bVisible = true;
    int startState = 0; // EStartState
    // Opacity and fades count only for the alpha and transparent kinds.
    bool bTranslucent = false;
    int alpha = 255;
    int fadeDelay = 0; // milliseconds per step of 1/255
    bool bFadeIn = false;
    bool bFadeOut = false;
    int leftMouse = 0; // EMouseMode
    int rightMouse = 0;
};

class CMacForm : public CKitForm, public CPluginView
{
public:
    // window and view are the form's NSWindow and kiv_view; the form keeps them alive.
    CMacForm(int id, void* window, void* view, SMacFormSettings settings, SPreparedMovie movie,
             CWindowRules& rules, std::function<void()> endApplication);
    ~CMacForm() override;

    void* GetWindow() const { return m_window; }
    CPluginInstance* GetInstance() { return m_pInstance.get(); }
    CWindowRules& Rules() { return m_rules; }
    const SMacFormSettings& Settings() const { return m_settings; }
    // The run ends now, without asking anyone again.
    void EndApplication();

    // The view's first redraw: NPP_New, the movie stream. False leaves it for the next redraw.
    bool Start();
    bool IsStarted() const { return m_bStarted; }
    // NPP_Destroy; a later Start creates the instance again.
    void Stop();
    void StopPlayback() override { Stop(); }
    void EndRun() override;

    void InvalidatePluginRect(int x, int y, int width, int height) override;
    // Pushes a function-call string to the Flash 8 loader when one is connected.
    void PushToLoader(const std::wstring& strCall);
    CLoaderSocket& Loader() { return m_loader; }
    // Files dropped on the view, in drop order.
    void FilesDropped(const std::vector<std::wstring>& vPaths);

#define KIV_FORM_SLOT KIV_FORM_SLOT_OVERRIDE
#include "commandshandler/FormSlots.def"

private:
    int m_id;
    void* m_window;
    void* m_view;
    SMacFormSettings m_settings;
    SPreparedMovie m_movie;
    CWindowRules& m_rules;
    std::function<void()> m_endApplication;
    std::unique_ptr<CPluginInstance> m_pInstance;
    CLoaderSocket m_loader;
    bool m_bStarted = false;
    bool m_bClosed = false;
};

// The package form whose movie a form plays when its file does not exist: the digits of the
// file name count the package forms from 1. Null when there is no such form or it has no movie.
const CPackageForm* PackageFormOfMovie(const std::wstring& strPath);
