// A form without a window: every operation acts on an in-memory record, and every call the host
// would make into the movie is written to the output as "event ID <function-call string>".
#pragma once

#include "commandshandler/CommandsHandlerForm.h"
#include "headlessrunner/HeadlessFormRecord.h"

#include <functional>
#include <string>
#include <vector>

class CHeadlessForm : public CCommandsHandlerForm
{
public:
    // onMainClosed runs when the main form (id 0) closes: the run is over.
    CHeadlessForm(int id, const SHeadlessFormRecord& record, std::function<void()> onMainClosed);

    const SHeadlessFormRecord& GetRecord() const { return m_record; }
    std::wstring Describe() const;

    // ---- What a window system would report; each raises the events a real window's would.
    void OnResized(int width, int height);
    void OnMoved(int x, int y);
    void OnStateChanged(const std::wstring& strState);
    void OnFocus(bool bFocused);
    void OnFilesDropped(const std::vector<std::wstring>& vPaths);
    // The user closes the form: the main form's close goes through the quit request instead.
    void OnCloseBox();

    // ---- The per-form interface, in HeadlessForm.cpp, HeadlessFormMenus.cpp and
    // HeadlessFormTray_win.cpp.
#define KIV_FORM_SLOT KIV_FORM_SLOT_OVERRIDE
#include "commandshandler/FormSlots.def"

    // The application-wide context menu type, kept on each form as the Windows host keeps it.
    const std::wstring& GetContextMenuType() const
    {
        return m_record.strAppCtxMenuType;
    }
    const std::wstring& GetTrayMenuType() const
    {
        return m_record.strTrayMenuType;
    }
    // Mac: the function-call strings waiting for "collectEvents", oldest first; emptied here.
    std::vector<std::wstring> TakeQueuedCalls();

private:
    void Emit(const std::wstring& strFunctionCall) const;
    void RaiseGeometryEvent(const std::wstring& strState);

    int m_id;
    SHeadlessFormRecord m_record;
    std::function<void()> m_onMainClosed;
    std::vector<std::wstring> m_vQueuedCalls;
};
