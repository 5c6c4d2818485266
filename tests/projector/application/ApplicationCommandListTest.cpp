// The command table (ApplicationCommands.def) against what the commands do: with arguments of
// the types it names every command answers in the kind it names, and with fewer than its required
// arguments a command asks nothing of forms, host or services.
#include "ApplicationFixture.h"

#include "commandshandler/FunctionCallString.h"
#include "commandshandler/MovieValue.h"
#include "commandsplugin/CommandTable.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::application::test {
namespace {

using kiv::bridge::MovieValue;
using kiv::commands::EArgumentType;
using kiv::commands::EResultKind;
using kiv::commands::SCommandEntry;

// A value that fits each argument type, so every command runs with plausible input; a type outside
// the switch gets the empty string.
std::wstring Sample(EArgumentType type)
{
    switch (type) {
    case EArgumentType::Text:
        return L"sample";
    case EArgumentType::Integer:
        return L"7";
    case EArgumentType::Flag:
        return L"true";
    case EArgumentType::Path:
        return L"sample.swf";
    }
    return L"";
}

// The first count arguments of the command, each a sample of its declared type; count must not
// exceed the command's argument list.
std::vector<std::wstring> Samples(const SCommandEntry& command, std::size_t count)
{
    std::vector<std::wstring> vArgs;
    for (std::size_t i = 0; i < count; ++i) {
        vArgs.push_back(Sample(command.arguments[i].type));
    }
    return vArgs;
}

// A failure label such as "Mac exit". The name is narrowed one code unit per char, which leaves
// ASCII names unchanged.
std::string Label(const SCommandEntry& command, EFlavour flavour)
{
    const std::wstring name = command.name;
    return std::string(flavour == EFlavour::Mac ? "Mac " : "Windows ") +
           std::string(name.begin(), name.end());
}

class ApplicationCommandList : public ApplicationTest,
                               public ::testing::WithParamInterface<EFlavour>
{
protected:
    // Clears the host log, the print jobs and both forms' calls, so each command is judged alone.
    // Recorded message boxes are kept, so one box fails every later check.
    void Forget()
    {
        m_vLog.clear();
        m_print.m_vJobs.clear();
        FormWithId(0).ClearCalls();
        FormWithId(1).ClearCalls();
    }
    bool NothingAsked()
    {
        return m_vLog.empty() && m_print.m_vJobs.empty() &&
               FormWithId(0).GetCallsWithoutId().empty() &&
               FormWithId(1).GetCallsWithoutId().empty() && m_boxes.GetRecorded().empty();
    }
};

TEST_P(ApplicationCommandList, AnswersInTheKindTheTableNames)
{
    const EFlavour flavour = GetParam();
    MakeModule(flavour);
    // Gives the environment a value under the Text sample, so a lookup of that name finds
    // something rather than nothing.
    m_environment->m_mValues[L"sample"] = L"C:\\value";
    const kiv::commands::SModuleTable& table = CCommandsPluginApplication::CommandTable();
    for (std::size_t i = 0; i < table.commandCount; ++i) {
        const SCommandEntry& command = table.commands[i];
        if (!Includes(command.flavours, flavour)) {
            continue;
        }
        // A call waits in form 1's queue, so a CallList command has exactly this one to return.
        const std::wstring queued = L"onAppTimer1!}}v{}!0";
        m_queues.QueueOf(1).Append(queued);
        const std::wstring answer =
            Run(command.name, 1, Samples(command, kiv::commands::ArgumentCount(command)));
        const MovieValue value = kiv::bridge::ReceiveResult(answer);
        switch (command.result) {
        case EResultKind::Nothing:
            EXPECT_EQ(answer, L"") << Label(command, flavour);
            break;
        case EResultKind::String:
            EXPECT_EQ(value.kind, MovieValue::Kind::String) << Label(command, flavour);
            break;
        case EResultKind::Number:
            EXPECT_EQ(value.kind, MovieValue::Kind::Number) << Label(command, flavour);
            break;
        case EResultKind::Boolean:
            EXPECT_EQ(value.kind, MovieValue::Kind::Boolean) << Label(command, flavour);
            break;
        case EResultKind::StringArray:
            ASSERT_EQ(value.kind, MovieValue::Kind::Array) << Label(command, flavour);
            for (const MovieValue& element : value.elements) {
                EXPECT_EQ(element.kind, MovieValue::Kind::String) << Label(command, flavour);
            }
            break;
        case EResultKind::BareText:
            EXPECT_FALSE(answer.empty()) << Label(command, flavour);
            // rfind from position 0 matches only at the start, so bare text must not open with the
            // encoded quote that marks a string.
            EXPECT_NE(answer.rfind(L"&quot;", 0), 0u) << Label(command, flavour);
            break;
        case EResultKind::CallList:
            EXPECT_EQ(answer, kiv::bridge::JoinQueuedCalls({queued})) << Label(command, flavour);
            break;
        }
        // Empties the queue so the next command again sees only its own queued call; otherwise
        // queued calls would pile up and the CallList comparison would fail.
        m_queues.QueueOf(1).TakeAll();
    }
}

TEST_P(ApplicationCommandList, AskNothingWithoutTheirRequiredArguments)
{
    const EFlavour flavour = GetParam();
    MakeModule(flavour);
    const kiv::commands::SModuleTable& table = CCommandsPluginApplication::CommandTable();
    for (std::size_t i = 0; i < table.commandCount; ++i) {
        const SCommandEntry& command = table.commands[i];
        const std::size_t required = kiv::commands::RequiredArgumentCount(command);
        // Commands with nothing required are skipped; for them required - 1 would wrap round as an
        // unsigned count.
        if (!Includes(command.flavours, flavour) || required == 0) {
            continue;
        }
        Forget();
        // One argument short: a command needing two gets one sample, and must leave logs, jobs,
        // form calls and boxes untouched.
        Run(command.name, 1, Samples(command, required - 1));
        EXPECT_TRUE(NothingAsked()) << Label(command, flavour);
    }
}

// Both flavours run every test, with the cases named Windows and Mac.
INSTANTIATE_TEST_SUITE_P(BothFlavours, ApplicationCommandList,
                         ::testing::Values(EFlavour::Windows, EFlavour::Mac),
                         [](const ::testing::TestParamInfo<EFlavour>& param) {
                             return std::string(param.param == EFlavour::Mac ? "Mac" : "Windows");
                         });

} // namespace
} // namespace kiv::application::test
