// The application-level operations the "kiv.Application" commands ask of the host. The defaults
// work on the projector and the form interface; a host overrides what needs its windowing system
// (window order, tray, full-screen styles).
#pragma once

#include <string>

class CCommandsHandlerForm;
class CProjector;

class CApplicationHostOperations
{
public:
    // The projector is not owned and must outlive the operations.
    explicit CApplicationHostOperations(CProjector& projector);
    virtual ~CApplicationHostOperations() = default;

    CProjector& GetProjector() const { return m_projector; }

    // Stores the application title and puts it on the main form.
    virtual void SetTitle(const std::wstring& strTitle);
    // Closes the main form, which ends the application.
    virtual void End();
    // Stores the exit code, then closes the main form.
    virtual void EndWithCode(int code);
    // Keeps the main form above other windows, without moving or activating it.
    virtual void BringToFront();
    // Lets the main form go behind other windows again.
    virtual void SendToBack();
    // Minimises the form with that id (to the tray when so set), then raises the application's
    // minimise events on the main form.
    virtual void Minimize(int formId);
    // Whether minimising the main form hides it to the tray.
    virtual void SetMinimiseToTray(bool bToTray);
    bool IsMinimiseToTray() const { return m_bMinimiseToTray; }
    // Restores every form in creation order, then raises the application's restore events.
    virtual void RestoreAll();
    // Shakes the main form count times.
    virtual void Shake(const std::wstring& strCount);
    // Full-screen mode of the main form; false when there is no main form to switch.
    virtual bool EnterFullScreen();
    virtual bool LeaveFullScreen();
    // Creates a form at run time; false when the projector refuses it.
    virtual bool CreateForm(const std::wstring& strName, const std::wstring& strSwfPath,
                            const std::wstring& strStyle, int x, int y, int width, int height);
    // Names of the registered forms with ids 0 to the next form id, in id order, joined with "|".
    virtual std::wstring FormNames();
    // "true" or "false" for the main form's window state; empty without a main form.
    virtual std::wstring IsMinimized();
    // Blocks the calling thread.
    virtual void Pause(int milliseconds);
    // The process's executable path (a 260-character buffer on Windows); empty when unknown.
    virtual std::wstring GetProcessFilePath();
    // The path of the module that holds the projector (a 1024-character buffer on Windows).
    virtual std::wstring GetModuleFilePath();

protected:
    // Tray mode of Minimize: hides the main form to the tray.
    virtual void MinimiseMainFormToTray(CCommandsHandlerForm& mainForm);

private:
    CProjector& m_projector;
    bool m_bMinimiseToTray = false;
};
