// The reference generator's view of the runtime: every command the modules really register is in
// the tables it writes from, every table entry reaches its page, and the hand-written examples
// call only what the tables list.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsPluginLoaderFolder.h"
#include "commandshandler/DescriptionCatalogue.h"
#include "commandshandler/EventTable.h"
#include "commandsplugin/CommandsPlugin.h"
#include "extensions/ExtensionFolder.h"
#include "hostkit/KitHost.h"
#include "projector/CommandsPluginApplicationKiosk.h"
#include "projector/CommandsPluginApplicationScreensaver.h"
#include "projector/Projector.h"
#include "projector/application/CommandsPluginApplication.h"
#include "refgen/Markdown.h"
#include "refgen/Reference.h"
#include "system/SysStringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;
using kiv::refgen::Utf8;

const SModuleTable* FindModule(const std::wstring& name)
{
    for (const SModuleTable* pModule : kiv::refgen::Modules()) {
        if (name == pModule->name) {
            return pModule;
        }
    }
    return nullptr;
}

std::set<std::wstring> Documented(const SModuleTable& module, EFlavour flavour)
{
    std::set<std::wstring> names;
    for (std::size_t i = 0; i < module.commandCount; ++i) {
        if (Includes(module.commands[i].flavours, flavour)) {
            names.insert(module.commands[i].name);
        }
    }
    return names;
}

// The module as registered against what the reference says of it in that flavour.
void ExpectDocumented(CCommandsPlugin& module, EFlavour flavour)
{
    const std::string label =
        Utf8(module.GetModuleName()) + " (" + (flavour == EFlavour::Mac ? "Mac" : "Windows") + ")";
    const SModuleTable* pTable = FindModule(module.GetModuleName());
    ASSERT_NE(pTable, nullptr) << label << " is a module the reference does not cover";
    const std::set<std::wstring> documented = Documented(*pTable, flavour);
    const std::vector<std::wstring> registered = module.GetMethodNames();
    ASSERT_FALSE(registered.empty()) << label;
    for (const std::wstring& name : registered) {
        EXPECT_EQ(documented.count(name), 1u)
            << label << " registers " << Utf8(name) << ", which the reference does not list";
    }
    for (const std::wstring& name : documented) {
        EXPECT_NE(std::find(registered.begin(), registered.end(), name), registered.end())
            << label << ": the reference lists " << Utf8(name) << ", which is not registered";
    }
}

// Binds without a library and locks nothing.
class CUnlockedKioskKit : public CKioskKit
{
public:
    bool Bind() override { return true; }
    void Unbind() override {}
    void DisableKey(void*, int, int, int) override {}
    void DisableItem(int, int) override {}
    void InstallGina(int) override {}
    void UninstallGina(int) override {}
    bool IsGinaInstalled() override { return false; }
    std::wstring GetFolder() const override { return {}; }
};

class CBareKitHost : public CKitHost
{
public:
    CCommandsHandlerForm* CreateFormWindow(int, CPackageForm&, const SPreparedMovie&) override
    {
        return nullptr;
    }
    bool GetLoaderMovie(std::vector<unsigned char>&) override { return false; }
};

// The built-in modules as a host hands them to the projector at start-up, the Library module
// being the projector's own.
TEST(ReferenceCatalogue, EveryCommandOfEveryBuiltInModuleIsDocumented)
{
    CBareKitHost host;
    CCommandsHandler handler;
    CProjector projector(&host, kBuildFlavour, handler);
    std::set<std::wstring> seen;
    for (const EBuiltInModule which :
         {EBuiltInModule::Application, EBuiltInModule::Kiosk, EBuiltInModule::Library,
          EBuiltInModule::Screensaver, EBuiltInModule::Timer}) {
        CCommandsPlugin* pModule = host.GetBuiltInModule(which);
        if (pModule == nullptr && which == EBuiltInModule::Library) {
            pModule = &projector.GetLibraryModule();
        }
        if (pModule == nullptr) {
            continue;
        }
        ASSERT_TRUE(pModule->Initialise());
        ExpectDocumented(*pModule, kBuildFlavour);
        seen.insert(pModule->GetModuleName());
    }
    // The Windows host's own modules, whatever this build's flavour.
    CUnlockedKioskKit kit;
    CCommandsPluginApplicationKiosk kiosk(kit);
    CCommandsPlugin* const windowsModules[] = {
        &kiosk, &CCommandsPluginApplicationScreensaver::GetSingleton()};
    for (CCommandsPlugin* pModule : windowsModules) {
        ASSERT_TRUE(pModule->Initialise());
        ExpectDocumented(*pModule, EFlavour::Windows);
        seen.insert(pModule->GetModuleName());
        pModule->Release();
    }
    for (const SModuleTable* pTable : kiv::refgen::Modules()) {
        if (!pTable->bExtension) {
            EXPECT_EQ(seen.count(pTable->name), 1u) << Utf8(pTable->name) << " was not registered";
        }
    }
}

