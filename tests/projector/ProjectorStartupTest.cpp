/*
 * Parameterised tests start a CProjector in both Mac and Windows flavours against a recording test
 * host. They then inspect the files left under the host's temp folder, the windows the host was
 * asked to open, the plugins registered with the commands handler and the reported startup
 * problem. Each test builds a package source in memory and passes it to Start, which writes it
 * where that flavour reads packages and runs its startup calls. Failure cases also check that the
 * temp folder is empty once the projector is released or destroyed. Further suites fix the start
 * order of built-in modules by flavour and project type, the extension folders tried, and how the
 * password answer decides the start.
 */
#include "ProjectorTestSupport.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "package/PackageForm.h"
#include "system/Platform.h"
#include "system/RecordingMessageBoxPresenter.h"
#include "system/System.h"

#include <algorithm>

namespace kiv::projector::test {
namespace {

namespace fs = std::filesystem;

std::string Name(EFlavour flavour)
{
    // Used only to name instantiated tests, so any flavour other than Mac is printed as Windows.
    return flavour == EFlavour::Mac ? "Mac" : "Windows";
}

package::PackageSource ThreeForms()
{
    package::PackageSource source;
    source.title = "Three";
    // Form 0 (Flash 9) writes no files, form 1 (Flash 8) is written unchanged, and form 2 (Flash
    // 6) is written with its version raised to 8.
    source.forms = {Form("nine", 9), Form("eight", 8), Form("six", 6)};
    return source;
}

class StartupTest : public ProjectorTest, public ::testing::WithParamInterface<EFlavour>
{
protected:
    bool IsMac() const { return GetParam() == EFlavour::Mac; }
    // The folder the run's files went into: one private folder below the host's temp folder.
    fs::path RunFolder() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_temp)) {
            found.push_back(entry.path());
        }
        // Exactly one entry is expected; an empty path is returned when there is none, so later
        // reads find nothing instead of indexing an empty vector.
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found[0];
    }
    std::string MovieName(int n) const
    {
        // On Windows, n = 2 gives "~swd2.dat"; on Mac the same call gives "2.dat".
        return (IsMac() ? "" : "~swd") + std::to_string(n) + ".dat";
    }
    std::string LoaderName(int n) const
    {
        return (IsMac() ? "" : "~swd") + std::to_string(n) + ".swf";
    }
};

// Beside the movies, the lock file that tells a later run this one is alive (POSIX only).
const std::vector<std::string>& RunLock()
{
#ifdef _WIN32
    // Empty on Windows, so appending RunLock to an expected listing adds nothing there.
    static const std::vector<std::string> vLock;
#else
    static const std::vector<std::string> vLock = {"owner.lock"};
#endif
    return vLock;
}

TEST_P(StartupTest, FormsGetTheirFilesByPosition)
{
    const package::PackageSource source = ThreeForms();
    auto projector = MakeProjector(GetParam());
    ASSERT_TRUE(Start(*projector, source));

    const fs::path run = RunFolder();
    // Files are numbered one above the form's position: "eight" at index 1 gets 2 and "six" at
    // index 2 gets 3, while form 0 writes nothing.
    std::vector<std::string> vExpected = {MovieName(2), LoaderName(2), MovieName(3), LoaderName(3)};
    vExpected.insert(vExpected.end(), RunLock().begin(), RunLock().end());
    std::sort(vExpected.begin(), vExpected.end());
    EXPECT_EQ(ListTree(run), vExpected);
    // The written Flash 8 movie is the packaged one; the Flash 6 one only gains version 8.
    EXPECT_EQ(ReadAll(run / MovieName(2)), source.forms[1].swf);
    // Byte 3 of a SWF header is its version, so the expected file is the packaged Flash 6 movie
    // with only that byte set to 8.
    Bytes raised = source.forms[2].swf;
    raised[3] = 8;
    EXPECT_EQ(ReadAll(run / MovieName(3)), raised);

    const Bytes loader2 = ReadAll(run / LoaderName(2));
    const Bytes loader3 = ReadAll(run / LoaderName(3));
    // Each loader's form-id placeholder is replaced by the form's position as six digits: 000001
    // for form 1 and 000002 for form 2.
    EXPECT_TRUE(Contains(loader2, "000001"));
    EXPECT_TRUE(Contains(loader3, "000002"));
    EXPECT_FALSE(Contains(loader2, kFormIdPlaceholder));
    // Only the Mac flavour fills in the port text, which ends in 50001 for form 1 and 50002 for
    // form 2; Windows leaves the port placeholder in place.
    EXPECT_EQ(Contains(loader2, "12345!formmport!50001"), IsMac());
    EXPECT_EQ(Contains(loader3, "12345!formmport!50002"), IsMac());
    EXPECT_EQ(Contains(loader2, kPortPlaceholder), !IsMac());

    ASSERT_EQ(m_host->m_vWindows.size(), 3u);
    EXPECT_FALSE(m_host->m_vWindows[0].movie.bFlash8);
    EXPECT_TRUE(m_host->m_vWindows[1].movie.bFlash8);
    // A Flash 8 form's window is given the loader file, not the movie file.
    EXPECT_EQ(fs::path(m_host->m_vWindows[1].movie.strPath), run / LoaderName(2));
    EXPECT_EQ(fs::path(m_host->m_vWindows[2].movie.strPath), run / LoaderName(3));
    EXPECT_FALSE(projector->IsFormFlash8(0));
    EXPECT_TRUE(projector->IsFormFlash8(1));
    EXPECT_TRUE(projector->IsFormFlash8(2));
    // The main form is the handler's form 0, and forms can also be found by name: "six" is form 2.
    EXPECT_EQ(projector->GetMainForm(), m_handler->FindForm(0));
    EXPECT_EQ(m_handler->FindForm(L"six"), m_handler->FindForm(2));
    EXPECT_TRUE(m_handler->IsInitialised());
}

