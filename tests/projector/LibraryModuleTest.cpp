#include "ProjectorTestSupport.h"

#include "commandsplugin/Command.h"
#include "projector/LibraryNames.h"
#include "system/Platform.h"

namespace kiv::projector::test {
namespace {

namespace fs = std::filesystem;

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class LibraryModuleTest : public ProjectorTest
{
protected:
    void SetUp() override
    {
        ProjectorTest::SetUp();
        package::PackageSource source;
        source.forms = {Form("main", 9)};
        source.files = {{"readme.txt", {1, Text("hello library")}},
                        {"zero.txt", {1, Bytes{'a', 'b', 0, 'c', 'd'}}},
                        {"utf8.txt",
                         {1, Text("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                  "e \xE2\x9C\x93 "
                                  "\xF0\x9D\x84\x9E")}},
                        {"broken.txt",
                         {1, Text("a\xFF"
                                  "b\xC3")}},
                        {"sub/inner.txt", {1, Text("inner")}},
                        {"../../escape.txt", {1, Text("out")}},
                        {"/absolute.txt", {1, Text("abs")}},
                        {"..\\back.txt", {1, Text("back")}}};
        m_projector = MakeProjector(kBuildFlavour);
        ASSERT_TRUE(Start(*m_projector, source));
        fs::create_directories(m_dir / "out" / "a" / "b");
    }
    void TearDown() override
    {
        m_projector.reset();
        ProjectorTest::TearDown();
    }
    std::wstring Run(const std::wstring& strMethod, const std::vector<std::wstring>& vParams)
    {
        CCommand* pCommand = m_projector->GetLibraryModule().GetCommand(strMethod);
        EXPECT_NE(pCommand, nullptr);
        return pCommand != nullptr ? pCommand->OnExecute(nullptr, vParams) : L"?";
    }
    std::wstring Out(const std::string& name) const { return (m_dir / "out" / name).wstring(); }

    std::unique_ptr<CProjector> m_projector;
};

TEST_F(LibraryModuleTest, ModuleHasItsFiveCommands)
{
    const CCommandsPluginApplicationLibrary& module = m_projector->GetLibraryModule();
    EXPECT_EQ(module.GetModuleName(), L"kiv.Application.Library");
    EXPECT_EQ(module.GetVersion(), L"1.0.0");
    for (const wchar_t* name : {L"extractAllToDir", L"extractAllToExecPath", L"extractToExecPath",
                                L"extractToFile", L"extractToVar"}) {
        EXPECT_NE(module.GetCommand(name), nullptr);
    }
}

TEST_F(LibraryModuleTest, ExtractToFileWritesThePackagedBytesAndReplaces)
{
    WriteAll(m_dir / "out" / "copy.txt", Text("an older and longer content"));
    EXPECT_EQ(Run(L"extractToFile", {L"readme.txt", Out("copy.txt")}), L"");
    EXPECT_EQ(ReadAll(m_dir / "out" / "copy.txt"), Text("hello library"));
    EXPECT_EQ(Run(L"extractToFile", {L"readme.txt", Out("copy.txt"), L"extra"}), L"");
    EXPECT_EQ(ReadAll(m_dir / "out" / "copy.txt"), Text("hello library"));
}

TEST_F(LibraryModuleTest, ExtractToFileWithoutEnoughOrWithWrongArgumentsWritesNothing)
{
    EXPECT_EQ(Run(L"extractToFile", {L"readme.txt"}), L"");
    EXPECT_EQ(Run(L"extractToFile", {L"unknown.txt", Out("unknown.txt")}), L"");
    EXPECT_EQ(Run(L"extractToFile", {L"", Out("empty.txt")}), L"");
    EXPECT_EQ(Run(L"extractToFile", {L"readme.txt", Out("missing/folder.txt")}), L"");
    EXPECT_TRUE(ListTree(m_dir / "out") == (std::vector<std::string>{"a", "a/b"}));
}

TEST_F(LibraryModuleTest, ExtractToVarQuotesTheTextUpToTheFirstZero)
{
    EXPECT_EQ(Run(L"extractToVar", {L"readme.txt"}), L"\"hello library\"");
    EXPECT_EQ(Run(L"extractToVar", {L"zero.txt"}), L"\"ab\"");
    EXPECT_EQ(Run(L"extractToVar", {L"unknown"}), L"\"\"");
    // UTF-8 whatever the locale, on both flavours; the byte order mark is not text.
    EXPECT_EQ(Run(L"extractToVar", {L"utf8.txt"}), L"\"Gr\u00FC\u00DFe \u2713 \U0001D11E\"");
    // A byte that does not decode costs one replacement character, not the whole text.
    EXPECT_EQ(Run(L"extractToVar", {L"broken.txt"}), L"\"a\uFFFDb\uFFFD\"");
    EXPECT_EQ(Run(L"extractToVar", {}), L"");
}

TEST_F(LibraryModuleTest, ExtractAllToDirWithOrWithoutSeparatorKeepsInsideTheFolder)
{
    fs::create_directories(m_dir / "out" / "a" / "b" / "sub");
    const std::wstring strFolder = (m_dir / "out" / "a" / "b").wstring();
    EXPECT_EQ(Run(L"extractAllToDir", {strFolder}), L"");
    const std::vector<std::string> expected = {"broken.txt",    "readme.txt", "sub",
                                               "sub/inner.txt", "utf8.txt",   "zero.txt"};
    EXPECT_EQ(ListTree(m_dir / "out" / "a" / "b"), expected);
    fs::remove_all(m_dir / "out" / "a" / "b");
    fs::create_directories(m_dir / "out" / "a" / "b" / "sub");
    EXPECT_EQ(Run(L"extractAllToDir", {strFolder + kPathSeparator}), L"");
    EXPECT_EQ(ListTree(m_dir / "out" / "a" / "b"), expected);
    // Hostile names came nowhere near the folders above it.
    EXPECT_FALSE(fs::exists(m_dir / "escape.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "out" / "escape.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "out" / "a" / "back.txt"));
    EXPECT_EQ(Run(L"extractAllToDir", {}), L"");
}

TEST_F(LibraryModuleTest, ExecPathIsTheWorkingFolderOutsideABundle)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir / "out");
    EXPECT_EQ(Run(L"extractToExecPath", {L"readme.txt", L"here.txt"}), L"");
    EXPECT_EQ(Run(L"extractToExecPath", {L"readme.txt"}), L"");
    fs::create_directories(m_dir / "out" / "sub");
    EXPECT_EQ(Run(L"extractAllToExecPath", {L"ignored"}), L"");
    fs::current_path(previous);
    EXPECT_EQ(ReadAll(m_dir / "out" / "here.txt"), Text("hello library"));
    EXPECT_EQ(ReadAll(m_dir / "out" / "sub" / "inner.txt"), Text("inner"));
    EXPECT_EQ(ReadAll(m_dir / "out" / "zero.txt"), (Bytes{'a', 'b', 0, 'c', 'd'}));
    EXPECT_FALSE(fs::exists(m_dir / "escape.txt"));
}

struct SNameCase
{
    const wchar_t* name;
    bool bContained;
};

class LibraryNameTest : public ::testing::TestWithParam<SNameCase>
{
};

TEST_P(LibraryNameTest, NamesThatLeaveTheFolderAreRefused)
{
    EXPECT_EQ(IsContainedLibraryName(GetParam().name), GetParam().bContained);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryNameTest,
    ::testing::Values(SNameCase{L"a.txt", true}, SNameCase{L"sub/a.txt", true},
                      SNameCase{L"sub\\a.txt", true}, SNameCase{L"..a.txt", true},
                      SNameCase{L"a..", true}, SNameCase{L"", false}, SNameCase{L"..", false},
                      SNameCase{L"../a", false}, SNameCase{L"sub/../../a", false},
                      SNameCase{L"sub\\..\\a", false}, SNameCase{L"/etc/passwd", false},
                      SNameCase{L"\\\\server\\share", false}, SNameCase{L"C:\\x", false},
                      SNameCase{L"sub/..", false}));

} // namespace
} // namespace kiv::projector::test
