#include "ToolTestSupport.h"

#include "kivpack/Sha256.h"

#include "BuildVersion.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using kiv::tooltest::CScratchDir;
using kiv::tooltest::ReadBytes;
using kiv::tooltest::RunKivpack;
using kiv::tooltest::ToolRun;
using kiv::tooltest::WriteBytes;
using kiv::tooltest::WriteText;
using nlohmann::json;

constexpr char kSecretValue[] = "s3cret-Token-42";
constexpr char kGlobalValue[] = "Gr\xC3\xBC\xC3\x9F"
                                "e aus dem Paket";
constexpr char kPasswordText[] = "open-sesame";
const std::vector<unsigned char> kMarker = {0x14, 0x09, 0x13, 0x49, 0x49, 0x13, 0x09, 0x14};

std::string Sha(const std::vector<unsigned char>& bytes)
{
    return kiv::kivpack::Sha256Hex(bytes.data(), bytes.size());
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

class KivpackCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_main = kiv::tooltest::MakeMovie(10, 640, 480, true);
        m_about = kiv::tooltest::MakeMovie(6, 320, 200, false);
        m_library = {'l', 'i', 'b', 0, 1, 2, 0xFF};
        m_hostile = {'e', 'v', 'i', 'l'};
        m_module = std::vector<unsigned char>(3000, 0x5A);
        m_splash = {'B', 'M', 9, 8, 7, 6, 5, 4, 3, 2, 1};
        m_tray = {0, 0, 1, 0, 1, 0, 16, 16};
        WriteBytes(m_scratch.Path() / "in" / "main.swf", m_main);
        WriteBytes(m_scratch.Path() / "in" / "about.swf", m_about);
        WriteBytes(m_scratch.Path() / "in" / "lib.bin", m_library);
        WriteBytes(m_scratch.Path() / "in" / "hostile.txt", m_hostile);
        WriteBytes(m_scratch.Path() / "in" / "module.kvx", m_module);
        WriteBytes(m_scratch.Path() / "in" / "splash.bmp", m_splash);
        WriteBytes(m_scratch.Path() / "in" / "tray.ico", m_tray);
        WriteText(Manifest(), R"({
          "title": "Round Trip", "projectType": "screensaver", "taskbarButton": false,
          "splash": {"image": "splash.bmp", "width": 200, "height": 100, "time": 1500},
          "trayIcon": {"image": "tray.ico"},
          "password": {"text": ")" +
                                  std::string(kPasswordText) + R"("},
          "texts": ["t0", "t1", "legal", "", "", "", "1.2.3"],
          "forms": [
            {"name": "main", "movie": "main.swf", "width": 640, "height": 480,
             "backgroundColour": "#1E3A5F", "style": "sizeable", "centre": true},
            {"name": "about", "movie": "about.swf", "recordVersion": 4, "kind": "alpha",
             "alpha": 200, "hideCaption": false, "preview": "about.swf"}
          ],
          "modules": ["module.kvx"],
          "files": ["lib.bin", {"name": "../../x", "file": "hostile.txt"}],
          "globalVariables": [{"name": "greeting", "value": ")" +
                                  std::string(kGlobalValue) + R"("}],
          "secureVariables": [{"name": "token", "value": ")" +
                                  std::string(kSecretValue) + R"(", "kind": "enciphered"},
                              {"name": "plain", "value": "p", "kind": "plain"}]
        })");
    }

    std::string Manifest() const { return m_scratch / "in/manifest.json"; }

    json InspectJson(const std::string& file, bool secrets)
    {
        std::vector<std::string> args = {"inspect", file, "--json"};
        if (secrets) {
            args.push_back("--show-secrets");
        }
        const ToolRun run = RunKivpack(args, m_scratch);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return json::parse(run.out, nullptr, false);
    }

    void ExpectRoundTrip(const json& d, unsigned wideCharSize)
    {
        ASSERT_FALSE(d.is_discarded());
        EXPECT_EQ(d["packageVersion"], 11);
        EXPECT_EQ(d["projectType"], 1);
        EXPECT_EQ(d["title"], "Round Trip");
        EXPECT_EQ(d["taskbarButton"], false);
        EXPECT_EQ(d["trayIcon"], true);
        EXPECT_EQ(d["splash"], true);
        EXPECT_EQ(d["splashWidth"], 200);
        EXPECT_EQ(d["splashHeight"], 100);
        EXPECT_EQ(d["splashTime"], 1500);
        EXPECT_EQ(d["password"], true);
        EXPECT_EQ(d["passwordText"], kPasswordText);
        EXPECT_EQ(d["texts"][2], "legal");
        EXPECT_EQ(d["texts"][6], "1.2.3");
        EXPECT_EQ(d["splashImage"]["sha256"], Sha(m_splash));
        EXPECT_EQ(d["trayIconImage"]["sha256"], Sha(m_tray));

        ASSERT_EQ(d["forms"].size(), 2U);
        const json& main = d["forms"][0];
        EXPECT_EQ(main["name"], "main");
        EXPECT_EQ(main["recordVersion"], 10);
        EXPECT_EQ(main["width"], 640);
        EXPECT_EQ(main["style"], "sizeable");
        EXPECT_EQ(main["centre"], true);
        EXPECT_EQ(main["backgroundColour"], "#1E3A5F");
        EXPECT_EQ(main["movie"]["swfVersion"], 10);
        EXPECT_EQ(main["movie"]["length"], m_main.size());
        EXPECT_EQ(main["movie"]["sha256"], Sha(m_main));
        EXPECT_EQ(main["movie"]["stageWidth"], 640);
        const json& about = d["forms"][1];
        EXPECT_EQ(about["recordVersion"], 4);
        EXPECT_EQ(about["kind"], "alpha");
        EXPECT_EQ(about["alpha"], 200);
        EXPECT_EQ(about["hideCaption"], false);
        EXPECT_EQ(about["movie"]["swfVersion"], 6);
        EXPECT_EQ(about["movie"]["sha256"], Sha(m_about));
        // Fields newer than record version 4 are not written; the reader's defaults show.
        EXPECT_EQ(about["windowTitle"], "form");
        EXPECT_TRUE(about["preview"].is_null());

        ASSERT_EQ(d["modules"].size(), 1U);
        EXPECT_EQ(d["modules"][0]["length"], m_module.size());
        EXPECT_EQ(d["modules"][0]["sha256"], Sha(m_module));
        ASSERT_EQ(d["files"].size(), 2U);
        EXPECT_EQ(d["files"][0]["name"], "../../x");
        EXPECT_EQ(d["files"][0]["sha256"], Sha(m_hostile));
        EXPECT_EQ(d["files"][1]["name"], "lib.bin");
        EXPECT_EQ(d["files"][1]["length"], m_library.size());
        EXPECT_EQ(d["files"][1]["sha256"], Sha(m_library));

        ASSERT_EQ(d["globalVariables"].size(), 1U);
        EXPECT_EQ(d["globalVariables"][0]["name"], "greeting");
        EXPECT_EQ(d["globalVariables"][0]["value"], kGlobalValue);
        EXPECT_EQ(d["globalVariables"][0]["wideCharSize"], wideCharSize);
        ASSERT_EQ(d["secureVariables"].size(), 2U);
        EXPECT_EQ(d["secureVariables"][0]["name"], "plain");
        EXPECT_EQ(d["secureVariables"][0]["value"], "p");
        EXPECT_EQ(d["secureVariables"][1]["name"], "token");
        EXPECT_EQ(d["secureVariables"][1]["value"], kSecretValue);
    }

    CScratchDir m_scratch;
    std::vector<unsigned char> m_main, m_about, m_library, m_hostile, m_module, m_splash, m_tray;
};

