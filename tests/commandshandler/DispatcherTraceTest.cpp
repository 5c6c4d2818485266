// Trace lines of calls: off by default and never carrying variable values.
#include "commandshandler/CommandTrace.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/DispatcherTestModule.h"
#include "commandshandler/RecordingForm.h"
#include "commandshandler/TraceSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kiv::dispatch::TraceCallLine;
using kiv::dispatch::TraceResultLine;

class CRecordingTraceSink : public CTraceSink
{
public:
    void Write(const std::wstring& strLine) override { m_vLines.push_back(strLine); }
    std::vector<std::wstring> m_vLines;
};

TEST(DispatcherTrace, LinesHaveTheirShape)
{
    EXPECT_EQ(TraceCallLine(L"kiv.Application.settitle", L"<{kest}>\"x\""),
              L"kiv.Application.settitle - <{kest}>\"x\"\n");
    EXPECT_EQ(TraceResultLine(L"kiv.Application.gettitle", L"&quot;x&quot;"),
              L"&quot;x&quot;\nsize = 13\n");
    EXPECT_EQ(TraceResultLine(L"kiv.hasEI", L""), L"\nsize = 0\n");
}

TEST(DispatcherTrace, VariableValuesAreHidden)
{
    for (const wchar_t* strFunction :
         {L"kiv.Application.getSecureVar", L"kiv.Application.getGlobalVar"}) {
        EXPECT_EQ(TraceResultLine(strFunction, L"&quot;s3cret&quot;"),
                  L"(hidden, 18 characters)\nsize = 18\n");
    }
    // Only the Application module's methods carry variables.
    EXPECT_EQ(TraceResultLine(L"kiv.Extensions.Vault.getSecureVar", L"v"), L"v\nsize = 1\n");
}

TEST(DispatcherTrace, CallsAreTracedOnlyWhileASinkIsOn)
{
    CCommandsHandler handler;
    CTestModule application(L"kiv.Application");
    application.AddCommand(MakeAnsweringCommand(L"getSecureVar", L"\"s3cret\""));
    handler.AddPluginLookup(L"kiv.Application", &application);
    CRecordingForm form(0);
    form.SetFlash9(true);
    handler.Add_Form(0, &form);

    CRecordingTraceSink sink;
    handler.OnExecuteCommand(L"kiv.Application.getSecureVar", L"0", L"<{kest}>\"key\"");
    handler.SetTraceSink(&sink);
    EXPECT_EQ(handler.OnExecuteCommand(L"kiv.Application.getSecureVar", L"0", L"<{kest}>\"key\""),
              L"&quot;s3cret&quot;");
    handler.SetTraceSink(nullptr);
    handler.OnExecuteCommand(L"kiv.Application.getSecureVar", L"0", L"");

    EXPECT_EQ(sink.m_vLines,
              (std::vector<std::wstring>{L"kiv.Application.getSecureVar - <{kest}>\"key\"\n",
                                         L"(hidden, 18 characters)\nsize = 18\n"}));
    for (const std::wstring& strLine : sink.m_vLines) {
        EXPECT_EQ(strLine.find(L"s3cret"), std::wstring::npos);
    }
}

} // namespace
