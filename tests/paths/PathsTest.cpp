// Folders named with spaces, accents, CJK text or bytes that are not UTF-8, under every locale a
// user may run with: each program does its main job there, and none aborts.
#include "package/PackageWriter.h"
#include "swfwriter/SwfMovie.h"
#include "system/SysStringHelper.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Joined and created as bytes: the test itself must not depend on a locale either.
std::string Join(const std::string& a, const std::string& b)
{
    return a + "/" + b;
}

// Creates every prefix of the path that ends at a '/' or at the end. For "/tmp/x/a b/App" that is
// "/tmp", "/tmp/x", "/tmp/x/a b", then the whole path. Starting at index 1 skips the empty prefix
// before a leading slash. EEXIST is accepted, and any other mkdir failure returns false.
bool MakeFolders(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

void WriteFile(const std::string& path, const std::string& text)
{
    // Binary mode writes the bytes unchanged, and trunc replaces any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

struct SRun
{
    bool bExited = false; // false: ended by a signal (an abort)
    // Holds the exit status when bExited is true, and the negated signal number otherwise. It
    // stays -1 when fork or waitpid failed.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The locale variables are set to the case's value (empty is the same as unset for a program).
SRun RunProgram(const std::string& program, const std::vector<std::string>& vArguments,
                const std::string& locale, const std::string& workingFolder,
                const std::string& scratch)
{
    // Output is captured in files in the scratch folder rather than the working folder. Each run
    // truncates them, and they are read back after the child ends.
    const std::string outFile = Join(scratch, "stdout.txt");
    const std::string errFile = Join(scratch, "stderr.txt");
    // The argv array is built before fork from pointers into strings that outlive execv, and it
    // ends with the nullptr that execv requires.
    std::vector<char*> vArgv;
    vArgv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : vArguments) {
        vArgv.push_back(const_cast<char*>(argument.c_str()));
    }
    vArgv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, stdin comes from /dev/null, so a program that reads input sees end of
        // file. Exit codes 126 (setup failed) and 127 (execv returned) separate harness failures
        // from the program's own codes.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(workingFolder.c_str()) != 0) {
            _exit(126);
        }
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // All five variables are cleared first so that nothing inherited from the test's
        // environment can override the case. LC_ALL takes precedence over the other LC_ variables.
        for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"}) {
            unsetenv(name);
        }
        if (!locale.empty()) {
            setenv("LANG", locale.c_str(), 1);
            setenv("LC_ALL", locale.c_str(), 1);
        }
        execv(program.c_str(), vArgv.data());
        _exit(127);
    }
    SRun run;
    int status = 0;
    // On a fork or wait failure the default SRun is returned with bExited false, so Run reports it
    // as ended by a signal.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return run;
    }
    run.bExited = WIFEXITED(status);
    run.exitCode = run.bExited ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    return run;
}

// A build failure is recorded as a test failure, and whatever is in the vector is still returned.
std::vector<unsigned char> Movie(int version)
{
    kiv::swf::MovieSettings settings;
    settings.version = version;
    settings.rectangle = true;
    std::vector<unsigned char> movie;
    std::string error;
    EXPECT_TRUE(kiv::swf::BuildMovie(settings, movie, error)) << error;
    return movie;
}

// Each stream is cut to 500 bytes so that failure messages stay readable.
std::string Shown(const SRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\nstdout: " + run.out.substr(0, 500) +
           "\nstderr: " + run.err.substr(0, 500);
}

