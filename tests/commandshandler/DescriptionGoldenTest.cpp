// The complete module description of each platform, byte for byte against texts written from the
// catalogue tables.
#include "DescriptionFixtures.h"
#include "FixedHostConstants.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/ModuleDescription.h"
#include "commandshandler/ModuleDescriptionBuilder.h"
#include "commandsplugin/CommandsPlugin.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every description is expected to start with this entry. Modules named kiv.Extensions.X add their
// entries directly after it.
constexpr wchar_t kExtensionsEntry[] = L"Extensions<{!!z!!}><{!z!!}>";

// A plugin with no commands whose Initialise succeeds. For the description only its name matters.
class CEmptyModule : public CCommandsPlugin
{
public:
    explicit CEmptyModule(const std::wstring& strName)
        : CCommandsPlugin(L"test", L"1.0.0", strName, true)
    {}
    bool Initialise() override { return true; }
};

struct SGoldenCase
{
    const char* label;
    EFlavour flavour;
    const char* fixture;
    // A factory that returns the fixed host constants for that platform.
    CFixedHostConstants (*host)();
};

const SGoldenCase kGoldenCases[] = {
    {"Windows", EFlavour::Windows, "windows.txt", &CFixedHostConstants::Windows},
    {"Mac", EFlavour::Mac, "mac.txt", &CFixedHostConstants::Mac},
};

// Equal texts, or a failure naming the first entry that differs.
void ExpectSameDescription(const std::wstring& expected, const std::wstring& actual)
{
    // LoadDescriptionFixture returns an empty text for an unreadable file. Asserting here stops
    // the test before every entry is reported as different.
    ASSERT_FALSE(expected.empty()) << "fixture missing";
    const std::vector<std::wstring> expectedEntries = SplitDescriptionEntries(expected);
    const std::vector<std::wstring> actualEntries = SplitDescriptionEntries(actual);
    // Comparison runs only up to the shorter list and stops at the first differing entry,
    // reporting its index. The two checks after the loop catch differences in entry count.
    for (std::size_t i = 0; i < expectedEntries.size() && i < actualEntries.size(); ++i) {
        ASSERT_EQ(expectedEntries[i], actualEntries[i]) << "entry " << i;
    }
    EXPECT_EQ(expectedEntries.size(), actualEntries.size());
    EXPECT_EQ(expected, actual);
}

class DescriptionGoldenTest : public ::testing::TestWithParam<SGoldenCase>
{
};

TEST_P(DescriptionGoldenTest, WithoutExtensionsMatchesTheCatalogue)
{
    const SGoldenCase& golden = GetParam();
    const CFixedHostConstants host = golden.host();
    ExpectSameDescription(LoadDescriptionFixture(golden.fixture),
                          kiv::description::BuildModuleDescription({}, host, golden.flavour));
}

TEST_P(DescriptionGoldenTest, ExtensionModulesFollowTheFirstEntryInNameOrder)
{
    const SGoldenCase& golden = GetParam();
    const CFixedHostConstants host = golden.host();
    CCommandsHandler handler;
    // Registered out of order; the dispatcher keeps them by name. "kiv.Extensions" itself and a
    // module outside it announce nothing.
    std::vector<std::unique_ptr<CEmptyModule>> modules;
    // The registration order is not the name order. Only kiv.Extensions.Alpha and
    // kiv.Extensions.Mail produce entries, Alpha before Mail.
    for (const wchar_t* name :
         {L"kiv.Extensions.Mail", L"kiv.Application", L"kiv.Extensions", L"kiv.Extensions.Alpha"}) {
        modules.push_back(std::make_unique<CEmptyModule>(name));
        handler.AddPluginLookup(name, modules.back().get());
    }
    CModuleDescriptionBuilder builder(handler, host, golden.flavour);

    const std::wstring catalogue = LoadDescriptionFixture(golden.fixture);
    // This guards the substr below: the cut is only correct if the catalogue really opens with the
    // Extensions entry.
    ASSERT_EQ(0u, catalogue.rfind(kExtensionsEntry, 0));
    // extensions.txt replaces the catalogue's opening Extensions entry, so it must hold that entry
    // followed by the module entries.
    const std::wstring expected = LoadDescriptionFixture("extensions.txt") +
                                  catalogue.substr(std::wstring(kExtensionsEntry).size());
    ExpectSameDescription(expected, builder.InitialiseStr());
}

