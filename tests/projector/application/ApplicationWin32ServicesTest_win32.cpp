// The Win32 printing service without a dialog: whatever printers the system has, a job returns
// and never waits for the user.
#include "projector/application/GdiPrintService.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

bool HasDefaultPrinter()
{
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    return size > 0;
}

TEST(GdiPrintService, WithoutADefaultPrinterNothingIsPrinted)
{
    if (HasDefaultPrinter()) {
        GTEST_SKIP() << "a default printer is installed";
    }
    SPrintJob job;
    job.strDocumentName = L"Report";
    job.vLines = {L"one", L"", L"three"};
    EXPECT_FALSE(CGdiPrintService().Print(job));
    EXPECT_FALSE(CGdiPrintService().Print(SPrintJob()));
}

} // namespace