// Counts newline characters, so text without a final newline counts one line short: "a\nb" gives
// 1.
std::size_t LineCount(const std::string& text)
{
    std::size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// Unset, the plain C locale, and the UTF-8 ones a Debian system has (an uninstalled one falls
// back to C in the program, which is one more way of running there).
const char* const kLocales[] = {"", "C", "C.UTF-8", "C.utf8", "en_US.UTF-8"};
// The literal is split because a hex escape would otherwise swallow the hexadecimal letters that
// follow it, such as the 'c' of "chargements".
const char* const kFolderNames[] = {"a b",
                                    "T\xC3\xA9l\xC3\xA9"
                                    "chargements",
                                    "\xE6\x97\xA5\xE6\x9C\xAC", "bad\xFFname"};

// The parameter is (locale, folder name), giving 5 × 4 = 20 instances of each TEST_P.
class PathsTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>>
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place. The odd name becomes a middle component,
        // scratch/name/App, so every path below it passes through that name.
        char pattern[] = "/tmp/kivpathsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_scratch = pattern;
        m_folder = Join(Join(m_scratch, std::get<1>(GetParam())), "App");
        ASSERT_TRUE(MakeFolders(m_folder));
    }
    void TearDown() override
    {
        // Only our own folder goes; its names are bytes, so rm needs no locale either.
        const std::string command = "rm -rf -- '" + m_scratch + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Every launch checks that the program exited rather than being killed by a signal, and that
    // stderr lacks the "terminate called" line libstdc++ prints on an uncaught exception.
    SRun Run(const std::string& program, const std::vector<std::string>& vArguments) const
    {
        SRun run = RunProgram(program, vArguments, std::get<0>(GetParam()), m_folder, m_scratch);
        EXPECT_TRUE(run.bExited) << program << " ended by a signal\n" << Shown(run);
        EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << Shown(run);
        return run;
    }

    // A package in APP/Resources, written through the library as a wide path.
    std::string WritePackage() const
    {
        // The path is turned from native bytes into a wide path with PathFromNative, so the writer
        // addresses the same bytes that mkdir used.
        const std::string resources = Join(m_folder, "Resources");
        EXPECT_TRUE(MakeFolders(resources));
        kiv::package::PackageSource source;
        source.wideCharSize = 4;
        kiv::package::FormSource form;
        form.name = "main";
        form.swf = Movie(9);
        source.forms.push_back(form);
        std::string error;
        EXPECT_TRUE(kiv::package::CPackageWriter::WritePackageFile(
            source, CSysStringHelper::GetSingleton().PathFromNative(Join(resources, "kiv.dat")),
            error))
            << error;
        return resources;
    }

    std::string m_scratch;
    std::string m_folder;
};

TEST_P(PathsTest, KivpackBuildsInspectsAndExtractsThere)
{
    // The source folder, manifest and bundle all lie under the odd-named folder, so every path
    // kivpack handles contains it.
    const std::string source = Join(m_folder, "src");
    ASSERT_TRUE(MakeFolders(source));
    const std::vector<unsigned char> movie = Movie(9);
    WriteFile(Join(source, "main.swf"), std::string(movie.begin(), movie.end()));
    WriteFile(Join(source, "note.txt"), "a note\n");
    const std::string manifest = Join(source, "manifest.json");
    WriteFile(manifest,
              R"({"forms": [{"name": "main", "movie": "main.swf"}], "files": ["note.txt"]})");

    // -o names a file, and its folder must be there: the reason says which.
    const std::string missing = Join(Join(m_folder, "new folder"), "kiv.dat");
    const SRun refused = Run(KIV_KIVPACK, {"build", manifest, "-o", missing});
    EXPECT_EQ(refused.exitCode, 1) << Shown(refused);
    // Bytes that are not UTF-8 show as U+FFFD.
    const std::string shown = CSysStringHelper::GetSingleton().ToUTF8Replacing(
        CSysStringHelper::GetSingleton().PathFromNative(missing));
    EXPECT_EQ(refused.err, "kivpack: cannot create " + shown + ": No such file or directory\n");

    // A bundle's folders are made as needed.
    const std::string bundle = Join(Join(m_folder, "new folder"), "Hello.app");
    const SRun build = Run(KIV_KIVPACK, {"build", manifest, "--bundle", bundle});
    EXPECT_EQ(build.exitCode, 0) << Shown(build);
    // A bundle puts the package at Contents/Resources/kiv.dat inside the named folder.
    const std::string package = bundle + "/Contents/Resources/kiv.dat";
    EXPECT_TRUE(Exists(package));

    const SRun inspect = Run(KIV_KIVPACK, {"inspect", package});
    EXPECT_EQ(inspect.exitCode, 0) << Shown(inspect);
    // The inspect output must contain the form name in quotes.
    EXPECT_NE(inspect.out.find("\"main\""), std::string::npos) << Shown(inspect);

    const std::string extracted = Join(m_folder, "out");
    const SRun extract = Run(KIV_KIVPACK, {"extract", package, "-d", extracted});
    EXPECT_EQ(extract.exitCode, 0) << Shown(extract);
    // Extracted library files land under a files subfolder of the -d folder.
    EXPECT_EQ(ReadFile(Join(Join(extracted, "files"), "note.txt")), "a note\n");
}

