// The form list, the dispatcher's answers to the two start-up calls, and the host constants taken
// from the platform layer.
#include "FixedHostConstants.h"
#include "RecordingForm.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/ModuleDescription.h"
#include "commandshandler/ModuleDescriptionBuilder.h"
#include "commandshandler/SystemHostConstants.h"
#include "commandshandler/SystemVersionFile.h"
#include "system/DirEnumerator.h"
#include "system/SysFile.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <gtest/gtest.h>

namespace {

// Two forms are registered out of id order, and the tool form is transparent. The builder is
// installed as the handler's description source, so the dispatcher's start-up calls reach it.
class DescriptionFormListTest : public ::testing::Test
{
protected:
    DescriptionFormListTest() : m_main(0, L"main"), m_tool(1, L"tool")
    {
        // A transparent form is tagged "transparent" in the list, where other forms get
        // "standard".
        m_tool.SetTransparent(true);
        // Id 1 is added before id 0. Lists that still come out main-first therefore show that the
        // order follows the ids, not the registration.
        m_handler.Add_Form(1, &m_tool);
        m_handler.Add_Form(0, &m_main);
        m_handler.SetModuleDescriptionSource(&m_builder);
    }

    CRecordingForm m_main;
    CRecordingForm m_tool;
    CCommandsHandler m_handler;
    // These members are built in declaration order. m_builder must come after m_handler and m_host
    // because its initialiser uses both.
    CFixedHostConstants m_host = CFixedHostConstants::Windows();
    CModuleDescriptionBuilder m_builder{m_handler, m_host, EFlavour::Windows};
};

TEST_F(DescriptionFormListTest, MarksTheCallingFormInIdOrder)
{
    // In each expected list a form's properties are separated by "<{!z!}>" and the form is closed
    // by "<{!z!!}>". The calling form gets one extra property, thisForm.
    const struct
    {
        int callingFormId;
        const wchar_t* formList;
    } cases[] = {
        {1, L"main<{!z!}>standard<{!z!!}>tool<{!z!}>transparent<{!z!}>thisForm<{!z!!}>"},
        {0, L"main<{!z!}>standard<{!z!}>thisForm<{!z!!}>tool<{!z!}>transparent<{!z!!}>"},
        // An unregistered caller is nobody's form.
        {7, L"main<{!z!}>standard<{!z!!}>tool<{!z!}>transparent<{!z!!}>"},
        {-1, L"main<{!z!}>standard<{!z!!}>tool<{!z!}>transparent<{!z!!}>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.formList, m_builder.InitForms(c.callingFormId)) << c.callingFormId;
    }
}

TEST_F(DescriptionFormListTest, NoFormsGiveAnEmptyList)
{
    // A handler with no forms, and a list holding only a null form, both give an empty text.
    CCommandsHandler handler;
    CModuleDescriptionBuilder builder(handler, m_host);
    EXPECT_EQ(L"", builder.InitForms(0));
    EXPECT_EQ(L"", kiv::description::BuildFormList({nullptr}, 0));
}

TEST_F(DescriptionFormListTest, NamesAreCopiedAsTheyAre)
{
    // The name already holds the property marker and is written unchanged. Because id 2 is also
    // the calling id, thisForm is added.
    CRecordingForm odd(2, L"a<{!z!}>b");
    EXPECT_EQ(L"a<{!z!}>b<{!z!}>standard<{!z!}>thisForm<{!z!!}>",
              kiv::description::BuildFormList({&odd}, 2));
}

TEST_F(DescriptionFormListTest, DispatcherAnswersTheStartUpCallsWithEncodedTexts)
{
    // The answers pass the result encoding: markers XML-escaped, backslashes doubled for a movie
    // older than Flash 9 (which halves them again).
    EXPECT_EQ(L"main&lt;{!z!}&gt;standard&lt;{!z!!}&gt;tool&lt;{!z!}&gt;transparent&lt;{!z!}&gt;"
              L"thisForm&lt;{!z!!}&gt;",
              m_handler.OnExecuteCommand(L"kiv.initforms", L"000001", L""));

    // Form 0 (main) is not Flash 9, so every backslash of the program folder comes back doubled.
    // The literal "\\\\" is two backslash characters.
    const std::wstring description = m_handler.OnExecuteCommand(L"kiv.initialise", L"000000", L"");
    // rfind(x, 0) returns 0 only when the text starts with x.
    EXPECT_EQ(0u, description.rfind(L"Extensions&lt;{!!z!!}&gt;&lt;{!z!!}&gt;GlobalVariables", 0));
    EXPECT_NE(std::wstring::npos,
              description.find(L"path&lt;{z}&gt;string&lt;{z}&gt;ppsv&lt;{z}&gt;"
                               L"C:\\\\Kiosk\\\\Demo\\\\&lt;{!z!}&gt;"));

    // Once the calling form is Flash 9, the same folder comes back with single backslashes.
    m_main.SetFlash9(true);
    EXPECT_NE(std::wstring::npos, m_handler.OnExecuteCommand(L"kiv.initialise", L"000000", L"")
                                      .find(L"ppsv&lt;{z}&gt;C:\\Kiosk\\Demo\\&lt;{!z!}&gt;"));
}

TEST(SystemHostConstantsTest, ScreenSizeDefaultsUntilTheHostSetsIt)
{
    CSystemHostConstants host;
    // These are the values reported before any call to SetScreenSize.
    EXPECT_EQ(1024, host.GetScreenWidth());
    EXPECT_EQ(768, host.GetScreenHeight());
    host.SetScreenSize(1920, 1080);
    EXPECT_EQ(1920, host.GetScreenWidth());
    EXPECT_EQ(1080, host.GetScreenHeight());
}

TEST(SystemHostConstantsTest, FoldersComeFromThePlatformLayer)
{
    const CSystemHostConstants host;
    EXPECT_EQ(CSystem::GetSingleton().GetProgramPath(), host.GetProgramPath());
    EXPECT_EQ(CDirEnumerator::GetSingleton().GetResourcePath(), host.GetResourceFolder());
    const std::wstring temp = host.GetTempFolder();
    ASSERT_FALSE(temp.empty());
    // On Windows the temp folder keeps the trailing backslash of GetTempPath. On other platforms
    // it is that path without its final slash.
    if (kWindowsFlavour) {
        EXPECT_EQ(CSystem::GetSingleton().GetTempPath(), temp);
        EXPECT_EQ(L'\\', temp.back());
        EXPECT_FALSE(host.GetFolder(EHostFolder::Windows).empty());
    } else {
        // The description adds the slash itself.
        EXPECT_EQ(CSystem::GetSingleton().GetTempPath(), temp + L"/");
        EXPECT_FALSE(host.GetBundlePath().empty());
    }
}

class SystemVersionFileTest : public ::testing::Test
{
protected:
    // Each call writes a new numbered file in the temp folder and keeps its path for the
    // destructor to delete.
    std::wstring Write(const std::string& content)
    {
        m_strPath = CSystem::GetSingleton().GetTempPath() + L"kiv-version-" +
                    CSysStringHelper::GetSingleton().FromInt(m_counter++) + L".plist";
        // WriteFromRamToDisk takes the size as an int, hence the cast.
        EXPECT_TRUE(CSysFile::WriteFromRamToDisk(m_strPath, content.data(),
                                                 static_cast<int>(content.size())));
        return m_strPath;
    }
    ~SystemVersionFileTest() override
    {
        if (!m_strPath.empty()) {
            CSystem::GetSingleton().DeleteFile(m_strPath);
        }
    }

    std::wstring m_strPath;
    int m_counter = 0;
};

TEST_F(SystemVersionFileTest, ReadsTheLineAfterTheKey)
{
    // The value is the text inside the string tags on the line after the ProductUserVisibleVersion
    // key.
    EXPECT_EQ(L"10.6.8", ReadSystemVersionFile(Write("<dict>\n"
                                                     "\t<key>ProductName</key>\n"
                                                     "\t<string>Mac OS X</string>\n"
                                                     "\t<key>ProductUserVisibleVersion</key>\n"
                                                     "\t<string>10.6.8</string>\n"
                                                     "</dict>\n")));
}

TEST_F(SystemVersionFileTest, MissingKeyOrFileGivesEmptyText)
{
    EXPECT_EQ(L"", ReadSystemVersionFile(Write("<dict>\n\t<key>ProductName</key>\n</dict>\n")));
    // The key is present but is the last line, so there is no following line to read a value from.
    EXPECT_EQ(L"", ReadSystemVersionFile(Write("\t<key>ProductUserVisibleVersion</key>\n")));
    EXPECT_EQ(L"", ReadSystemVersionFile(L"/no/such/folder/SystemVersion.plist"));
}

} // namespace