// A movie the player could not play is refused when it is built, not found out in a blank window.
TEST_F(KivpackCommandTest, DamagedMoviesAreRefusedUnlessAllowed)
{
    const std::vector<unsigned char> compressed = kiv::tooltest::MakeMovie(10, 640, 480, true);
    const std::vector<unsigned char> plain = kiv::tooltest::MakeMovie(8, 640, 480, false);
    std::vector<unsigned char> cut = compressed;
    cut.resize(cut.size() - 6);
    std::vector<unsigned char> overstated = compressed;
    overstated[4] = static_cast<unsigned char>(overstated[4] + 40);
    std::vector<unsigned char> plainCut = plain;
    plainCut.resize(plainCut.size() - 3);
    struct SCase
    {
        const char* pName;
        std::vector<unsigned char> movie;
        bool bAllow;
        int exitCode;
        const char* pSaid;
    };
    const SCase cases[] = {
        {"intact compressed", compressed, false, 0, ""},
        {"intact plain", plain, false, 0, ""},
        {"compressed body cut", cut, false, 1, "does not inflate to the length field"},
        {"length overstated", overstated, false, 1, "does not inflate to the length field"},
        {"plain cut short", plainCut, false, 1, "cut short"},
        {"allowed", cut, true, 0, "warning: form 0 (\"main\"): damaged movie"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        WriteBytes(m_scratch.Path() / "in" / "damaged.swf", c.movie);
        WriteText(m_scratch / "in/damaged.json",
                  R"({"forms": [{"name": "main", "movie": "damaged.swf"}]})");
        const std::string out = m_scratch / "damaged.kiv";
        std::filesystem::remove(out);
        std::vector<std::string> args = {"build", m_scratch / "in/damaged.json", "-o", out};
        if (c.bAllow) {
            args.emplace_back("--allow-damaged-movies");
        }
        const ToolRun run = RunKivpack(args, m_scratch);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.pSaid), std::string::npos) << run.err;
        EXPECT_EQ(std::filesystem::exists(out), c.exitCode == 0);
        if (c.exitCode != 0) {
            EXPECT_NE(run.err.find("form 0 (\"main\"): damaged movie"), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("nothing was written; --allow-damaged-movies"),
                      std::string::npos)
                << run.err;
        }
    }
}

