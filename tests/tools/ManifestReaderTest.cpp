#include "ToolTestSupport.h"

#include "kivpack/ManifestFields.h"
#include "kivpack/ManifestReader.h"

#include <gtest/gtest.h>

namespace {

using kiv::kivpack::CManifestReader;
using kiv::kivpack::Flavour;
using kiv::kivpack::NearestName;
using kiv::package::FormSource;
using kiv::package::PackageSource;
using kiv::tooltest::CScratchDir;
using kiv::tooltest::WriteBytes;
using kiv::tooltest::WriteText;

class ManifestReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_movie = kiv::tooltest::MakeMovie(8, 100, 50, false);
        WriteBytes(m_scratch.Path() / "movies" / "a.swf", m_movie);
        WriteBytes(m_scratch.Path() / "img" / "mask.bmp", {'B', 'M', 1, 2, 3});
        WriteBytes(m_scratch.Path() / "lib" / "notes.txt", {'n', 'o', 't', 'e'});
    }

    bool Read(const std::string& json, PackageSource& source, std::string& error,
              Flavour flavour = Flavour::Windows)
    {
        const std::string path = m_scratch / "manifest.json";
        WriteText(path, json);
        return m_reader.Read(path, flavour, source, error);
    }

    // The errors without the manifest's path, "LINE:COLUMN: FIELD: MESSAGE".
    std::vector<std::string> Errors(const std::string& json)
    {
        PackageSource source;
        std::string error;
        EXPECT_FALSE(Read(json, source, error)) << json;
        const std::string prefix = m_scratch / "manifest.json:";
        std::vector<std::string> errors;
        for (const std::string& line : m_reader.Errors()) {
            EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
            errors.push_back(line.substr(prefix.size()));
        }
        return errors;
    }

    CScratchDir m_scratch;
    CManifestReader m_reader;
    std::vector<unsigned char> m_movie;
};