TEST_P(StartupTest, FlashTenMovieNeverTouchesTheDisk)
{
    package::PackageSource source;
    source.forms = {Form("ten", 10)};
    auto projector = MakeProjector(GetParam());
    ASSERT_TRUE(Start(*projector, source));

    // Only the lock file is present, so a Flash 10 movie writes neither a movie nor a loader.
    EXPECT_EQ(ListTree(RunFolder()), RunLock());
    ASSERT_EQ(m_host->m_vWindows.size(), 1u);
    const SPreparedMovie& movie = m_host->m_vWindows[0].movie;
    EXPECT_FALSE(movie.bFlash8);
    if (IsMac()) {
        // Named in Resources, where no such file exists: the stream layer serves it from memory.
        EXPECT_EQ(fs::path(movie.strPath), m_dir / "Resources" / "1.swf");
        EXPECT_FALSE(fs::exists(movie.strPath));
    } else {
        // On Windows the movie bytes go to the window directly in vMovie.
        EXPECT_EQ(movie.vMovie, source.forms[0].swf);
    }
}

TEST_P(StartupTest, ReleaseLeavesNothingBehind)
{
    auto projector = MakeProjector(GetParam());
    ASSERT_TRUE(Start(*projector, ThreeForms()));
    // After Release the temp folder is empty, the main form is null and the handler no longer
    // knows form 0. The second Release must be harmless on an already released projector.
    projector->Release();
    EXPECT_TRUE(ListTree(m_temp).empty());
    EXPECT_EQ(projector->GetMainForm(), nullptr);
    EXPECT_EQ(m_handler->FindForm(0), nullptr);
    projector->Release();
}

TEST_P(StartupTest, FailedWindowLeavesNothingAfterRelease)
{
    // The host refuses to open the window with id 2, which fails the start; destroying the
    // projector must still remove the run folder.
    m_host->m_failWindowId = 2;
    auto projector = MakeProjector(GetParam());
    EXPECT_FALSE(Start(*projector, ThreeForms()));
    EXPECT_FALSE(m_handler->IsInitialised());
    projector.reset();
    EXPECT_TRUE(ListTree(m_temp).empty());
}

TEST_P(StartupTest, MovieThatCannotBeUnpackedFailsCleanly)
{
    package::PackageSource source;
    source.forms = {Form("main", 9), Form("empty", 8)};
    // An empty movie for form 1 makes unpacking fail part way through startup; destruction must
    // undo whatever was already written.
    source.forms[1].swf.clear();
    auto projector = MakeProjector(GetParam());
    EXPECT_FALSE(Start(*projector, source));
    projector.reset();
    EXPECT_TRUE(ListTree(m_temp).empty());
}

