/*
 * Helpers for the projector tests. They build movies and a loader in memory with the swf writer,
 * provide small file helpers, and supply CTestHost, which records each request a projector makes
 * and answers from fields the tests set. The ProjectorTest fixture gives each test its own folder
 * holding temp and Resources, and creates the host and commands handler that every projector
 * shares. Start is the usual entry: it stamps the wide-character width, writes a Mac package under
 * Resources or a Windows program with the package appended, then runs that flavour's startup
 * calls.
 */
#include "ProjectorTestSupport.h"

#include "commandshandler/RecordingForm.h"
#include "package/PackageForm.h"
#include "package/PackageWriter.h"
#include "swfwriter/SwfMovie.h"
#include "swfwriter/SwfWriter.h"
#include "system/Platform.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

namespace kiv::projector::test {

namespace fs = std::filesystem;

// The frame label is the form name, so each form's movie differs; a failed build is reported and
// whatever was written to out is still returned.
Bytes MakeMovie(int version, const std::string& label)
{
    swf::MovieSettings settings;
    settings.version = version;
    settings.frameLabel = label;
    settings.rectangle = true;
    Bytes out;
    std::string error;
    EXPECT_TRUE(swf::BuildMovie(settings, out, error)) << error;
    return out;
}

// The loader traces the form-id and port placeholders as text, so tests can check what the
// projector replaced in its copy.
Bytes MakeLoader()
{
    swf::CSwfWriter writer(8, 1, 1, 12.0);
    writer.AddTraceAction(kFormIdPlaceholder);
    writer.AddTraceAction(kPortPlaceholder);
    writer.ShowFrame();
    Bytes out;
    std::string error;
    EXPECT_TRUE(writer.Finish(false, out, error)) << error;
    return out;
}

// A missing or unreadable file yields an empty vector rather than an error.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool Contains(const Bytes& haystack, const std::string& needle)
{
    // Searches the raw bytes for the text, so it finds strings embedded anywhere in a SWF.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

std::vector<std::string> ListTree(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form stops at the first error instead of throwing, so a missing folder lists
    // as empty.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // Names are relative with forward slashes and include folders, for example "~swd2.dat" or
        // a run folder's own name.
        names.push_back(fs::relative(it->path(), folder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

package::FormSource Form(const std::string& name, int version)
{
    package::FormSource form;
    form.name = name;
    form.swf = MakeMovie(version, name);
    return form;
}

// The stored temp folder ends in a separator.
CTestHost::CTestHost(const fs::path& tempFolder)
    : m_strTempFolder(tempFolder.wstring() + kPathSeparator)
{
    for (EBuiltInModule module : {EBuiltInModule::Application, EBuiltInModule::Kiosk,
                                  EBuiltInModule::Screensaver, EBuiltInModule::Timer}) {
        // kNames is indexed by the enum's value; the loop leaves out Library, so a host has no
        // Library module unless a test installs one.
        static const wchar_t* const kNames[] = {L"kiv.Application", L"kiv.Application.Kiosk", L"",
                                                L"kiv.Application.Screensaver",
                                                L"kiv.Application.Timer"};
        m_mModules[module] =
            std::make_unique<CRecordingModule>(kNames[static_cast<int>(module)], m_vModuleLog);
    }
}

bool CTestHost::LoadPlayer(const std::wstring&)
{
    return m_bPlayerLoads;
}

bool CTestHost::AskPassword(const CPackage&, std::wstring& strEntered)
{
    strEntered = m_strPassword;
    return m_bPasswordAnswered;
}

// Each folder tried is recorded, and failure is reported so the projector goes on to its next
// folder.
bool CTestHost::LoadExtensionModules(const std::wstring& strFolder, CCommandsHandler&)
{
    m_vExtensionFolders.push_back(strFolder);
    return false;
}

CCommandsPlugin* CTestHost::GetBuiltInModule(EBuiltInModule module)
{
    auto found = m_mModules.find(module);
    return found != m_mModules.end() ? found->second.get() : nullptr;
}

CCommandsHandlerForm* CTestHost::CreateFormWindow(int id, CPackageForm& packageForm,
                                                  const SPreparedMovie& movie)
{
    // Takes a snapshot of the temp tree before each window request, including refused ones; a
    // refused id returns null before the window is recorded.
    m_vTreeAtWindow.push_back(ListTree(fs::path(m_strTempFolder)));
    if (id == m_failWindowId) {
        return nullptr;
    }
    m_vWindows.push_back({id, packageForm.m_strName, movie});
    return new CRecordingForm(id, packageForm.m_strName);
}

void CTestHost::ShowSplash(const CPackage&)
{
    m_bSplashShown = true;
}

bool CTestHost::GetLoaderMovie(std::vector<unsigned char>& vLoader)
{
    // The stored loader is copied out even when m_bHaveLoader reports that there is none.
    vLoader = m_vLoader;
    return m_bHaveLoader;
}

void CTestHost::GetScreenSize(int& width, int& height)
{
    width = m_screenWidth;
    height = m_screenHeight;
}

std::wstring CTestHost::GetProgramPath()
{
    return m_strProgramPath;
}

std::wstring CTestHost::GetTempFolder()
{
    return m_strTempFolder;
}

void CTestHost::ReportProblem(const std::wstring& strLine)
{
    m_vProblems.push_back(strLine);
}

void ProjectorTest::SetUp()
{
    // The counter keeps folders apart when the same test runs more than once in a process.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised test names contain '/', which would otherwise create nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    m_dir = fs::temp_directory_path() / ("kiv_projector_" + name + "_" + std::to_string(++counter));
    // Clears leftovers from an earlier run before creating temp and Resources.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "temp");
    fs::create_directories(m_dir / "Resources");
    m_temp = m_dir / "temp";
    m_host = std::make_unique<CTestHost>(m_temp);
    m_handler = std::make_unique<CCommandsHandler>();
}

void ProjectorTest::TearDown()
{
    // The error_code overload keeps teardown from throwing when removal fails.
    std::error_code error;
    fs::remove_all(m_dir, error);
}

std::wstring ProjectorTest::WriteMacPackage(const package::PackageSource& source)
{
    std::string error;
    const fs::path path = m_dir / "Resources" / "kiv.dat";
    EXPECT_TRUE(package::CPackageWriter::WritePackageFile(source, path.wstring(), error)) << error;
    // Returns the Resources folder, which is what Initialise takes for the Mac flavour.
    return (m_dir / "Resources").wstring();
}

std::wstring ProjectorTest::WriteWindowsProgram(const package::PackageSource& source)
{
    const fs::path runtime = m_dir / "runtime.exe";
    // A short stub beginning "MZ" stands in as the runtime that AppendToProgram copies and then
    // appends the package to.
    WriteAll(runtime, Bytes{'M', 'Z', 0x90, 0, 3, 0, 0, 0});
    const fs::path program = m_dir / "app.exe";
    std::string error;
    EXPECT_TRUE(package::CPackageWriter::AppendToProgram(source, runtime.wstring(),
                                                         program.wstring(), error))
        << error;
    return program.wstring();
}

std::unique_ptr<CProjector> ProjectorTest::MakeProjector(EFlavour flavour)
{
    return std::make_unique<CProjector>(m_host.get(), flavour, *m_handler);
}

bool ProjectorTest::Start(CProjector& projector, const package::PackageSource& input,
                          unsigned wideCharSize)
{
    package::PackageSource source = input;
    // A width of 0 means this build's own width; the password and width tests pass other values.
    source.wideCharSize = wideCharSize != 0 ? wideCharSize : static_cast<unsigned>(kWideCharSize);
    if (projector.GetFlavour() == EFlavour::Mac) {
        // OpenLaunchForms runs only if Initialise succeeded; Windows instead reads the program
        // path from the host and does both steps in InitialiseWindows.
        return projector.Initialise(WriteMacPackage(source)) && projector.OpenLaunchForms();
    }
    m_host->m_strProgramPath = WriteWindowsProgram(source);
    return projector.InitialiseWindows();
}

} // namespace kiv::projector::test