TEST_F(ManifestReaderTest, EveryFieldReachesThePackageSource)
{
    const std::string json = R"({
      "target": "mac", "packageVersion": 9, "formVersion": 7, "projectType": "kiosk",
      "title": "T", "taskbarButton": false, "reserved1": "r1", "reserved2": "r2",
      "reservedFlag": true, "reservedStrings": [{"name": "n", "value": "v", "kind": 0}],
      "splash": {"image": "img/mask.bmp", "width": 10, "height": 20, "time": 30},
      "trayIcon": {"show": false, "image": "img/mask.bmp"},
      "password": {"text": "pw"},
      "texts": ["a", "b", "c", "d", "e", "f", "g"],
      "forms": [{
        "name": "main", "movie": "movies/a.swf", "recordVersion": 10, "windowTitle": "W",
        "centre": true, "x": -5, "y": 7, "positionUnit": "percent", "width": 11, "height": 12,
        "sizeUnit": 1, "kind": "shaped", "style": "none", "maximiseButton": false,
        "minimiseButton": false, "closeButton": false, "startState": "maximised",
        "scale": false, "keepAspect": false, "visible": false, "topmost": true, "alpha": 99,
        "fadeDelay": 4, "fadeIn": true, "fadeOut": 1, "escapeCloses": true,
        "altF4Closes": false, "mask": "img/mask.bmp", "backgroundColour": "#112233",
        "hideCaption": true, "leftMouse": "drag", "middleMouse": "ignore", "rightMouse": 2,
        "preview": "movies/a.swf", "extra": "lib/notes.txt", "clip": true,
        "clipColour": "#A0B0C0", "clipWidth": 300, "clipHeight": 200,
        "reserved1": 8, "reserved2": 9, "reserved": "rs"
      }, {"name": "second", "movie": "movies/a.swf"}],
      "modules": ["lib/notes.txt", {"file": "lib/notes.txt", "recordVersion": 3}],
      "files": ["lib/notes.txt", {"name": "renamed.txt", "file": "lib/notes.txt"}],
      "globalVariables": [{"name": "g", "value": "gv", "kind": "plain"}],
      "secureVariables": {"s": "sv"}
    })";
    PackageSource source;
    std::string error;
    ASSERT_TRUE(Read(json, source, error)) << error;

    EXPECT_EQ(source.wideCharSize, 4U);
    EXPECT_EQ(source.version, 9);
    EXPECT_EQ(source.projectType, 2);
    EXPECT_EQ(source.title, "T");
    EXPECT_FALSE(source.taskbarButton);
    EXPECT_EQ(source.reserved1, "r1");
    EXPECT_EQ(source.reserved2, "r2");
    EXPECT_TRUE(source.reserved);
    ASSERT_EQ(source.reservedStrings.size(), 1U);
    EXPECT_EQ(source.reservedStrings[0].kind, 0);
    EXPECT_TRUE(source.splash);
    EXPECT_EQ(source.splashImage.size(), 5U);
    EXPECT_EQ(source.splashWidth, 10);
    EXPECT_EQ(source.splashHeight, 20);
    EXPECT_EQ(source.splashTime, 30);
    EXPECT_FALSE(source.trayIcon);
    EXPECT_EQ(source.trayIconImage.size(), 5U);
    EXPECT_TRUE(source.password);
    EXPECT_EQ(source.passwordText, "pw");
    EXPECT_EQ(source.texts[6], "g");

    ASSERT_EQ(source.forms.size(), 2U);
    const FormSource& f = source.forms[0];
    EXPECT_EQ(f.recordVersion, 10);
    EXPECT_EQ(source.forms[1].recordVersion, 7); // formVersion is the default
    EXPECT_EQ(f.name, "main");
    EXPECT_EQ(f.swf, m_movie);
    EXPECT_EQ(f.windowTitle, "W");
    EXPECT_TRUE(f.centre);
    EXPECT_EQ(f.x, -5);
    EXPECT_EQ(f.y, 7);
    EXPECT_EQ(f.positionUnit, 1);
    EXPECT_EQ(f.width, 11);
    EXPECT_EQ(f.height, 12);
    EXPECT_EQ(f.sizeUnit, 1);
    EXPECT_EQ(f.kind, 2);
    EXPECT_EQ(f.style, 5);
    EXPECT_FALSE(f.maximiseButton);
    EXPECT_FALSE(f.minimiseButton);
    EXPECT_FALSE(f.closeButton);
    EXPECT_EQ(f.startState, 2);
    EXPECT_FALSE(f.scale);
    EXPECT_FALSE(f.keepAspect);
    EXPECT_FALSE(f.visible);
    EXPECT_TRUE(f.topmost);
    EXPECT_EQ(f.alpha, 99);
    EXPECT_EQ(f.fadeDelay, 4);
    EXPECT_EQ(f.fadeIn, 1);
    EXPECT_EQ(f.fadeOut, 1);
    EXPECT_TRUE(f.escapeCloses);
    EXPECT_FALSE(f.altF4Closes);
    EXPECT_EQ(f.mask.size(), 5U);
    EXPECT_EQ(f.backgroundColour, 0x332211U); // stored blue-green-red
    EXPECT_TRUE(f.hideCaption);
    EXPECT_EQ(f.leftMouse, 2);
    EXPECT_EQ(f.middleMouse, 1);
    EXPECT_EQ(f.rightMouse, 2);
    EXPECT_EQ(f.preview, m_movie);
    EXPECT_EQ(f.extra.size(), 4U);
    EXPECT_TRUE(f.clip);
    EXPECT_EQ(f.clipColour, 0xC0B0A0U);
    EXPECT_EQ(f.clipWidth, 300);
    EXPECT_EQ(f.clipHeight, 200);
    EXPECT_EQ(f.reserved1, 8);
    EXPECT_EQ(f.reserved2, 9);
    EXPECT_EQ(f.reserved, "rs");

    ASSERT_EQ(source.modules.size(), 2U);
    EXPECT_EQ(source.modules[1].recordVersion, 3);
    ASSERT_EQ(source.files.size(), 2U);
    EXPECT_EQ(source.files[0].first, "notes.txt");
    EXPECT_EQ(source.files[1].first, "renamed.txt");
    ASSERT_EQ(source.globalVars.size(), 1U);
    EXPECT_EQ(source.globalVars[0].kind, 0);
    ASSERT_EQ(source.secureVars.size(), 1U);
    EXPECT_EQ(source.secureVars[0].name, "s");
    EXPECT_EQ(source.secureVars[0].value, "sv");
    EXPECT_EQ(source.secureVars[0].kind, 1);
}