TEST_F(KivpackCommandTest, BarePackageRoundTripsThroughInspect)
{
    const std::string out = m_scratch / "app.kiv";
    const ToolRun build = RunKivpack({"build", Manifest(), "-o", out}, m_scratch);
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_TRUE(build.err.empty()) << build.err; // no progress line off a terminal
    const json d = InspectJson(out, true);
    EXPECT_EQ(d["layout"], "bare");
    EXPECT_EQ(d["packageOffset"], 0);
    ExpectRoundTrip(d, 2);
}

TEST_F(KivpackCommandTest, RuntimeOutputIsTheProgramThenMarkerThenPackage)
{
    std::vector<unsigned char> program = {'M', 'Z'};
    program.resize(70000, 0xCC);
    WriteBytes(m_scratch.Path() / "runner.exe", program);
    const std::string out = m_scratch / "app.exe";
    const ToolRun build = RunKivpack(
        {"build", Manifest(), "-o", out, "--runtime", m_scratch / "runner.exe"}, m_scratch);
    ASSERT_EQ(build.exitCode, 0) << build.err;

    const auto bytes = ReadBytes(out);
    ASSERT_GT(bytes.size(), program.size() + kMarker.size());
    EXPECT_TRUE(std::equal(program.begin(), program.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(kMarker.begin(), kMarker.end(), bytes.begin() + 70000));

    const json d = InspectJson(out, true);
    EXPECT_EQ(d["layout"], "runtime");
    EXPECT_EQ(d["packageOffset"], 70008);
    ExpectRoundTrip(d, 2);
}

TEST_F(KivpackCommandTest, RuntimeOutputKeepsTheRuntimesMode)
{
    using std::filesystem::perms;
    WriteBytes(m_scratch.Path() / "runner.exe", {'M', 'Z', 0, 0});
    const std::pair<perms, perms> cases[] = {
        {perms(0755), perms(0755)}, {perms(0750), perms(0750)},
        {perms(0711), perms(0711)}, {perms(0500), perms(0700)},  // the owner can still replace it
        {perms(0644), perms(0644)}, {perms(04755), perms(0755)}, // no set-id bits
    };
    for (const auto& [runtimeMode, expected] : cases) {
        std::filesystem::permissions(m_scratch.Path() / "runner.exe", runtimeMode);
        const std::string out = m_scratch / "app.exe";
        const ToolRun build = RunKivpack(
            {"build", Manifest(), "-o", out, "--runtime", m_scratch / "runner.exe"}, m_scratch);
        ASSERT_EQ(build.exitCode, 0) << build.err;
        EXPECT_EQ(std::filesystem::status(out).permissions(), expected)
            << std::oct << static_cast<int>(runtimeMode);
    }
}

TEST_F(KivpackCommandTest, RuntimeThatAlreadyCarriesAMarkerIsRefused)
{
    std::vector<unsigned char> program(4 + kMarker.size());
    program[0] = 'M';
    program[1] = 'Z';
    std::copy(kMarker.begin(), kMarker.end(), program.begin() + 4);
    WriteBytes(m_scratch.Path() / "packed.exe", program);
    const ToolRun build = RunKivpack(
        {"build", Manifest(), "-o", m_scratch / "x.exe", "--runtime", m_scratch / "packed.exe"},
        m_scratch);
    EXPECT_EQ(build.exitCode, 1);
    EXPECT_FALSE(build.err.empty());
}

TEST_F(KivpackCommandTest, BundleGetsKivDatInItsResources)
{
    const std::string app = m_scratch / "Demo.app";
    const ToolRun build = RunKivpack({"build", Manifest(), "--bundle", app}, m_scratch);
    ASSERT_EQ(build.exitCode, 0) << build.err;
    const auto dat = m_scratch.Path() / "Demo.app" / "Contents" / "Resources" / "kiv.dat";
    ASSERT_TRUE(std::filesystem::is_regular_file(dat));

    const json d = InspectJson(app, true);
    EXPECT_EQ(d["layout"], "bundle");
    ExpectRoundTrip(d, 4); // a bundle is the Mac flavour unless the manifest says otherwise
    EXPECT_EQ(InspectJson(dat.string(), false)["layout"], "bare");
}

TEST_F(KivpackCommandTest, InspectShowsTheFlavourInferredFromTheCiphertexts)
{
    struct Case
    {
        std::string target;    // "" for the build's default
        std::string variables; // the manifest's "secureVariables"
        std::string flavour;
        std::string textLine;
    };
    const Case cases[] = {
        {"", R"({"token": "two or more characters"})", "windows",
         "flavour: windows (inferred from the ciphertexts)"},
        {"mac", R"({"token": "two or more characters"})", "mac",
         "flavour: mac (inferred from the ciphertexts)"},
        {"mac", R"({})", "unknown", "flavour: unknown (no enciphered variables)"},
        // Plain records are enciphered by whoever reads them, at that reader's width.
        {"windows", R"([{"name": "p", "value": "plain text", "kind": "plain"}])", "unknown",
         "flavour: unknown (no enciphered variables)"},
        {"windows", R"({"one": "x"})", "unknown",
         "flavour: unknown (no enciphered variable tells the two flavours apart)"},
        {"windows", R"({"one": "x", "two": "xy"})", "windows",
         "flavour: windows (inferred from the ciphertexts)"},
    };
    for (const Case& c : cases) {
        const std::string target = c.target.empty() ? "" : R"("target": ")" + c.target + R"(", )";
        WriteText(m_scratch.Path() / "in" / "flavour.json",
                  "{" + target + R"("forms": [{"name": "m", "movie": "main.swf"}], )" +
                      R"("secureVariables": )" + c.variables + "}");
        const std::string out = m_scratch / "flavour.kiv";
        const ToolRun build =
            RunKivpack({"build", m_scratch / "in/flavour.json", "-o", out}, m_scratch);
        ASSERT_EQ(build.exitCode, 0) << build.err;
        const json d = InspectJson(out, false);
        EXPECT_EQ(d["flavour"]["value"], c.flavour) << c.variables;
        EXPECT_EQ(d["flavour"]["inferred"], c.flavour != "unknown") << c.variables;
        const ToolRun text = RunKivpack({"inspect", out}, m_scratch);
        EXPECT_NE(text.out.find("\n" + c.textLine + "\n"), std::string::npos) << text.out;
    }
    ASSERT_EQ(RunKivpack({"build", Manifest(), "-o", m_scratch / "w.kiv"}, m_scratch).exitCode, 0);
    EXPECT_EQ(InspectJson(m_scratch / "w.kiv", false)["flavour"],
              json({{"value", "windows"}, {"inferred", true}, {"from", "ciphertexts"}}));
}

TEST_F(KivpackCommandTest, ExtractWritesTheOriginalBytesInsideTheFolder)
{
    const std::string out = m_scratch / "app.kiv";
    ASSERT_EQ(RunKivpack({"build", Manifest(), "-o", out}, m_scratch).exitCode, 0);
    const auto dir = m_scratch.Path() / "deep" / "extracted";
    const ToolRun run = RunKivpack({"extract", out, "-d", dir.string()}, m_scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    EXPECT_EQ(ReadBytes(dir / "form0-main.swf"), m_main);
    EXPECT_EQ(ReadBytes(dir / "form1-about.swf"), m_about);
    EXPECT_EQ(ReadBytes(dir / "files" / "lib.bin"), m_library);
    EXPECT_EQ(ReadBytes(dir / "modules" / "module0.bin"), m_module);
    EXPECT_EQ(ReadBytes(dir / "splash.bmp"), m_splash);
    EXPECT_EQ(ReadBytes(dir / "trayicon.ico"), m_tray);
    // "../../x" must not climb out of the folder.
    EXPECT_EQ(ReadBytes(dir / "files" / ".._.._x"), m_hostile);
    EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "x"));
    EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "deep" / "x"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_scratch.Path())) {
        if (entry.is_regular_file() && entry.path().filename().string().find('x') == 0) {
            ADD_FAILURE() << "stray file " << entry.path();
        }
    }
}

