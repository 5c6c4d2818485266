// The module base class, module updates and shutdown of extension libraries.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsPluginLibrary.h"
#include "commandshandler/DispatcherTestModule.h"
#include "commandshandler/RecordingForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(CommandsPlugin, FirstCommandOfANameStaysAndTheSecondIsDeleted)
{
    SCommandLog first, second;
    CTestModule module(L"kiv.Test");
    EXPECT_TRUE(module.AddCommand(MakeAnsweringCommand(L"run", L"1", &first)));
    EXPECT_FALSE(module.AddCommand(MakeAnsweringCommand(L"run", L"2", &second)));
    EXPECT_EQ(second.deletions, 1);
    ASSERT_NE(module.GetCommand(L"run"), nullptr);
    module.GetCommand(L"run")->OnExecute(nullptr, {});
    EXPECT_EQ(first.runs, 1);
}

TEST(CommandsPlugin, LookupIsExact)
{
    CTestModule module(L"kiv.Test");
    module.AddCommand(MakeAnsweringCommand(L"getTitle", L""));
    EXPECT_NE(module.GetCommand(L"getTitle"), nullptr);
    EXPECT_EQ(module.GetCommand(L"gettitle"), nullptr);
    EXPECT_EQ(module.GetCommand(L"getTitle "), nullptr);
    EXPECT_EQ(module.GetCommand(L""), nullptr);
    EXPECT_FALSE(module.AddCommand(nullptr));
}

TEST(CommandsPlugin, ReleaseDeletesEveryCommandOnce)
{
    SCommandLog log;
    {
        CTestModule module(L"kiv.Test");
        module.AddCommand(MakeAnsweringCommand(L"a", L"", &log));
        module.AddCommand(MakeAnsweringCommand(L"b", L"", &log));
        module.Release();
        EXPECT_EQ(log.deletions, 2);
        EXPECT_EQ(module.GetCommand(L"a"), nullptr);
        module.AddCommand(MakeAnsweringCommand(L"c", L"", &log));
    }
    // The destructor releases what was added after.
    EXPECT_EQ(log.deletions, 3);
}

TEST(CommandsPlugin, KeepsItsTexts)
{
    CTestModule module(L"kiv.Extensions.Mail");
    EXPECT_EQ(module.GetModuleName(), L"kiv.Extensions.Mail");
    EXPECT_EQ(module.GetAuthor(), L"tests");
    EXPECT_EQ(module.GetVersion(), L"1.0.0");
    module.SetVersion(L"2.0");
    EXPECT_EQ(module.GetVersion(), L"2.0");
}

TEST(CommandsPlugin, RaiseEventReachesTheFormThroughItsDispatcher)
{
    CCommandsHandler handler;
    CRecordingForm form(4, L"tool");
    handler.Add_Form(4, &form);
    CTestModule module(L"kiv.Test");

    EXPECT_FALSE(module.RaiseEvent(4, L"onAppTimer3", L"7", L","));
    module.AssocCommandsHandler(&handler);
    EXPECT_EQ(module.GetCommandsHandler(), &handler);
    EXPECT_FALSE(module.RaiseEvent(5, L"onAppTimer3", L"7", L","));
    EXPECT_TRUE(form.GetCallsWithoutId().empty());

    EXPECT_TRUE(module.RaiseEvent(4, L"onAppTimer3", L"7", L","));
    EXPECT_EQ(form.GetCalls(),
              (std::vector<SFormCall>{{L"TransmitEventVariable", {L"onAppTimer3", L"7"}}}));
}

TEST(ModuleUpdate, RunsEveryModuleInNameOrderSkippingEmptyEntries)
{
    CCommandsHandler handler;
    std::vector<std::wstring> vOrder;
    CTestModule timer(L"kiv.Application.Timer", &vOrder);
    CTestModule app(L"kiv.Application", &vOrder);
    CTestModule ext(L"kiv.Extensions.Mail", &vOrder);
    handler.AddPluginLookup(L"kiv.Application.Timer", &timer);
    handler.AddPluginLookup(L"kiv.Extensions.Mail", &ext);
    handler.AddPluginLookup(L"kiv.Application", &app);
    handler.AddPluginLookup(L"kiv.Broken", nullptr);

    handler.SendModuleUpdate();
    EXPECT_EQ(vOrder, (std::vector<std::wstring>{L"kiv.Application", L"kiv.Application.Timer",
                                                 L"kiv.Extensions.Mail"}));
}

// Records what shutdown does to a library.
class CFakeLibrary : public CCommandsPluginLibrary
{
public:
    CFakeLibrary(std::vector<CCommandsPlugin*> vPlugins, std::vector<std::wstring>& vEvents,
                 std::wstring strName)
        : m_vPlugins(std::move(vPlugins)), m_vEvents(vEvents), m_strName(std::move(strName))
    {}
    ~CFakeLibrary() override { m_vEvents.push_back(m_strName + L" deleted"); }

    int GetNumPlugins() override { return static_cast<int>(m_vPlugins.size()); }
    CCommandsPlugin* GetPluginInstance(int index) override
    {
        return index >= 0 && index < GetNumPlugins() ? m_vPlugins[static_cast<std::size_t>(index)]
                                                     : nullptr;
    }
    void Close() override { m_vEvents.push_back(m_strName + L" closed"); }

private:
    std::vector<CCommandsPlugin*> m_vPlugins;
    std::vector<std::wstring>& m_vEvents;
    std::wstring m_strName;
};

TEST(DispatcherRelease, ReleasesLibrariesInLoadOrderAndEmptiesTheTables)
{
    std::vector<std::wstring> vEvents;
    SCommandLog log;
    CTestModule mail(L"kiv.Extensions.Mail");
    mail.AddCommand(MakeAnsweringCommand(L"send", L"", &log));
    CTestModule shell(L"kiv.MacShell");
    shell.AddCommand(MakeAnsweringCommand(L"run", L"", &log));
    CRecordingForm form(0);

    CCommandsHandler handler;
    handler.AddPluginLibrary(
        std::make_unique<CFakeLibrary>(std::vector<CCommandsPlugin*>{&mail}, vEvents, L"first"));
    handler.AddPluginLibrary(std::make_unique<CFakeLibrary>(
        std::vector<CCommandsPlugin*>{&shell, nullptr}, vEvents, L"second"));
    handler.AddPluginLookup(L"kiv.Extensions.Mail", &mail);
    handler.AddPluginLookup(L"kiv.MacShell", &shell);
    handler.Add_Form(0, &form);

    handler.Release();
    EXPECT_EQ(vEvents, (std::vector<std::wstring>{L"first closed", L"first deleted",
                                                  L"second closed", L"second deleted"}));
    EXPECT_EQ(log.deletions, 2);
    EXPECT_TRUE(handler.GetPlugins().empty());
    EXPECT_TRUE(handler.GetForms().empty());
    handler.Release();
    EXPECT_EQ(vEvents.size(), 4u);
}

} // namespace