TEST_F(ManifestReaderTest, AbsentFieldsKeepTheWriterDefaults)
{
    PackageSource source;
    std::string error;
    ASSERT_TRUE(
        Read(R"({"forms": [{"name": "m", "movie": "movies/a.swf"}]})", source, error, Flavour::Mac))
        << error;
    const PackageSource defaults;
    const FormSource formDefaults;
    EXPECT_EQ(source.wideCharSize, 4U); // the caller's flavour
    EXPECT_EQ(source.version, defaults.version);
    EXPECT_EQ(source.taskbarButton, defaults.taskbarButton);
    EXPECT_FALSE(source.splash);
    EXPECT_FALSE(source.trayIcon);
    EXPECT_FALSE(source.password);
    const FormSource& f = source.forms.at(0);
    EXPECT_EQ(f.recordVersion, formDefaults.recordVersion);
    EXPECT_EQ(f.width, formDefaults.width);
    EXPECT_EQ(f.alpha, formDefaults.alpha);
    EXPECT_EQ(f.windowTitle, formDefaults.windowTitle);
    EXPECT_EQ(f.backgroundColour, formDefaults.backgroundColour);
    EXPECT_EQ(f.altF4Closes, formDefaults.altF4Closes);
    EXPECT_EQ(f.hideCaption, formDefaults.hideCaption);
}

TEST_F(ManifestReaderTest, ErrorsNameTheField)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"forms": [{"name": "m", "movie": "movies/a.swf", "width": "wide"}]})",
         "forms[0].width: expected an integer"},
        {R"({"forms": [{"name": "m", "movie": "movies/a.swf", "colour": 1}]})",
         "forms[0].colour: unknown field"},
        {R"({"forms": [{"name": "m"}]})", "forms[0].movie: missing"},
        {R"({"forms": [{"movie": "movies/a.swf"}]})", "forms[0].name: missing"},
        {R"({"forms": [{"name": "m", "movie": "movies/none.swf"}]})",
         "forms[0].movie: cannot read file"},
        {R"({"forms": [{"name": "m", "movie": "movies/a.swf", "backgroundColour": "red"}]})",
         "forms[0].backgroundColour: expected a colour"},
        {R"({"forms": [{"name": "m", "movie": "movies/a.swf", "kind": "round"}]})",
         "forms[0].kind: expected one of"},
        {R"({"forms": [{"name": "m", "movie": "movies/a.swf", "alpha": 300}]})",
         "forms[0].alpha: must be 0..255"},
        {R"({"packageVersion": 12})", "packageVersion: must be 1..11"},
        {R"({"formVersion": 0})", "formVersion: must be 1..10"},
        {R"({"target": "linux"})", "target: expected one of"},
        {R"({"texts": ["1","2","3","4","5","6","7","8"]})", "texts: at most 7"},
        {R"({"files": [{"file": "lib/notes.txt", "name": ""}]})", "files[0].name:"},
        {R"({"secureVariables": [{"value": "x"}]})", "secureVariables[0].name: missing"},
        {R"({"globalVariables": {"a": 1}})", "globalVariables.a: expected a string"},
        {R"({"splash": {"image": "img/none.png"}})", "splash.image: cannot read file"},
        {R"({"forms": {}})", "forms: expected an array"},
        {R"([1, 2])", "expected an object"},
        {R"({"title": "x",})", "manifest.json:1:15: not valid JSON: syntax error"},
    };
    for (const auto& [json, expected] : cases) {
        PackageSource source;
        std::string error;
        EXPECT_FALSE(Read(json, source, error)) << json;
        EXPECT_NE(error.find(expected), std::string::npos) << json << "\n-> " << error;
        EXPECT_NE(error.find("manifest.json"), std::string::npos) << error;
    }
}

