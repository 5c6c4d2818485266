// kivpack against packages that are wrong on purpose: images that inflate to more or less than
// they state, bombs, and names that climb out or do not fit.
#include "ToolTestSupport.h"

#include "hostile/HostilePackages.h"
#include "kivpack/PackageOpener.h"
#include "kivpack/Sha256.h"
#include "package/Package.h"
#include "package/PackageForm.h"
#include "package/PackageWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

namespace fs = std::filesystem;
using kiv::hostile::SHostilePackage;
using kiv::tooltest::CScratchDir;
using kiv::tooltest::ReadBytes;
using kiv::tooltest::RunKivpack;
using kiv::tooltest::ToolRun;
using nlohmann::json;

constexpr std::size_t kBombBytes = std::size_t{8} << 20;

class HostilePackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (SHostilePackage& hostile : kiv::hostile::HostilePackages(kBombBytes)) {
            const std::string path = m_scratch / (hostile.name + ".kiv");
            std::string error;
            ASSERT_TRUE(kiv::package::CPackageWriter::WritePackageFile(
                hostile.source, std::wstring(path.begin(), path.end()), error))
                << hostile.name << ": " << error;
            m_paths[hostile.name] = path;
        }
    }

    json Inspect(const std::string& name)
    {
        const ToolRun run = RunKivpack({"inspect", m_paths.at(name), "--json"}, m_scratch);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return json::parse(run.out, nullptr, false);
    }

    ToolRun Extract(const std::string& name)
    {
        return RunKivpack({"extract", m_paths.at(name), "-d", Folder(name).string()}, m_scratch);
    }

    fs::path Folder(const std::string& name) const { return m_scratch.Path() / ("x-" + name); }

    // Where the reader found the splash field, to hold the messages to.
    int SplashOffset(const std::string& name)
    {
        CPackage package;
        kiv::kivpack::PackageOrigin origin;
        std::string error;
        EXPECT_TRUE(kiv::kivpack::OpenPackage(m_paths.at(name), package, origin, error)) << error;
        return package.m_splashOffset;
    }

    CScratchDir m_scratch;
    std::map<std::string, std::string> m_paths;
};

TEST_F(HostilePackageTest, WrongStatedLengthsAreProblemsNamingFieldAndOffset)
{
    struct Case
    {
        const char* package;
        const char* field;
        const char* problem;
    };
    const Case cases[] = {
        {"splash-stated-long", "splashImage", "inflates to 10 bytes, not the stated 110 bytes"},
        {"tray-stated-short", "trayIconImage", "inflates past the stated 4 bytes"},
        {"splash-cut", "splashImage", "compressed data ends after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        const json d = Inspect(c.package);
        const std::string problem = d[c.field].value("problem", "");
        EXPECT_NE(problem.find(std::string(c.field) + " at offset "), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_FALSE(d[c.field].contains("sha256"));

        const ToolRun run = Extract(c.package);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(problem), std::string::npos) << run.err;
        // The rest is still extracted, and no half image is left behind.
        EXPECT_EQ(ReadBytes(Folder(c.package) / "files" / "readme.txt"),
                  (std::vector<unsigned char>{'o', 'k'}));
        EXPECT_TRUE(fs::exists(Folder(c.package) / "form0-main.swf"));
        for (const auto& entry : fs::directory_iterator(Folder(c.package))) {
            const std::string file = entry.path().filename().string();
            EXPECT_NE(file.rfind("splash", 0), 0U) << file;
            EXPECT_NE(file.rfind("trayicon", 0), 0U) << file;
        }
    }
}

TEST_F(HostilePackageTest, TheOffsetInTheMessageIsWhereTheFieldStarts)
{
    const std::string name = "splash-stated-long";
    const int offset = SplashOffset(name);
    const std::string problem = Inspect(name)["splashImage"].value("problem", "");
    EXPECT_NE(problem.find("at offset " + std::to_string(offset) + ":"), std::string::npos)
        << problem;
    // The field starts with its stored length, then the stated 110.
    const auto bytes = ReadBytes(m_paths.at(name));
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(offset) + 8);
    EXPECT_EQ(bytes[static_cast<std::size_t>(offset) + 4], 110);
}

TEST_F(HostilePackageTest, BombsAreDigestedAndWrittenWhileTheyInflate)
{
    std::vector<unsigned char> expected(kBombBytes, 0);
    expected[0] = 'B';
    expected[1] = 'M';
    const std::string sha = kiv::kivpack::Sha256Hex(expected.data(), expected.size());

    const json splash = Inspect("splash-bomb")["splashImage"];
    EXPECT_EQ(splash["inflatedLength"], kBombBytes);
    EXPECT_EQ(splash["sha256"], sha);
    EXPECT_EQ(Inspect("mask-bomb")["forms"][0]["mask"]["sha256"], sha);

    const ToolRun run = Extract("splash-bomb");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(Folder("splash-bomb") / "splash.bmp"), expected);
}