// Inspect output that must match between a package and the one built back from its extraction:
// everything but where the package came from and how its images happened to compress.
json Comparable(json d)
{
    for (const char* key : {"file", "layout", "packageOffset", "packageBytes"}) {
        d.erase(key);
    }
    for (const char* image : {"splashImage", "trayIconImage"}) {
        if (d[image].is_object()) {
            d[image].erase("storedLength");
        }
    }
    for (json& form : d["forms"]) {
        if (form["mask"].is_object()) {
            form["mask"].erase("storedLength");
        }
    }
    return d;
}

TEST_F(KivpackCommandTest, ExtractThenBuildGivesBackAnEquivalentPackage)
{
    const std::string out = m_scratch / "app.kiv";
    ASSERT_EQ(RunKivpack({"build", Manifest(), "-o", out}, m_scratch).exitCode, 0);
    const std::string dir = m_scratch / "round";
    const ToolRun extract = RunKivpack({"extract", out, "-d", dir, "--show-secrets"}, m_scratch);
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    const std::string rebuilt = m_scratch / "rebuilt.kiv";
    const ToolRun build = RunKivpack({"build", dir + "/manifest.json", "-o", rebuilt}, m_scratch);
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(Comparable(InspectJson(rebuilt, true)), Comparable(InspectJson(out, true)));
}