TEST_F(ManifestReaderTest, PathsAreRelativeToTheManifestNotTheWorkingFolder)
{
    const auto sub = m_scratch.Path() / "project";
    WriteBytes(sub / "m.swf", m_movie);
    WriteText(sub / "manifest.json", R"({"forms": [{"name": "m", "movie": "m.swf"}]})");
    PackageSource source;
    std::string error;
    ASSERT_TRUE(m_reader.Read((sub / "manifest.json").string(), Flavour::Windows, source, error))
        << error;
    EXPECT_EQ(source.forms.at(0).swf, m_movie);
}

TEST_F(ManifestReaderTest, NonSwfMovieIsAWarningNotAnError)
{
    WriteText(m_scratch.Path() / "movies" / "text.swf", "not a movie at all");
    PackageSource source;
    std::string error;
    ASSERT_TRUE(Read(R"({"forms": [{"name": "m", "movie": "movies/text.swf"}]})", source, error));
    ASSERT_EQ(m_reader.Warnings().size(), 1U);
    EXPECT_NE(m_reader.Warnings()[0].find("forms[0].movie"), std::string::npos);
}

TEST_F(ManifestReaderTest, EveryErrorIsReportedAtItsLineAndColumn)
{
    const std::string json = "{\n"
                             "  \"title\": 5,\n"
                             "  \"splash\": {\"image\": \"img/none.png\", \"tiem\": 3},\n"
                             "  \"fo\\u0072ms\": [\n"
                             "    {\"name\": \"a\", \"movie\": \"movies/a.swf\", \"alpha\": 300},\n"
                             "    {\"movie\": \"movies/a.swf\",\n"
                             "     \"kind\": \"alpah\"}\n"
                             "  ],\n"
                             "  \"texts\": [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"],\n"
                             "  \"globalVariables\": {\"a\": 1, \"b\": [], \"c\": \"ok\"}\n"
                             "}";
    const std::vector<std::string> expected = {
        "2:12: title: expected a string",
        "3:23: splash.image: cannot read file \"" + (m_scratch / "img/none.png") +
            "\": No such file or directory",
        "3:39: splash.tiem: unknown field; did you mean \"time\"?",
        "5:53: forms[0].alpha: must be 0..255, got 300",
        "6:5: forms[1].name: missing (every form needs a name)",
        "7:14: forms[1].kind: expected one of \"normal\", \"alpha\", \"shaped\", \"transparent\" "
        "or "
        "an integer; did you mean \"alpha\"?",
        "9:41: texts: at most 7 texts, got 8",
        "10:28: globalVariables.a: expected a string value",
        "10:36: globalVariables.b: expected a string value",
    };
    EXPECT_EQ(Errors(json), expected);
}

TEST_F(ManifestReaderTest, SyntaxErrorsAndRepeatedKeysHaveTheirPlaceToo)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"{\n  \"title\": \"x\",\n}",
         {"3:1: not valid JSON: syntax error while parsing object key - unexpected '}'; expected "
          "string literal"}},
        {"{\"title\": \"x\",\n \"title\": \"y\"}",
         {"2:2: title: given twice (also at line 1, column 2)"}},
        {"{\"forms\": [{\"name\": \"m\", \"movie\": \"movies/a.swf\", \"x\": 1, \"x\": 2}]}",
         {"1:59: forms[0].x: given twice (also at line 1, column 51)"}},
        // A byte order mark is no column; a key may be escaped.
        {"\xEF\xBB\xBF{\"ti\\u0074le\": 1}", {"1:16: title: expected a string"}},
    };
    for (const auto& [json, expected] : cases) {
        EXPECT_EQ(Errors(json), expected) << json;
    }
}

TEST_F(ManifestReaderTest, DeepNestingIsWalkedPastNotInto)
{
    const std::size_t depth = 100000;
    const std::string json =
        R"({"texts": [)" + std::string(depth, '[') + std::string(depth, ']') + R"(], "forms": 1})";
    EXPECT_EQ(Errors(json), (std::vector<std::string>{"1:12: texts[0]: expected a string",
                                                      "1:" + std::to_string(json.size() - 1) +
                                                          ": forms: expected an array"}));
}