// The same package is started by its resources folder and by its application folder. Identical
// stdout shows that both ways found and started the same package.
TEST_P(PathsTest, HeadlessRunnerStartsThePackageThere)
{
    const std::string resources = WritePackage();
    const SRun run = Run(KIV_HEADLESS_RUNNER, {"--resources", resources, "--exit-after-startup"});
    EXPECT_EQ(run.exitCode, 0) << Shown(run);

    // The folder as an application folder (APP/Resources).
    const SRun bundle = Run(KIV_HEADLESS_RUNNER, {"--bundle", m_folder, "--exit-after-startup"});
    EXPECT_EQ(bundle.exitCode, 0) << Shown(bundle);
    EXPECT_EQ(bundle.out, run.out) << Shown(bundle);
}

TEST_P(PathsTest, HeadlessRunnerWithoutAPackageSaysSoInOneLine)
{
    // The Resources folder was never created here, so there is no package to find. The error must
    // be exactly one line naming kiv.dat, with exit code 255.
    const SRun run = Run(KIV_HEADLESS_RUNNER, {"--resources", Join(m_folder, "Resources")});
    EXPECT_EQ(run.exitCode, 255) << Shown(run);
    EXPECT_NE(run.err.find("start-up failed: no "), std::string::npos) << Shown(run);
    EXPECT_NE(run.err.find("kiv.dat"), std::string::npos) << Shown(run);
    EXPECT_EQ(LineCount(run.err), 1U) << Shown(run);
}

TEST_P(PathsTest, MovieToolsWriteAndReadThere)
{
    const std::string movie = Join(m_folder, "movie.swf");
    // kivswf writes a version-8 movie and then reads it back with --info, and the disassembler
    // lists it. Then the loader tool builds a loader movie and checks it. Each step must exit 0.
    const SRun write = Run(KIV_KIVSWF, {"-o", movie, "--version", "8"});
    EXPECT_EQ(write.exitCode, 0) << Shown(write);
    const SRun info = Run(KIV_KIVSWF, {"--info", movie});
    EXPECT_EQ(info.exitCode, 0) << Shown(info);
    const SRun listing = Run(KIV_AVM1DIS, {movie});
    EXPECT_EQ(listing.exitCode, 0) << Shown(listing);

    const std::string loader = Join(m_folder, "loader.swf");
    const SRun built = Run(KIV_LOADERMOVIE_TOOL, {loader});
    EXPECT_EQ(built.exitCode, 0) << Shown(built);
    const SRun checked = Run(KIV_LOADERMOVIE_TOOL, {"--check", loader});
    EXPECT_EQ(checked.exitCode, 0) << Shown(checked);
}

// The raw values contain bytes and punctuation that are not allowed in test names, so each value
// maps to a label. Locales and folder names share one map because no value appears in both. at()
// throws for a value that has no entry, so a new locale or folder needs a label here.
std::string CaseName(const ::testing::TestParamInfo<PathsTest::ParamType>& info)
{
    static const std::map<std::string, std::string> kNames = {{"", "Unset"},
                                                              {"C", "C"},
                                                              {"C.UTF-8", "CUtf8Upper"},
                                                              {"C.utf8", "CUtf8"},
                                                              {"en_US.UTF-8", "EnUs"},
                                                              {kFolderNames[0], "Space"},
                                                              {kFolderNames[1], "Accents"},
                                                              {kFolderNames[2], "Cjk"},
                                                              {kFolderNames[3], "InvalidByte"}};
    return kNames.at(std::get<0>(info.param)) + "_" + kNames.at(std::get<1>(info.param));
}

// Combine gives the full cross product, named for example "CUtf8_Space" or "Unset_InvalidByte".
INSTANTIATE_TEST_SUITE_P(LocalesAndFolders, PathsTest,
                         ::testing::Combine(::testing::ValuesIn(kLocales),
                                            ::testing::ValuesIn(kFolderNames)),
                         CaseName);

} // namespace