TEST_F(KivpackCommandTest, ExtractWithoutSecretsLeavesTheirValuesToFillIn)
{
    const std::string out = m_scratch / "app.kiv";
    ASSERT_EQ(RunKivpack({"build", Manifest(), "-o", out}, m_scratch).exitCode, 0);
    const std::string dir = m_scratch / "hidden";
    const ToolRun extract = RunKivpack({"extract", out, "-d", dir}, m_scratch);
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_NE(extract.err.find("--show-secrets"), std::string::npos) << extract.err;
    const auto text = ReadBytes(std::filesystem::path(dir) / "manifest.json");
    const std::string manifest(text.begin(), text.end());
    EXPECT_EQ(manifest.find(kSecretValue), std::string::npos);
    EXPECT_EQ(manifest.find(kPasswordText), std::string::npos);
    EXPECT_NE(manifest.find("\"token\""), std::string::npos); // names stay
    // A build of it stops and names a value to fill in.
    const ToolRun build =
        RunKivpack({"build", dir + "/manifest.json", "-o", m_scratch / "x.kiv"}, m_scratch);
    EXPECT_NE(build.exitCode, 0);
    EXPECT_NE(build.err.find("Variables["), std::string::npos) << build.err;
}

TEST_F(KivpackCommandTest, SecretsStayHiddenWithoutShowSecrets)
{
    const std::string out = m_scratch / "app.kiv";
    ASSERT_EQ(RunKivpack({"build", Manifest(), "-o", out}, m_scratch).exitCode, 0);
    for (const bool asJson : {false, true}) {
        std::vector<std::string> args = {"inspect", out};
        if (asJson) {
            args.push_back("--json");
        }
        const ToolRun run = RunKivpack(args, m_scratch);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find(kSecretValue), std::string::npos);
        EXPECT_EQ(run.out.find("Paket"), std::string::npos);
        EXPECT_EQ(run.out.find(kPasswordText), std::string::npos);
        EXPECT_NE(run.out.find("(hidden)"), std::string::npos);
        EXPECT_NE(run.out.find("token"), std::string::npos); // names are shown
    }
}