TEST_P(StartupTest, UnwritableTempFolderFailsTheStart)
{
    // The temp folder lies two levels below a folder that does not exist, and the start must fail
    // without creating it.
    m_host->m_strTempFolder = (m_dir / "missing" / "deeper").wstring() + kPathSeparator;
    auto projector = MakeProjector(GetParam());
    EXPECT_FALSE(Start(*projector, ThreeForms()));
    projector.reset();
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_P(StartupTest, PackageWithoutFormsIsRefused)
{
    package::PackageSource source;
    source.title = "empty";
    auto projector = MakeProjector(GetParam());
    EXPECT_FALSE(Start(*projector, source));
    // A package with no forms is refused before any window is opened.
    EXPECT_TRUE(m_host->m_vWindows.empty());
}

// The Mac reads its package from the resource folder: each way that fails says which it was.
TEST_F(ProjectorTest, MacPackageFailuresSayWhy)
{
    const fs::path package = m_dir / "Resources" / "kiv.dat";
    // Named as the projector joins it, with a slash on both kinds of system.
    const std::wstring strPackage = (m_dir / "Resources").wstring() + L"/kiv.dat";
    auto projector = MakeProjector(EFlavour::Mac);
    fs::create_directories(m_dir / "Resources");
    // With no package file present yet, the problem names the missing path.
    EXPECT_FALSE(projector->Initialise((m_dir / "Resources").wstring()));
    EXPECT_EQ(projector->GetStartupProblem(), L"no " + strPackage);

    const std::wstring strResources = WriteMacPackage(ThreeForms());
    // Halving the written package leaves a truncated file that must be reported as damaged.
    fs::resize_file(package, fs::file_size(package) / 2);
    projector = MakeProjector(EFlavour::Mac);
    EXPECT_FALSE(projector->Initialise(strResources));
    EXPECT_EQ(projector->GetStartupProblem(), strPackage + L" is damaged or not a package");

    package::PackageSource empty;
    empty.title = "empty";
    projector = MakeProjector(EFlavour::Mac);
    // A well-formed package with no forms gets its own message.
    EXPECT_FALSE(projector->Initialise(WriteMacPackage(empty)));
    EXPECT_EQ(projector->GetStartupProblem(), strPackage + L" holds no forms");
}

TEST_P(StartupTest, MissingPlayerFailsBeforeAnythingIsWritten)
{
    // The player is checked before anything is unpacked, so a failed load leaves no files and no
    // windows.
    m_host->m_bPlayerLoads = false;
    auto projector = MakeProjector(GetParam());
    EXPECT_FALSE(Start(*projector, ThreeForms()));
    EXPECT_TRUE(ListTree(m_temp).empty());
    EXPECT_TRUE(m_host->m_vWindows.empty());
}

TEST_P(StartupTest, LibraryModuleIsRegistered)
{
    auto projector = MakeProjector(GetParam());
    ASSERT_TRUE(Start(*projector, ThreeForms()));
    bool bFound = false;
    // The projector registers its own Library module object under this name; a plugin of the same
    // name pointing elsewhere would not count.
    for (const auto& entry : m_handler->GetPlugins()) {
        bFound = bFound || (entry.first == L"kiv.Application.Library" &&
                            entry.second == &projector->GetLibraryModule());
    }
    EXPECT_TRUE(bFound);
}

TEST_P(StartupTest, PackageMadeForTheOtherWidthIsRefusedWithItsReason)
{
    const unsigned own = static_cast<unsigned>(kWideCharSize);
    // kWideCharSize is 2 or 4, so other is always the width this build does not use.
    const unsigned other = own == 2 ? 4 : 2;
    const std::wstring strRefused =
        own == 4 ? L"the package's enciphered variables were made for the Windows flavour "
                   L"(UTF-16) and this runtime is the Mac flavour (UTF-32): rebuild the package "
                   L"with \"target\": \"mac\""
                 : L"the package's enciphered variables were made for the Mac flavour (UTF-32) "
                   L"and this runtime is the Windows flavour (UTF-16): rebuild the package with "
                   L"\"target\": \"windows\"";
    struct Case
    {
        std::vector<package::VariableSource> vVariables;
        // Width stamped into the package by Start, standing for the build that made it.
        unsigned wideCharSize;
        // Whether the start is expected to succeed, and so whether the startup problem stays
        // empty.
        bool bStarts;
    };
    const Case cases[] = {
        {{{"key", "s3cr3t", 1}}, other, false},
        {{{"key", "s3cr3t", 1}}, own, true},
        // No evidence: nothing enciphered, text enciphered on load, one character either way.
        {{}, other, true},
        {{{"plain", "as is", 0}}, other, true},
        {{{"k", "x", 1}}, other, true},
    };
    for (const Case& c : cases) {
        package::PackageSource source = ThreeForms();
        source.secureVars = c.vVariables;
        auto projector = MakeProjector(GetParam());
        // The streamed text tells the failing case apart in test output.
        EXPECT_EQ(Start(*projector, source, c.wideCharSize), c.bStarts)
            << c.vVariables.size() << " variable(s) at width " << c.wideCharSize;
        EXPECT_EQ(projector->GetStartupProblem(), c.bStarts ? L"" : strRefused);
        if (!c.bStarts) {
            EXPECT_TRUE(m_host->m_vWindows.empty());
        }
        // Release and clearing the host's window list let each case start from nothing, since the
        // host and handler are shared by all cases.
        projector->Release();
        m_host->m_vWindows.clear();
    }
}

// Instances are named Mac and Windows through Name.
INSTANTIATE_TEST_SUITE_P(Flavours, StartupTest, ::testing::Values(EFlavour::Mac, EFlavour::Windows),
                         [](const auto& testInfo) { return Name(testInfo.param); });

// ---- Flavour-specific steps ----------------------------------------------------------------

struct SModuleOrderCase
{
    EFlavour flavour;
    // Raw project-type value passed into the package; the cases include 7, which adds no module.
    int projectType;
    std::vector<std::wstring> vExpected;
};

class ModuleOrderTest : public ProjectorTest, public ::testing::WithParamInterface<SModuleOrderCase>
{
};

TEST_P(ModuleOrderTest, BuiltInModulesStartInTheirOrder)
{
    // A host's own Library module stands in for the projector's, so its place is seen too.
    m_host->m_mModules[EBuiltInModule::Library] =
        std::make_unique<CRecordingModule>(L"kiv.Application.Library", m_host->m_vModuleLog);
    package::PackageSource source = ThreeForms();
    source.projectType = GetParam().projectType;
    auto projector = MakeProjector(GetParam().flavour);
    ASSERT_TRUE(Start(*projector, source));
    EXPECT_EQ(m_host->m_vModuleLog, GetParam().vExpected);
    // Each started module must also be registered with the handler under its name.
    for (const std::wstring& strName : GetParam().vExpected) {
        bool bRegistered = false;
        for (const auto& entry : m_handler->GetPlugins()) {
            bRegistered = bRegistered || entry.first == strName;
        }
        EXPECT_TRUE(bRegistered) << std::string(strName.begin(), strName.end());
    }
}

// Windows type 1 adds Screensaver before Timer; type 2 adds Kiosk before Library. Types 0 and 7 on
// Windows, and type 1 on Mac, start only Application, Library and Timer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleOrderTest,
    ::testing::Values(SModuleOrderCase{EFlavour::Mac,
                                       1,
                                       {L"kiv.Application", L"kiv.Application.Library",
                                        L"kiv.Application.Timer"}},
                      SModuleOrderCase{EFlavour::Windows,
                                       0,
                                       {L"kiv.Application", L"kiv.Application.Library",
                                        L"kiv.Application.Timer"}},
                      SModuleOrderCase{EFlavour::Windows,
                                       1,
                                       {L"kiv.Application", L"kiv.Application.Library",
                                        L"kiv.Application.Screensaver", L"kiv.Application.Timer"}},
                      SModuleOrderCase{EFlavour::Windows,
                                       2,
                                       {L"kiv.Application", L"kiv.Application.Kiosk",
                                        L"kiv.Application.Library", L"kiv.Application.Timer"}},
                      SModuleOrderCase{EFlavour::Windows,
                                       7,
                                       {L"kiv.Application", L"kiv.Application.Library",
                                        L"kiv.Application.Timer"}}));