// The label turns each instance's name into Flavours/DescriptionGoldenTest.<test>/Windows or /Mac.
INSTANTIATE_TEST_SUITE_P(Flavours, DescriptionGoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<SGoldenCase>& testInfo) {
                             return std::string(testInfo.param.label);
                         });

TEST(DescriptionTest, FirstCatalogueEntryFollowsTheExtensionsEntry)
{
    const CFixedHostConstants host;
    // The first catalogue entry differs by flavour: Application on Mac, GlobalVariables on
    // Windows.
    EXPECT_EQ(0u, kiv::description::BuildModuleDescription({}, host, EFlavour::Mac)
                      .rfind(std::wstring(kExtensionsEntry) + L"Application<{!!z!!}>", 0));
    EXPECT_EQ(0u, kiv::description::BuildModuleDescription({}, host, EFlavour::Windows)
                      .rfind(std::wstring(kExtensionsEntry) + L"GlobalVariables<{!!z!!}>", 0));
}

TEST(DescriptionTest, ExtensionEntriesFollowTheNameRuleLiterally)
{
    // A module counts only if it starts with "kiv.Extensions" in exactly that case and is longer.
    // Its entry is "Extensions." followed by the name from index 15 on. For kiv.ExtensionsXFoo,
    // index 14 ('X') is skipped and "Foo" gives Extensions.Foo.
    const struct
    {
        const wchar_t* module;
        const wchar_t* entries; // what follows the Extensions entry before the catalogue
    } cases[] = {
        {L"kiv.Extensions.Foo", L"Extensions.Foo<{!!z!!}><{!z!!}>"},
        {L"kiv.Extensions.Net.Ftp", L"Extensions.Net.Ftp<{!!z!!}><{!z!!}>"},
        {L"kiv.Extensions", L""},
        {L"kiv.extensions.Foo", L""},
        {L"kiv.Application", L""},
        // Longer than "kiv.Extensions" with its first 14 characters: the name starts at the 16th.
        {L"kiv.ExtensionsXFoo", L"Extensions.Foo<{!!z!!}><{!z!!}>"},
    };
    const CFixedHostConstants host;
    for (const auto& c : cases) {
        const std::wstring text =
            kiv::description::BuildModuleDescription({c.module}, host, EFlavour::Mac);
        const std::wstring expected =
            std::wstring(kExtensionsEntry) + c.entries + L"Application<{!!z!!}>";
        EXPECT_EQ(0u, text.rfind(expected, 0)) << c.module;
    }
}

TEST(DescriptionTest, ProgramFolderHalvesDoubledBackslashesAndEndsWithOne)
{
    // The folder is everything up to and including the last backslash, with doubled backslashes
    // halved. "C:\Apps\\Demo\demo.exe" gives "C:\Apps\Demo\". With no backslash, the folder is a
    // lone backslash and the file name is the whole text.
    const struct
    {
        const wchar_t* program;
        const wchar_t* folder;
        const wchar_t* fileName;
    } cases[] = {
        {L"C:\\Apps\\demo.exe", L"C:\\Apps\\", L"demo.exe"},
        {L"C:\\Apps\\\\Demo\\demo.exe", L"C:\\Apps\\Demo\\", L"demo.exe"},
        {L"C:\\demo.exe", L"C:\\", L"demo.exe"},
        // A network path loses one of its leading backslashes, as every doubled pair does.
        {L"\\\\server\\share\\demo.exe", L"\\server\\share\\", L"demo.exe"},
        {L"demo.exe", L"\\", L"demo.exe"},
        {L"", L"\\", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.folder, kiv::description::ProgramFolderValue(c.program));
        EXPECT_EQ(c.fileName, kiv::description::ProgramFileNameValue(c.program));
    }
}

TEST(DescriptionTest, UnresolvedFolderIsJustTheSeparator)
{
    CFixedHostConstants host = CFixedHostConstants::Mac();
    // With no folders resolved, each folder value is just the flavour's separator: "/" for Mac and
    // "\" for Windows.
    host.mFolders.clear();
    const std::wstring text = kiv::description::BuildModuleDescription({}, host, EFlavour::Mac);
    EXPECT_NE(std::wstring::npos, text.find(L"fonts<{z}>string<{z}>ppsv<{z}>/<{!z!}>"));
    EXPECT_NE(std::wstring::npos,
              kiv::description::BuildModuleDescription({}, host, EFlavour::Windows)
                  .find(L"fonts<{z}>string<{z}>ppsv<{z}>\\<{!z!}>"));
}

} // namespace