TEST_F(KivpackCommandTest, MalformedManifestReportsEveryErrorWithItsPlace)
{
    const std::string bad = m_scratch / "in/bad.json";
    // Columns count characters: the two-byte "\u00e9" is one.
    WriteText(bad,
              "{\n"
              "  \"$schema\": \"../docs/kivpack-manifest.schema.json\",\n"
              "  \"forms\": [\n"
              "    {\"name\": \"m\", \"movie\": \"main.swf\", \"startState\": \"hidden\"},\n"
              "    {\"name\": \"m\", \"movie\": \"main.swf\", \"backgroundColor\": \"#FFFFFF\"},\n"
              "    {\"name\": \"\u00e9\", \"movie\": \"main.swf\", \"height\": -1}\n"
              "  ],\n"
              "  \"titel\": \"x\"\n"
              "}\n");
    const ToolRun run = RunKivpack({"build", bad, "-o", m_scratch / "x.kiv"}, m_scratch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kivpack: " + bad +
                           ":4:54: forms[0].startState: expected one of \"normal\", "
                           "\"minimised\", \"maximised\" or an integer\n"
                           "kivpack: " +
                           bad +
                           ":5:14: forms[1].name: \"m\" is already the name of "
                           "forms[0]\n"
                           "kivpack: " +
                           bad +
                           ":5:40: forms[1].backgroundColor: unknown field; did "
                           "you mean \"backgroundColour\"?\n"
                           "kivpack: " +
                           bad +
                           ":6:50: forms[2].height: must not be negative, got "
                           "-1\n"
                           "kivpack: " +
                           bad +
                           ":8:3: titel: unknown field; did you mean \"title\"?\n"
                           "kivpack: 5 errors in " +
                           bad + "; nothing was written\n");
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "x.kiv"));
}

TEST_F(KivpackCommandTest, ManyMistakesAreCountedBeyondTheFiftyShown)
{
    std::string fields;
    for (int i = 0; i < 60; ++i) {
        fields += (i == 0 ? "\"" : ", \"") + std::string("unknown") + std::to_string(i) + "\": 1";
    }
    const std::string bad = m_scratch / "in/many.json";
    WriteText(bad, "{" + fields + "}");
    const ToolRun run = RunKivpack({"build", bad, "-o", m_scratch / "x.kiv"}, m_scratch);
    EXPECT_EQ(run.exitCode, 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < run.err.size();) {
        const std::size_t end = run.err.find('\n', at);
        lines.push_back(run.err.substr(at, end - at));
        at = end == std::string::npos ? run.err.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 52U) << run.err;
    EXPECT_EQ(lines[0], "kivpack: " + bad + ":1:2: unknown0: unknown field");
    EXPECT_EQ(lines[50], "kivpack: and 10 more");
    EXPECT_EQ(lines[51], "kivpack: 60 errors in " + bad + "; nothing was written");
}