TEST_F(HostilePackageTest, NamesTooLongAreShortenedUniquelyAndReported)
{
    const ToolRun run = Extract("names-too-long");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::vector<unsigned char>> written;
    for (const auto& entry : fs::recursive_directory_iterator(Folder("names-too-long"))) {
        if (entry.is_regular_file()) {
            const std::string file = entry.path().filename().string();
            EXPECT_LE(file.size(), 255U) << file;
            written[file] = ReadBytes(entry.path());
        }
    }
    // The movie, the three long library names, each kept, and the manifest.
    EXPECT_EQ(written.size(), 5U);
    EXPECT_EQ(written.count("manifest.json"), 1U);
    std::multiset<unsigned char> contents;
    for (const auto& [file, bytes] : written) {
        if (file.size() > 200 && bytes.size() == 1) {
            contents.insert(bytes[0]);
        }
    }
    EXPECT_EQ(contents, (std::multiset<unsigned char>{'1', '2', '4'}));
    EXPECT_NE(run.err.find("name too long for the file system, written as"), std::string::npos);
    // Extensions survive the cut, and no character is split.
    EXPECT_EQ(std::count_if(written.begin(), written.end(),
                            [](const auto& w) {
                                return w.first.size() > 200 &&
                                       w.first.find(".txt") != std::string::npos;
                            }),
              2);
    for (const auto& [file, bytes] : written) {
        EXPECT_TRUE(file.empty() || (static_cast<unsigned char>(file.back()) & 0xC0) != 0xC0)
            << "ends in the middle of a character";
    }
}

TEST_F(HostilePackageTest, NamesThatClimbOrAlikeStayInsideAndApart)
{
    for (const char* name : {"names-climbing", "names-alike"}) {
        const ToolRun run = Extract(name);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_scratch.Path())) {
        const std::string file = entry.path().filename().string();
        for (const char* outside : {"escaped.txt", "up.txt", "absolute.txt", "drive.txt"}) {
            EXPECT_NE(file, outside) << entry.path();
        }
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "files") {
            ++files;
        }
    }
    EXPECT_EQ(files, 8U);
    EXPECT_FALSE(fs::exists("/etc/absolute.txt"));
}

// Links planted in the extract folder, each to somewhere outside it: extract refuses to write
// through them and the outside stays as it was.
TEST_F(HostilePackageTest, ExtractNeverWritesThroughAPlantedLink)
{
    struct Plant
    {
        const char* name;
        const char* link; // relative to the extract folder
        bool toFolder;    // the link points at a folder, else at a file
        bool dangling;
    };
    const Plant plants[] = {
        {"FileLink", "files/a_b", false, false},
        {"DanglingLink", "files/a_b", false, true},
        {"FolderOnTheWay", "files", true, false},
        {"MovieLink", "form0-main.swf", false, false},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.name);
        const fs::path folder = m_scratch.Path() / (std::string("plant-") + plant.name);
        const fs::path outside = m_scratch.Path() / (std::string("outside-") + plant.name);
        fs::create_directories(folder / "files");
        fs::create_directories(outside);
        const fs::path victim = outside / "victim";
        if (!plant.dangling) {
            kiv::tooltest::WriteBytes(victim, {'k', 'e', 'e', 'p'});
        }
        fs::remove_all(folder / plant.link);
        if (plant.toFolder) {
            fs::create_directory_symlink(outside, folder / plant.link);
        } else {
            fs::create_symlink(victim, folder / plant.link);
        }

        const ToolRun run =
            RunKivpack({"extract", m_paths.at("names-alike"), "-d", folder.string()}, m_scratch);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("is a link; not followed"), std::string::npos) << run.err;
        if (plant.dangling) {
            EXPECT_FALSE(fs::exists(victim));
        } else if (!plant.toFolder) {
            EXPECT_EQ(ReadBytes(victim), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
        }
        std::size_t outsideFiles = 0;
        for (const auto& entry : fs::directory_iterator(outside)) {
            outsideFiles += entry.path() != victim ? 1 : 0;
        }
        EXPECT_EQ(outsideFiles, 0U) << "written outside through " << plant.link;
        EXPECT_TRUE(fs::is_symlink(folder / plant.link));
    }
}

} // namespace