TEST_F(ProjectorTest, RefusedModuleFailsTheStart)
{
    // The third constructor argument false makes this Timer module refuse to start, which must
    // fail the whole start before any window opens.
    m_host->m_mModules[EBuiltInModule::Timer] =
        std::make_unique<CRecordingModule>(L"kiv.Application.Timer", m_host->m_vModuleLog, false);
    auto projector = MakeProjector(EFlavour::Windows);
    EXPECT_FALSE(Start(*projector, ThreeForms()));
    EXPECT_TRUE(m_host->m_vWindows.empty());
}

TEST_F(ProjectorTest, WindowsWritesExtensionEntriesAndFallsBackToTheWorkingFolder)
{
    package::PackageSource source = ThreeForms();
    // Each extension entry is written as "<index>.kvx" in the Windows run folder: 0.kvx holds
    // {1,2,3} and 1.kvx holds {4,5}.
    source.modules.resize(2);
    source.modules[0].data = {1, 2, 3};
    source.modules[1].data = {4, 5};
    auto projector = MakeProjector(EFlavour::Windows);
    ASSERT_TRUE(Start(*projector, source));

    const fs::path run(projector->GetWindowsRunFolder());
    EXPECT_EQ(ReadAll(run / "0.kvx"), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadAll(run / "1.kvx"), (Bytes{4, 5}));
    // The run folder's name starts with "wrd" and ends in ".~lk".
    EXPECT_EQ(run.filename().string().rfind("wrd", 0), 0u);
    EXPECT_EQ(run.extension().string(), ".~lk");
    // The test host's loader reports failure, so the working folder is tried next.
    EXPECT_EQ(m_host->m_vExtensionFolders,
              (std::vector<std::wstring>{projector->GetWindowsRunFolder(),
                                         CSystem::GetSingleton().GetCWD()}));
    // The current title is the package title from ThreeForms.
    EXPECT_EQ(projector->GetCurrentTitle(), L"Three");
    // Release removes the whole run folder, extension files included.
    projector->Release();
    EXPECT_FALSE(fs::exists(run));
}

