// A form without a window: every operation acts on an in-memory record, and every call the host
// would make into the movie is written to the output as "event ID <function-call string>".
#pragma once

#include "headlessrunner/HeadlessFormRecord.h"
#include "hostkit/KitForm.h"
#include "hostkit/WindowRules.h"

#include <functional>
#include <string>
#include <vector>

class CHeadlessForm : public CKitForm
{
public:
    // The rules hear of every happening, as a window system would report them; onMainClosed runs
    // when the main form (id 0) closes: the run is over.
    CHeadlessForm(int id, const SHeadlessFormRecord& record, CWindowRules& rules,
                  std::function<void()> onMainClosed);

    const SHeadlessFormRecord& GetRecord() const { return m_record; }
    FormFields Describe() const;

    // ---- What a window system would do and report. The record changes first, then the kit's
    // rules raise the events.
    void OnResized(int width, int height);
    void OnMoved(int x, int y);
    void OnStateChanged(const std::wstring& strState);
    void OnFocus(bool bFocused);
    // Dropped files reach the movie only while the form accepts drops.
    void OnFilesDropped(const std::vector<std::wstring>& vPaths);
    void StopPlayback() override { m_record.bStopped = true; }
    // Headless, the main form's end is its close.
    void EndRun() override { close(); }

    // ---- The per-form interface, in HeadlessForm.cpp, HeadlessFormMenus.cpp and
    // HeadlessFormWindowsSlots.cpp.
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

private:
    void Emit(const std::wstring& strFunctionCall) const;
    SWindowSize Size() const;
    void Place(int x, int y, int width, int height, bool bResize);

    int m_id;
    SHeadlessFormRecord m_record;
    CWindowRules& m_rules;
    std::function<void()> m_onMainClosed;
};