TEST_F(KivpackCommandTest, CommandLineAnswersWithItsExitCodeAndFirstLine)
{
    const std::string M = Manifest();
    const std::string pkg = m_scratch / "app.kiv";
    const std::string out = m_scratch / "out.kiv";
    const std::string dir = m_scratch / "x";
    ASSERT_EQ(RunKivpack({"build", M, "-o", pkg}, m_scratch).exitCode, 0);
    const std::string top =
        "kivpack builds packages from a JSON manifest, and inspects and extracts them.";
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::string firstLine; // of stderr when the exit code is 2, else of stdout
        bool prefixOnly = false;
    };
    const Case cases[] = {
        {{}, 2, "kivpack: no command (build, inspect or extract)"},
        {{"frobnicate"}, 2, "kivpack: unknown command 'frobnicate'"},
        {{"--json"}, 2, "kivpack: no command (build, inspect or extract)"},
        {{"--help"}, 0, top},
        {{"-h"}, 0, top},
        {{"help"}, 0, top},
        {{"help", "extract"}, 0, "Write a package's contents out as files"},
        {{"help", "frob"}, 2, "kivpack: help takes one command: build, inspect or extract"},
        {{"--version"}, 0, std::string("kivpack ") + kiv::settings::kVersion},
        {{"build", "--help"}, 0, "Build a package from a manifest"},
        {{"build", M, "-o", out, "--help"}, 0, "Build a package from a manifest"},
        {{"inspect", "--help"}, 0, "Show every field of a package"},
        {{"extract", "-h"}, 0, "Write a package's contents out as files"},
        {{"build"}, 2, "kivpack: MANIFEST is required"},
        {{"build", M}, 2, "kivpack: no output: give -o OUT or --bundle APP"},
        {{"build", M, "-o"}, 2, "kivpack: --output: 1 required OUT missing"},
        {{"build", M, "--output="}, 2, "kivpack: --output: 1 required OUT missing"},
        {{"build", M, "-o", "a", "-o", "b"},
         2,
         "kivpack: --output: At Most 1 required but received 2"},
        {{"build", M, "-o", "a", "--runtime", "r", "--bundle", "b"},
         2,
         "kivpack: --runtime and --bundle exclude each other"},
        {{"build", M, "-o", out, "--strip"},
         2,
         "kivpack: The following argument was not expected: --strip"},
        {{"inspect"}, 2, "kivpack: FILE is required"},
        {{"inspect", pkg, "--colour"},
         2,
         "kivpack: The following argument was not expected: --colour"},
        {{"inspect", pkg, "--colour=red"},
         2,
         "kivpack: The following argument was not expected: --colour=red"},
        {{"extract", pkg}, 2, "kivpack: --directory is required"},
        {{"extract", pkg, "b", "-d", dir},
         2,
         "kivpack: The following argument was not expected: b"},
        {{"build", M, "--output=" + out}, 0, "kivpack: wrote " + out + " (", true},
        {{"build", M, "-o" + out}, 0, "kivpack: wrote " + out + " (", true},
        {{"build", "--output", out, "--", M}, 0, "kivpack: wrote " + out + " (", true},
        {{"inspect", "--json", pkg}, 0, "{"},
        // With the secrets shown there is nothing to warn about on stderr.
        {{"extract", pkg, "--directory=" + dir, "--show-secrets"}, 0, "form0-main.swf"},
        {{"extract", "--show-secrets", "-d", dir, pkg}, 0, "form0-main.swf"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunKivpack(c.args, m_scratch);
        const std::string shown = testing::PrintToString(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.err;
        const std::string& text = c.exitCode == 2 ? run.err : run.out;
        const std::string first = FirstLine(text);
        if (c.prefixOnly) {
            EXPECT_EQ(first.substr(0, c.firstLine.size()), c.firstLine) << shown;
        } else {
            EXPECT_EQ(first, c.firstLine) << shown;
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(text.find("\nusage: kivpack"), FirstLine(text).size()) << shown << text;
            EXPECT_TRUE(run.out.empty()) << shown;
        } else {
            EXPECT_TRUE(run.err.empty()) << shown << run.err;
        }
    }
}

TEST_F(KivpackCommandTest, FailuresCarryTheSystemsReason)
{
    const std::string M = Manifest();
    const std::string folder = m_scratch / "folder";
    std::filesystem::create_directories(folder);
    const std::string missing = m_scratch / "missing";
    WriteText(m_scratch.Path() / "in" / "lost.json",
              R"({"forms": [{"name": "m", "movie": "gone.swf"}]})");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"build", M, "-o", folder}, "kivpack: cannot create " + folder + ": Is a directory"},
        {{"build", M, "-o", missing + "/x.kiv"},
         "kivpack: cannot create " + missing + "/x.kiv: No such file or directory"},
        {{"build", missing + ".json", "-o", m_scratch / "x.kiv"},
         "kivpack: " + missing + ".json: cannot read the manifest: No such file or directory"},
        {{"build", m_scratch / "in/lost.json", "-o", m_scratch / "x.kiv"},
         "kivpack: " + (m_scratch / "in/lost.json") + ":1:35: forms[0].movie: cannot read file \"" +
             (m_scratch / "in/gone.swf") + "\": No such file or directory"},
        {{"build", M, "-o", m_scratch / "x.exe", "--runtime", missing},
         "kivpack: cannot open the runtime " + missing + ": No such file or directory"},
        {{"build", M, "-o", m_scratch / "x.exe", "--runtime", folder},
         "kivpack: cannot read the runtime " + folder + ": Is a directory"},
        {{"inspect", missing}, "kivpack: " + missing + ": cannot open: No such file or directory"},
    };
    for (const auto& [args, expected] : cases) {
        const ToolRun run = RunKivpack(args, m_scratch);
        EXPECT_EQ(run.exitCode, 1) << testing::PrintToString(args);
        EXPECT_EQ(FirstLine(run.err), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "x.kiv"));
    EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "x.exe"));
}

