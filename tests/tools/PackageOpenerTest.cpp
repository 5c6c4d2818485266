#include "ToolTestSupport.h"

#include "encryption/EncryptedString.h"
#include "kivpack/PackageOpener.h"
#include "kivpack/SafeFileName.h"
#include "kivpack/VariableText.h"
#include "package/Package.h"
#include "package/PackageWriter.h"

#include <gtest/gtest.h>

namespace {

using kiv::kivpack::OpenPackage;
using kiv::kivpack::PackageLayout;
using kiv::kivpack::PackageOrigin;
using kiv::package::CPackageWriter;
using kiv::package::PackageSource;
using kiv::tooltest::CScratchDir;

PackageSource SmallSource()
{
    PackageSource source;
    source.title = "small";
    source.forms.resize(1);
    source.forms[0].name = "main";
    source.forms[0].swf = kiv::tooltest::MakeMovie(8, 20, 10, false);
    source.files.push_back({"f.txt", {1, {'a', 'b'}}});
    source.globalVars.push_back({"g", "value", 1});
    source.splashImage = {'B', 'M', 0, 0, 0, 0};
    return source;
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

TEST(PackageOpener, EveryTruncationFailsWithFileNameAndOffset)
{
    CScratchDir scratch;
    const std::string whole = scratch / "whole.kiv";
    std::string error;
    ASSERT_TRUE(CPackageWriter::WritePackageFile(SmallSource(), Wide(whole), error)) << error;
    const auto bytes = kiv::tooltest::ReadBytes(whole);
    ASSERT_GT(bytes.size(), 100U);

    const std::string cut = scratch / "cut.kiv";
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        kiv::tooltest::WriteBytes(cut, {bytes.begin(), bytes.begin() + static_cast<long>(length)});
        CPackage package;
        PackageOrigin origin;
        error.clear();
        ASSERT_FALSE(OpenPackage(cut, package, origin, error)) << length;
        EXPECT_NE(error.find(cut), std::string::npos) << error;
        if (length >= 4) {
            // Past the version word it is recognisably a package: say where reading stopped.
            EXPECT_NE(error.find("byte offset"), std::string::npos) << length << ": " << error;
        }
    }
}

TEST(PackageOpener, FindsThePackageBehindTheMarkerOfARuntime)
{
    CScratchDir scratch;
    const std::string runtime = scratch / "runner.exe";
    std::vector<unsigned char> program = {'M', 'Z'};
    program.resize(5000, 0x90);
    kiv::tooltest::WriteBytes(runtime, program);
    const std::string packaged = scratch / "app.exe";
    std::string error;
    ASSERT_TRUE(
        CPackageWriter::AppendToProgram(SmallSource(), Wide(runtime), Wide(packaged), error))
        << error;

    CPackage package;
    PackageOrigin origin;
    ASSERT_TRUE(OpenPackage(packaged, package, origin, error)) << error;
    EXPECT_EQ(origin.layout, PackageLayout::Runtime);
    EXPECT_EQ(origin.packageOffset, 5000 + 8);
    EXPECT_EQ(package.m_strTitle, L"small");
}

TEST(PackageOpener, ProgramWithoutMarkerIsNoPackage)
{
    CScratchDir scratch;
    const std::string runtime = scratch / "runner.exe";
    kiv::tooltest::WriteText(runtime, "MZ just a program");
    CPackage package;
    PackageOrigin origin;
    std::string error;
    EXPECT_FALSE(OpenPackage(runtime, package, origin, error));
    EXPECT_NE(error.find("no package"), std::string::npos) << error;
    EXPECT_FALSE(OpenPackage(scratch / "missing.kiv", package, origin, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// A device never ends: reading it as a package would never finish.
TEST(PackageOpener, RefusesWhatIsNotARegularFile)
{
    CPackage package;
    PackageOrigin origin;
    std::string error;
    EXPECT_FALSE(OpenPackage("/dev/zero", package, origin, error));
    EXPECT_NE(error.find("/dev/zero: not a regular file"), std::string::npos) << error;
}

TEST(SafeFileName, KeepsEveryNameInsideItsFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"notes.txt", "notes.txt"},
        {"../../x", ".._.._x"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"/etc/passwd", "_etc_passwd"},
        {"a\\b", "a_b"},
        {"C:evil", "C_evil"},
        {"line\nbreak", "line_break"},
        {"ünïcödé.txt", "ünïcödé.txt"},
        {"...", "..."},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(kiv::kivpack::SafeFileName(name), expected) << name;
    }
}

TEST(VariableText, DecodesCiphertextOfEitherFlavour)
{
    const std::u32string texts[] = {U"Hello from the package", U"h\u00e9llo \U0001F600", U"x"};
    for (const std::u32string& text : texts) {
        for (unsigned size : {2U, 4U}) {
            CEncryptedString variable;
            const auto cipher = CEncryptedString::Encipher(text, size);
            variable.SetCipher(cipher.data(), static_cast<int>(cipher.size()));
            const auto decoded = kiv::kivpack::DecipherVariable(variable);
            // The texts hold one-, two- and four-byte UTF-8 characters only.
            std::string expected;
            for (char32_t c : text) {
                if (c < 0x80) {
                    expected += static_cast<char>(c);
                } else if (c < 0x800) {
                    expected += static_cast<char>(0xC0 | (c >> 6));
                    expected += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    expected += static_cast<char>(0xF0 | (c >> 18));
                    expected += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                    expected += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    expected += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            EXPECT_EQ(decoded.utf8, expected) << size;
            if (text.size() > 1) {
                EXPECT_EQ(decoded.wideCharSize, size);
            }
        }
    }
}

} // namespace