TEST(ReferenceCatalogue, BothApplicationTablesAreDocumented)
{
    CBareKitHost host;
    CCommandsHandler handler;
    CProjector projector(&host, kBuildFlavour, handler);
    for (const EFlavour flavour : {EFlavour::Windows, EFlavour::Mac}) {
        CCommandsPluginApplication module(projector, flavour);
        ASSERT_TRUE(module.Initialise());
        ExpectDocumented(module, flavour);
    }
}

// The extension bundles of this tree, loaded the way the Mac runtime loads them.
TEST(ReferenceCatalogue, EveryCommandOfEveryExtensionIsDocumented)
{
    CScratchFolder resources;
    const fs::path bundle = resources.Path() / "extensions" / "shellmodule.bundle";
    fs::create_directories(bundle);
    fs::copy_file(fs::path(KIV_SHELLMODULE_BUNDLE) / "shellmodule", bundle / "shellmodule");
    CCommandsHandler handler;
    CCommandsPluginLoaderFolder(handler).LoadStartupExtensions(resources.Wide());
    const auto modules = handler.GetPlugins();
    ASSERT_FALSE(modules.empty());
    std::set<std::wstring> seen;
    for (const auto& entry : modules) {
        ExpectDocumented(*entry.second, EFlavour::Mac);
        seen.insert(entry.first);
    }
    for (const SModuleTable* pTable : kiv::refgen::Modules()) {
        if (pTable->bExtension) {
            EXPECT_EQ(seen.count(pTable->name), 1u) << Utf8(pTable->name) << " was not loaded";
        }
    }
    handler.Release();
}

const kiv::refgen::SPage& Page(const std::vector<kiv::refgen::SPage>& pages,
                               const std::string& name)
{
    static const kiv::refgen::SPage none;
    for (const kiv::refgen::SPage& page : pages) {
        if (page.fileName == name) {
            return page;
        }
    }
    ADD_FAILURE() << "no page " << name;
    return none;
}

TEST(ReferencePages, EveryTableEntryReachesItsPage)
{
    const std::vector<kiv::refgen::SPage> pages = kiv::refgen::BuildReference();
    for (const SModuleTable* pModule : kiv::refgen::Modules()) {
        const std::string& text = Page(pages, kiv::refgen::ModuleFileName(*pModule)).text;
        for (std::size_t i = 0; i < pModule->commandCount; ++i) {
            const SCommandEntry& command = pModule->commands[i];
            EXPECT_NE(text.find("\n### " + Utf8(command.name) + "\n"), std::string::npos)
                << Utf8(command.name);
            EXPECT_NE(text.find(command.summary), std::string::npos) << Utf8(command.name);
        }
        EXPECT_NE(
            Page(pages, "index.md").text.find("(" + kiv::refgen::ModuleFileName(*pModule) + ")"),
            std::string::npos);
    }
    const std::string& events = Page(pages, "events.md").text;
    for (const kiv::events::SEventEntry& event : kiv::events::kEvents) {
        EXPECT_NE(events.find("\n### " + Utf8(event.name)), std::string::npos) << Utf8(event.name);
    }
    const std::string& description = Page(pages, "description.md").text;
    for (const EFlavour flavour : {EFlavour::Windows, EFlavour::Mac}) {
        for (const auto& entry : kiv::description::GetCatalogue(flavour)) {
            EXPECT_NE(description.find(kiv::refgen::Code(entry.strPath)), std::string::npos)
                << Utf8(entry.strPath);
            for (const auto& property : entry.vProperties) {
                EXPECT_NE(description.find(kiv::refgen::Code(property.strName)), std::string::npos)
                    << Utf8(entry.strPath) << "." << Utf8(property.strName);
            }
        }
    }
}