TEST_F(ProjectorTest, MacLoadsExtensionsFromResourcesAndShowsTheSplash)
{
    package::PackageSource source = ThreeForms();
    source.splash = true;
    auto projector = MakeProjector(EFlavour::Mac);
    ASSERT_TRUE(Start(*projector, source));
    // Mac tries only its Resources folder for extensions, even though the test host reports
    // failure.
    EXPECT_EQ(m_host->m_vExtensionFolders,
              (std::vector<std::wstring>{(m_dir / "Resources").wstring()}));
    EXPECT_TRUE(m_host->m_bSplashShown);
}

TEST_F(ProjectorTest, MacWithoutLoaderStillStarts)
{
    // Without a loader, Mac still starts and form 1 still counts as Flash 8.
    m_host->m_bHaveLoader = false;
    auto projector = MakeProjector(EFlavour::Mac);
    ASSERT_TRUE(Start(*projector, ThreeForms()));
    EXPECT_TRUE(projector->IsFormFlash8(1));
}

TEST_F(ProjectorTest, WindowsWithoutLoaderFailsForAFlashEightForm)
{
    // Windows needs the loader for its Flash 8 form, so the start fails, and destruction must
    // leave the temp folder empty.
    m_host->m_bHaveLoader = false;
    auto projector = MakeProjector(EFlavour::Windows);
    EXPECT_FALSE(Start(*projector, ThreeForms()));
    projector.reset();
    EXPECT_TRUE(ListTree(m_temp).empty());
}

struct SPasswordCase
{
    // Password text stored in the package.
    std::string stored;
    // Whether the host's password prompt returns an answer.
    bool answered;
    std::wstring entered;
    bool bStarts;
    // Whether one "Password is incorrect!" box is expected.
    bool bMessage;
};

class PasswordTest : public ProjectorTest, public ::testing::WithParamInterface<SPasswordCase>
{
};

TEST_P(PasswordTest, PasswordDecidesTheStart)
{
    CRecordingMessageBoxPresenter presenter;
    // Message boxes go through a global presenter; it is pointed at this local recorder only for
    // the start.
    CSystem::SetMessageBoxPresenter(&presenter);
    package::PackageSource source = ThreeForms();
    source.password = true;
    source.passwordText = GetParam().stored;
    m_host->m_bPasswordAnswered = GetParam().answered;
    m_host->m_strPassword = GetParam().entered;
    auto projector = MakeProjector(EFlavour::Windows);
    EXPECT_EQ(Start(*projector, source), GetParam().bStarts);
    // The presenter is cleared before the ASSERT below can return early, so the global never keeps
    // pointing at this local object.
    CSystem::SetMessageBoxPresenter(nullptr);
    const auto boxes = presenter.GetRecorded();
    ASSERT_EQ(boxes.size(), GetParam().bMessage ? 1u : 0u);
    if (GetParam().bMessage) {
        EXPECT_EQ(boxes[0].strMessage, L"Password is incorrect!");
        EXPECT_EQ(boxes[0].strCaption, L"Three");
    }
    // Both refused and accepted starts must leave the temp folder empty once the projector is
    // gone.
    projector.reset();
    EXPECT_TRUE(ListTree(m_temp).empty());
}

// An empty stored password accepts only an empty entry. The check is case-sensitive, so "secret"
// is refused with a message, and an unanswered prompt fails the start without showing any box.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordTest,
                         ::testing::Values(SPasswordCase{"", true, L"", true, false},
                                           SPasswordCase{"", true, L"x", false, true},
                                           SPasswordCase{"Secret", true, L"Secret", true, false},
                                           SPasswordCase{"Secret", true, L"secret", false, true},
                                           SPasswordCase{"Secret", false, L"Secret", false,
                                                         false}));

} // namespace
} // namespace kiv::projector::test
