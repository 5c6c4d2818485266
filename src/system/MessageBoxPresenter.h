// How CSystem::ShowMessageBox puts a box in front of the user. Hosts and tests replace the
// presenter through CSystem::SetMessageBoxPresenter.
#pragma once

#include <string>

class CMessageBoxPresenter
{
public:
    virtual ~CMessageBoxPresenter() = default;
    // Shows the box and returns the KIV_MSGBOX_RESULT_* code of the button chosen.
    virtual int Present(const std::wstring& message, const std::wstring& caption, unsigned flags,
                        void* hwnd) = 0;
};

// The presenter used when none is set: the system message box on Windows, the terminal elsewhere.
CMessageBoxPresenter& GetDefaultMessageBoxPresenter();