// ---- The hand-written examples
// ---------------------------------------------------------------------

struct SExampleCall
{
    std::string page;
    std::wstring function;
    std::size_t argumentCount;
};

std::vector<std::string> ExampleLines(const std::string& page)
{
    std::ifstream in(fs::path(KIV_REFERENCE_DIR) / page);
    EXPECT_TRUE(in.good()) << page;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// "call FORMID FUNCTION ARG..." lines of the headless runner's protocol, words as it splits them.
std::vector<SExampleCall> ExampleCalls()
{
    std::vector<SExampleCall> calls;
    const std::regex call(R"(^\s*(?:> )?call \d+ (kiv\.[A-Za-z.]+)((?: (?:"[^"]*"|\S+))*)\s*$)");
    const std::regex word(R"("[^"]*"|\S+)");
    for (const kiv::refgen::SExamplePage& page : kiv::refgen::ExamplePages()) {
        for (const std::string& line : ExampleLines(page.fileName)) {
            std::smatch match;
            if (std::regex_match(line, match, call)) {
                const std::string arguments = match[2];
                const auto count = static_cast<std::size_t>(
                    std::distance(std::sregex_iterator(arguments.begin(), arguments.end(), word),
                                  std::sregex_iterator()));
                calls.push_back(
                    {page.fileName, CSysStringHelper::GetSingleton().FromUTF8(match[1]), count});
            }
        }
    }
    return calls;
}

TEST(ReferenceExamples, CallOnlyDocumentedCommandsWithTheirArguments)
{
    const std::vector<SExampleCall> calls = ExampleCalls();
    EXPECT_GE(calls.size(), 3u) << "the examples show their calls as `call` lines";
    for (const SExampleCall& call : calls) {
        const std::size_t dot = call.function.rfind(L'.');
        const SModuleTable* pModule = FindModule(call.function.substr(0, dot));
        ASSERT_NE(pModule, nullptr) << call.page << ": " << Utf8(call.function);
        const std::wstring name = call.function.substr(dot + 1);
        const SCommandEntry* pCommand = nullptr;
        for (std::size_t i = 0; i < pModule->commandCount; ++i) {
            if (name == pModule->commands[i].name &&
                (pCommand == nullptr ||
                 call.argumentCount <= ArgumentCount(pModule->commands[i]))) {
                pCommand = &pModule->commands[i];
            }
        }
        ASSERT_NE(pCommand, nullptr) << call.page << ": " << Utf8(call.function);
        EXPECT_GE(call.argumentCount, RequiredArgumentCount(*pCommand))
            << call.page << ": " << Utf8(call.function);
        EXPECT_LE(call.argumentCount, ArgumentCount(*pCommand))
            << call.page << ": " << Utf8(call.function);
    }
}

// The handler names in the examples (onAppTimer1) are direct calls of the event table.
TEST(ReferenceExamples, NameOnlyDocumentedEvents)
{
    const std::regex handler(R"(\bon(App|Form|Menu|ContextMenu|TrayMenu|Splash|Left|Right|Top|)"
                             R"(Bottom|Drag)[A-Za-z_]*\d*)");
    std::set<std::string> known;
    for (const kiv::events::SEventEntry& event : kiv::events::kEvents) {
        known.insert(Utf8(event.directFunction));
    }
    std::size_t count = 0;
    for (const kiv::refgen::SExamplePage& page : kiv::refgen::ExamplePages()) {
        for (const std::string& line : ExampleLines(page.fileName)) {
            for (auto it = std::sregex_iterator(line.begin(), line.end(), handler);
                 it != std::sregex_iterator(); ++it) {
                std::string name = it->str();
                while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
                    name.pop_back();
                }
                const bool bKnown =
                    known.count(name) == 1 ||
                    std::any_of(known.begin(), known.end(), [&name](const std::string& prefix) {
                        return prefix.back() == '_' && name.rfind(prefix, 0) == 0;
                    });
                EXPECT_TRUE(bKnown) << page.fileName << ": " << it->str();
                ++count;
            }
        }
    }
    EXPECT_GE(count, 2u);
}

} // namespace