TEST_F(KivpackCommandTest, BytesThatNeverReachTheDiskFailTheBuild)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    // A small package fits in the stream's buffer, so only the flush can tell; a large one fails
    // while it is written.
    std::vector<unsigned char> noise(1 << 20);
    std::uint32_t state = 1;
    for (unsigned char& byte : noise) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<unsigned char>(state >> 24);
    }
    WriteBytes(m_scratch.Path() / "in" / "big.bin", noise);
    WriteText(m_scratch.Path() / "in" / "big.json",
              R"({"forms": [{"name": "m", "movie": "main.swf"}], "files": ["big.bin"]})");
    for (const std::string& manifest : {Manifest(), m_scratch / "in/big.json"}) {
        const ToolRun run = RunKivpack({"build", manifest, "-o", "/dev/full"}, m_scratch);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(FirstLine(run.err), "kivpack: cannot write /dev/full: No space left on device");
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")); // not removed as a partial output
}

TEST_F(KivpackCommandTest, TruncatedPackageNamesFileAndOffset)
{
    const std::string out = m_scratch / "app.kiv";
    ASSERT_EQ(RunKivpack({"build", Manifest(), "-o", out}, m_scratch).exitCode, 0);
    const auto bytes = ReadBytes(out);
    for (const std::size_t keep :
         {std::size_t{6}, std::size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
        const std::string cut = m_scratch / ("cut" + std::to_string(keep) + ".kiv");
        WriteBytes(cut, {bytes.begin(), bytes.begin() + static_cast<long>(keep)});
        for (const char* command : {"inspect", "extract"}) {
            std::vector<std::string> args = {command, cut};
            if (std::string(command) == "extract") {
                args.insert(args.end(), {"-d", m_scratch / "never"});
            }
            const ToolRun run = RunKivpack(args, m_scratch);
            EXPECT_EQ(run.exitCode, 1) << keep;
            EXPECT_NE(run.err.find(cut), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("byte offset"), std::string::npos) << run.err;
            EXPECT_TRUE(run.out.empty()) << keep;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "never"));
}

} // namespace
