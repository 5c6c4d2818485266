// Printing for "printVar". The command prepares the job; a host with a printer draws it. The
// default prints nothing, so a headless run never waits on a dialog.
#pragma once

#include <string>
#include <vector>

class CCommandsHandlerForm;

struct SPrintJob
{
    std::wstring strDocumentName;
    // Drawn one per line at x = 2, y = k * line height (k from 1), on one page.
    std::vector<std::wstring> vLines;
    // Ask the user for the printer (owned by pOwnerForm's window) instead of taking the default.
    bool bShowDialog = false;
    CCommandsHandlerForm* pOwnerForm = nullptr;
};

class CPrintService
{
public:
    virtual ~CPrintService() = default;

    // False when nothing was printed (no printer, dialog cancelled, document refused).
    virtual bool Print(const SPrintJob& job);
};
