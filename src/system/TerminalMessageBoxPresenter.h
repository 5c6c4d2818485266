// Shows a box as text on a terminal: the caption, the message and the numbered buttons. Asks for
// a button only when the input is interactive; otherwise takes the default (first) button.
#pragma once

#include "system/MessageBoxPresenter.h"

#include <cstdio>

class CTerminalMessageBoxPresenter : public CMessageBoxPresenter
{
public:
    // Writes to stderr and asks on stdin when stdin is a terminal.
    CTerminalMessageBoxPresenter();
    // For hosts and tests that talk through other streams; `in` may be null (never asks).
    CTerminalMessageBoxPresenter(FILE* in, FILE* out, bool bInteractive);

    int Present(const std::wstring& message, const std::wstring& caption, unsigned flags,
                void* hwnd) override;

private:
    FILE* m_pIn;
    FILE* m_pOut;
    bool m_bInteractive;
};

// True when standard input is a terminal a person can answer on.
bool IsStdinInteractive();
