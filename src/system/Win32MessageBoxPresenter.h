// The system message box of the Windows flavour. ABORTIGNORE has no system button set of its own;
// it is shown as an OK/Cancel box whose buttons are relabelled while the box is being activated.
#pragma once

#include "system/MessageBoxPresenter.h"

class CWin32MessageBoxPresenter : public CMessageBoxPresenter
{
public:
    int Present(const std::wstring& message, const std::wstring& caption, unsigned flags,
                void* hwnd) override;
};

// MB_* style for KIV_MSGBOX_* flags.
unsigned Win32MessageBoxStyle(unsigned flags);
// KIV_MSGBOX_RESULT_* for the ID* the system box returned.
int TranslateWin32MessageBoxResult(int id, unsigned flags);