TEST(ManifestNearestName, SuggestsOnlyWhatLooksLikeASlip)
{
    const std::vector<std::string> names = {
        "backgroundColour", "clipColour", "height", "width", "x", "y",
        "windowTitle",      "forms",      "files"};
    const std::pair<const char*, const char*> cases[] = {
        {"backgroundColor", "backgroundColour"},  // one edit
        {"BackgroundColour", "backgroundColour"}, // case alone
        {"bgColour", ""},                         // too far
        {"heigth", "height"},                     // two edits
        {"hieght", "height"},
        {"windowTitel", "windowTitle"},
        {"bakgroundColr", "backgroundColour"}, // three edits, within a third of the length
        {"windwoTilte", ""},                   // four edits, beyond it
        {"z", ""},                             // one letter is no slip of another
        {"colour", ""},
        {"form", "forms"},
        {"background", ""},
    };
    for (const auto& [word, expected] : cases) {
        EXPECT_EQ(NearestName(word, names), expected) << word;
    }
}

TEST_F(ManifestReaderTest, FormNamesMustBeThereAndDiffer)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {R"({"forms": [{"name": "", "movie": "movies/a.swf"}]})",
         {"1:21: forms[0].name: empty (movies address a form by its name)"}},
        {R"({"forms": [{"name": "m", "movie": "movies/a.swf"}, {"name": "m", "movie": "movies/a.swf"}, {"name": "m", "movie": "movies/a.swf"}]})",
         {"1:61: forms[1].name: \"m\" is already the name of forms[0]",
          "1:101: forms[2].name: \"m\" is already the name of forms[0]"}},
        {R"({"forms": [{"movie": "movies/a.swf"}]})",
         {"1:12: forms[0].name: missing (every form needs a name)"}},
    };
    for (const auto& [json, expected] : cases) {
        EXPECT_EQ(Errors(json), expected) << json;
    }
    // Names differing in case are different names to the runtime.
    PackageSource source;
    std::string error;
    EXPECT_TRUE(Read(R"({"forms": [{"name": "m", "movie": "movies/a.swf"},
                                  {"name": "M", "movie": "movies/a.swf"}]})",
                     source, error))
        << error;
}

TEST_F(ManifestReaderTest, SizesAndTimesMustNotBeNegative)
{
    const char* formFields[] = {"width", "height", "clipWidth", "clipHeight", "fadeDelay"};
    for (const char* field : formFields) {
        const std::string form = R"({"forms": [{"name": "m", "movie": "movies/a.swf", ")" +
                                 std::string(field) + R"(": )";
        EXPECT_EQ(Errors(form + "-1}]}"),
                  std::vector<std::string>{"1:" + std::to_string(form.size() + 1) + ": forms[0]." +
                                           field + ": must not be negative, got -1"});
        PackageSource source;
        std::string error;
        EXPECT_TRUE(Read(form + "0}]}", source, error)) << error;
    }
    for (const char* field : {"width", "height", "time"}) {
        const std::string splash = R"({"splash": {")" + std::string(field) + R"(": )";
        EXPECT_EQ(Errors(splash + "-2147483648}}"),
                  std::vector<std::string>{"1:" + std::to_string(splash.size() + 1) + ": splash." +
                                           field + ": must not be negative, got -2147483648"});
    }
    // Positions may be negative: a form can start off the screen's left edge.
    PackageSource source;
    std::string error;
    EXPECT_TRUE(Read(R"({"forms": [{"name": "m", "movie": "movies/a.swf", "x": -10, "y": -10}]})",
                     source, error))
        << error;
}

TEST_F(ManifestReaderTest, SchemaKeyIsForEditorsOnly)
{
    PackageSource source;
    std::string error;
    EXPECT_TRUE(
        Read(R"({"$schema": "../docs/kivpack-manifest.schema.json", "title": "T"})", source, error))
        << error;
    EXPECT_EQ(source.title, "T");
    EXPECT_EQ(Errors(R"({"$schema": 1})"),
              std::vector<std::string>{"1:13: $schema: expected a string"});
    EXPECT_EQ(Errors(R"({"forms": [{"$schema": "x", "name": "m", "movie": "movies/a.swf"}]})"),
              std::vector<std::string>{"1:13: forms[0].$schema: unknown field"});
}

} // namespace
