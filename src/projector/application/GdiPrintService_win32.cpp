/*
 * Prints a job through GDI. ChoosePrinter gets a printer device context from the print dialog or
 * the default printer. Print then selects the stock fixed-pitch font and writes each line one font
 * height below the last on a single page. Finally it restores the previous font and deletes the
 * context.
 */
#include "projector/application/GdiPrintService.h"

#include "commandshandler/CommandsHandlerForm.h"

#include <windows.h>

#include <commdlg.h>

namespace {

// The dialog when asked for, else the default printer without a word; null when there is none
// or the user cancelled.
HDC ChoosePrinter(const SPrintJob& job)
{
    PRINTDLGW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = PD_RETURNDC;
    dialog.nCopies = 1;
    if (job.bShowDialog) {
        if (job.pOwnerForm != nullptr) {
            dialog.hwndOwner = static_cast<HWND>(job.pOwnerForm->GetHWND());
            dialog.hInstance = static_cast<HINSTANCE>(job.pOwnerForm->GetHInstance());
        }
    } else {
        dialog.Flags |= PD_RETURNDEFAULT;
    }
    const BOOL bChosen = PrintDlgW(&dialog);
    // Only the device context is used; the device-mode and device-names handles the dialog may
    // allocate are freed whether or not a printer was chosen.
    if (dialog.hDevMode != nullptr) {
        GlobalFree(dialog.hDevMode);
    }
    if (dialog.hDevNames != nullptr) {
        GlobalFree(dialog.hDevNames);
    }
    return bChosen ? dialog.hDC : nullptr;
}

} // namespace

bool CGdiPrintService::Print(const SPrintJob& job)
{
    HDC dc = ChoosePrinter(job);
    if (dc == nullptr) {
        return false;
    }
    HGDIOBJ font = GetStockObject(ANSI_FIXED_FONT);
    SetMapMode(dc, MM_TEXT);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    // Lines are spaced by the font's full height, so the first line already sits one height below
    // the origin.
    const int lineHeight = metrics.tmHeight;

    DOCINFOW document = {};
    document.cbSize = sizeof document;
    document.lpszDocName = job.strDocumentName.c_str();
    bool bPrinted = false;
    if (StartDocW(dc, &document) > 0) {
        StartPage(dc);
        // In MM_TEXT these are device pixels, so line k lands at (82, 100 + k * height); with
        // height 12 the second line is at y 124.
        SetViewportOrgEx(dc, 80, 100, nullptr);
        SelectObject(dc, font);
        int y = 0;
        for (const std::wstring& strLine : job.vLines) {
            y += lineHeight;
            TextOutW(dc, 2, y, strLine.c_str(), static_cast<int>(strLine.size()));
        }
        EndPage(dc);
        // Success rests on EndDoc alone, so an empty vLines still prints a blank page and answers
        // true.
        bPrinted = EndDoc(dc) > 0;
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bPrinted;
}
