// Writer → reader round trips over every package and form record version.
#include "PackageTestSupport.h"

#include "encryption/EncryptedString.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"

#include <algorithm>
#include <memory>

namespace kiv::package::test {
namespace {

// Decompresses and decrypts a record into a vector; the buffer UnPackDataAndDecrypt hands back is
// owned here and freed with delete[], and a failure gives an empty vector, the same as empty data.
Bytes Unpacked(const CPackageBinary& binary)
{
    unsigned char* data = nullptr;
    int length = 0;
    if (!binary.UnPackDataAndDecrypt(&data, length)) {
        return {};
    }
    std::unique_ptr<unsigned char[]> owned(data);
    return Bytes(data, data + length);
}

class PackageVersionTest : public PackageTest, public ::testing::WithParamInterface<int>
{
};

// Every version keeps the first group of fields and each later version adds one group, so for v a
// group's values are expected only when v is past the version that added it; e.g. v = 4 has
// modules, secure variables and files but no reserved strings.
TEST_P(PackageVersionTest, CarriesExactlyTheFieldsOfItsVersion)
{
    const int v = GetParam();
    PackageSource source = FullPackageSource();
    source.version = v;
    CPackage package;
    RoundTrip(source, package);

    EXPECT_EQ(package.m_packageVersion, v);
    EXPECT_EQ(package.m_projectType, 2);
    EXPECT_EQ(package.m_strTitle, L"Demo \u00e9t\u00e9");
    EXPECT_EQ(package.m_strReserved1, L"r1");
    EXPECT_TRUE(package.m_bTrayIcon);
    EXPECT_FALSE(package.m_bTaskbarButton);
    EXPECT_TRUE(package.m_bSplash);
    EXPECT_EQ(package.m_strReserved2, L"r2");
    EXPECT_EQ(package.m_splashWidth, 320);
    EXPECT_EQ(package.m_splashHeight, 200);
    EXPECT_EQ(package.m_splashTime, 1500);
    ASSERT_EQ(package.m_vPackageForms.size(), 2u);
    EXPECT_EQ(package.m_vPackageForms[1]->m_strName, L"second");

    // Modules arrived with version 2; the second was written as record version 3 with no data and
    // reads back with a null data pointer.
    ASSERT_EQ(package.m_vModules.size(), v > 1 ? 2u : 0u);
    if (v > 1) {
        EXPECT_EQ(Unpacked(*package.m_vModules[0]), (Bytes{9, 8, 7, 6}));
        EXPECT_EQ(package.m_vModules[1]->m_recordVersion, 3);
        EXPECT_EQ(package.m_vModules[1]->m_pData, nullptr);
    }
    ASSERT_EQ(package.m_mSecureVars.size(), v > 2 ? 2u : 0u);
    if (v > 2) {
        // Secure variables of kind 1 and kind 0 both read back as the same plain text.
        EXPECT_EQ(package.FindSecureVar(L"key")->GetString(), L"s\u00e9cret");
        EXPECT_EQ(package.FindSecureVar(L"plain")->GetString(), L"visible");
    }
    ASSERT_EQ(package.m_mFiles.size(), v > 3 ? 2u : 0u);
    if (v > 3) {
        EXPECT_EQ(Unpacked(*package.FindFile(L"data/readme.txt")), ToBytes("hello library"));
        EXPECT_EQ(package.FindFile(L"empty.bin")->m_length, 0);
    }
    ASSERT_EQ(package.m_vReservedStrings.size(), v > 4 ? 1u : 0u);
    if (v > 4) {
        EXPECT_EQ(package.m_vReservedStrings[0]->GetString(), L"reserved");
    }
    // The password flag arrives with version 5, its text only with version 7.
    EXPECT_EQ(package.m_bPassword, v > 4);
    EXPECT_EQ(package.m_splashSize, v > 5 ? 500 : 0);
    EXPECT_EQ(package.m_pSplash != nullptr, v > 5);
    EXPECT_EQ(package.m_strPassword, v > 6 ? L"open sesame" : L"");
    EXPECT_EQ(package.m_trayIconSize, v > 7 ? 90 : 0);
    // Global variable kinds 1 and 5 from FullPackageSource both read back as text.
    EXPECT_EQ(package.m_mGlobalVars.size(), v > 8 ? 2u : 0u);
    if (v > 8) {
        EXPECT_EQ(package.FindGlobalVar(L"g1")->GetString(), L"one");
        EXPECT_EQ(package.FindGlobalVar(L"g2")->GetString(), L"two");
    }
    // Of the seven texts only indexes 2 and 6 are checked; both come with version 10.
    EXPECT_EQ(package.m_strText[2], v > 9 ? L"legal" : L"");
    EXPECT_EQ(package.m_strText[6], v > 9 ? L"1.2.3" : L"");
    EXPECT_EQ(package.m_bReserved, v > 10);
}

// Range is half-open: versions 1 to 11, 11 being the version a default PackageSource writes, as
// EmptyNewestPackageReadsWithNoRecords checks.
INSTANTIATE_TEST_SUITE_P(AllVersions, PackageVersionTest, ::testing::Range(1, 12));

// A form record whose every field differs from the fresh-record value.
FormSource DistinctForm(int recordVersion)
{
    FormSource form;
    form.recordVersion = recordVersion;
    form.name = "f";
    form.centre = true;
    form.x = 11;
    form.y = 12;
    form.sizeUnit = 1;
    form.width = 640;
    form.height = 480;
    form.kind = 2;
    form.style = 5;
    form.startState = 2;
    form.topmost = true;
    form.reserved1 = 21;
    form.reserved2 = 22;
    form.alpha = 128;
    form.fadeDelay = 30;
    form.fadeIn = 1;
    form.fadeOut = 1;
    form.reserved = "res";
    form.escapeCloses = true;
    // A 120-byte movie with version byte 10, checked through m_swfLength and GetSWFVersion.
    form.swf = MakeMovie(120, 10);
    form.mask = Bytes(1000, 0x5A);
    form.backgroundColour = 0x00332211;
    // The fresh-record default is true, so records before version 4, which lack this field, read
    // back true.
    form.hideCaption = false;
    form.leftMouse = 2;
    form.middleMouse = 1;
    form.rightMouse = 1;
    form.windowTitle = "Title";
    form.positionUnit = 1;
    // Preview and extra are both read only from version 8 on, as m_previewLength 30 and
    // m_extraLength 2.
    form.preview = MakeMovie(30, 7, 4);
    form.extra = {4, 5};
    form.clip = true;
    form.clipColour = 0x00445566;
    form.clipWidth = 300;
    form.clipHeight = 200;
    return form;
}

class FormVersionTest : public PackageTest, public ::testing::WithParamInterface<int>
{
};

// Same scheme for form records, versions 1 to 10: fields checked before the mask are in every
// version; later ones read their DistinctForm value only past the version that added them and the
// fresh-record default otherwise.
TEST_P(FormVersionTest, CarriesExactlyTheFieldsOfItsVersion)
{
    const int f = GetParam();
    PackageSource source;
    source.forms = {DistinctForm(f)};
    CPackage package;
    RoundTrip(source, package);
    ASSERT_EQ(package.m_vPackageForms.size(), 1u);
    const CPackageForm& form = *package.m_vPackageForms[0];

    EXPECT_EQ(form.m_recordVersion, f);
    EXPECT_EQ(form.m_strName, L"f");
    EXPECT_TRUE(form.m_bCentre);
    EXPECT_EQ(form.m_x, 11);
    EXPECT_EQ(form.m_y, 12);
    EXPECT_EQ(form.m_sizeUnit, 1);
    EXPECT_EQ(form.m_width, 640);
    EXPECT_EQ(form.m_height, 480);
    EXPECT_EQ(form.m_kind, 2);
    EXPECT_EQ(form.m_style, 5);
    EXPECT_TRUE(form.m_bMaximiseButton);
    EXPECT_TRUE(form.m_bMinimiseButton);
    EXPECT_TRUE(form.m_bCloseButton);
    EXPECT_EQ(form.m_startState, 2);
    EXPECT_TRUE(form.m_bScale);
    EXPECT_TRUE(form.m_bKeepAspect);
    EXPECT_TRUE(form.m_bVisible);
    EXPECT_TRUE(form.m_bTopmost);
    EXPECT_EQ(form.m_reserved1, 21);
    EXPECT_EQ(form.m_reserved2, 22);
    EXPECT_EQ(form.m_alpha, 128);
    EXPECT_EQ(form.m_fadeDelay, 30);
    EXPECT_EQ(form.m_fadeIn, 1);
    EXPECT_EQ(form.m_fadeOut, 1);
    EXPECT_EQ(form.m_strReserved, L"res");
    EXPECT_TRUE(form.m_bEscapeCloses);
    EXPECT_TRUE(form.m_bAltF4Closes);
    EXPECT_EQ(form.m_swfLength, 120);
    EXPECT_EQ(form.GetSWFVersion(), 10);

    // The mask came with version 2; e.g. f = 1 leaves m_maskSize 0 and no mask buffer.
    EXPECT_EQ(form.m_maskSize, f > 1 ? 1000 : 0);
    EXPECT_EQ(form.m_pMask != nullptr, f > 1);
    EXPECT_EQ(form.m_backgroundColour, f > 2 ? 0x00332211u : 0u);
    EXPECT_EQ(form.m_bHideCaption, f <= 3);
    EXPECT_EQ(form.m_leftMouse, f > 4 ? 2 : 0);
    EXPECT_EQ(form.m_middleMouse, f > 4 ? 1 : 0);
    EXPECT_EQ(form.m_rightMouse, f > 4 ? 1 : 0);
    // Before version 6 the title falls back to the fresh-record default "form".
    EXPECT_EQ(form.m_strWindowTitle, f > 5 ? L"Title" : L"form");
    EXPECT_EQ(form.m_positionUnit, f > 6 ? 1 : 0);
    EXPECT_EQ(form.m_previewLength, f > 7 ? 30 : 0);
    EXPECT_EQ(form.m_extraLength, f > 7 ? 2 : 0);
    EXPECT_EQ(form.m_bClip, f > 8);
    EXPECT_EQ(form.m_clipColour, f > 8 ? 0x00445566u : 0u);
    EXPECT_EQ(form.m_clipWidth, f > 9 ? 300 : 0);
    EXPECT_EQ(form.m_clipHeight, f > 9 ? 200 : 0);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, FormVersionTest, ::testing::Range(1, 11));

// These are the values FormVersionTest expects from records too old to hold a field.
TEST(PackageFormDefaults, FreshRecordHoldsTheDocumentedDefaults)
{
    const CPackageForm form;
    EXPECT_TRUE(form.m_strName.empty());
    EXPECT_EQ(form.m_strWindowTitle, L"form");
    EXPECT_TRUE(form.m_bHideCaption);
    EXPECT_FALSE(form.m_bAltF4Closes);
    EXPECT_FALSE(form.m_bVisible);
    EXPECT_EQ(form.m_width, 0);
    EXPECT_EQ(form.m_alpha, 0);
    EXPECT_EQ(form.m_pSwf, nullptr);
    EXPECT_EQ(form.GetSWFVersion(), 0);
}

TEST_F(PackageTest, EmptyNewestPackageReadsWithNoRecords)
{
    PackageSource source;
    source.title.clear();
    CPackage package;
    RoundTrip(source, package);
    // A default PackageSource is written as version 11 even with nothing in it.
    EXPECT_EQ(package.m_packageVersion, 11);
    EXPECT_TRUE(package.m_strTitle.empty());
    EXPECT_TRUE(package.m_vPackageForms.empty());
    EXPECT_TRUE(package.m_vModules.empty());
    EXPECT_TRUE(package.m_mSecureVars.empty());
    EXPECT_TRUE(package.m_mFiles.empty());
    EXPECT_TRUE(package.m_mGlobalVars.empty());
    EXPECT_EQ(package.m_pSplash, nullptr);
    EXPECT_EQ(package.m_pTrayIcon, nullptr);
    unsigned char* image = nullptr;
    int length = 0;
    // With no splash or tray icon stored, both unpacks fail and leave the output pointer null.
    EXPECT_FALSE(package.UnpackSplashToRam(&image, length));
    EXPECT_FALSE(package.UnpackTrayIconToRam(&image, length));
    EXPECT_EQ(image, nullptr);
}

TEST_F(PackageTest, FormWithEmptyMovieAndStringsHoldsNoData)
{
    PackageSource source;
    FormSource form;
    // An empty window title is written as an empty string and reads back empty rather than as the
    // "form" default.
    form.windowTitle.clear();
    source.forms = {form};
    CPackage package;
    RoundTrip(source, package);
    const CPackageForm& read = *package.m_vPackageForms.at(0);
    EXPECT_TRUE(read.m_strName.empty());
    EXPECT_TRUE(read.m_strWindowTitle.empty());
    EXPECT_EQ(read.m_pSwf, nullptr);
    EXPECT_EQ(read.m_swfLength, 0);
    EXPECT_EQ(read.m_pMask, nullptr);
    unsigned char* movie = nullptr;
    int length = 0;
    // No movie, mask or preview was stored, so each unpack fails.
    EXPECT_FALSE(read.UnpackSWFToRam(&movie, length));
    EXPECT_FALSE(read.UnpackMaskToRam(&movie, length));
    EXPECT_FALSE(read.UnpackPreviewToRam(&movie, length));
}

TEST_F(PackageTest, NewerPackageVersionReadsAsTheNewestKnown)
{
    PackageSource source = FullPackageSource();
    const std::filesystem::path path = WritePackage(source);
    Bytes bytes = ReadAll(path);
    bytes[0] = 12; // the version is the first int32
    WriteAll(path, bytes);
    CPackage package;
    // Version 12 is newer than any known layout yet still reads: m_packageVersion keeps 12 and the
    // version-11 fields, the reserved flag and the texts, are present.
    ASSERT_TRUE(ReadPackage(path, package));
    EXPECT_EQ(package.m_packageVersion, 12);
    EXPECT_TRUE(package.m_bReserved);
    EXPECT_EQ(package.m_strText[6], L"1.2.3");
}

TEST_F(PackageTest, DuplicateNamesKeepTheLaterEntry)
{
    PackageSource source;
    source.wideCharSize = static_cast<unsigned>(sizeof(wchar_t));
    // The third entry repeats "same"; the map keeps one key, holding the later data.
    source.files = {{"same", BinarySource{1, ToBytes("first")}},
                    {"other", BinarySource{1, ToBytes("x")}},
                    {"same", BinarySource{1, ToBytes("second")}}};
    // Duplicate variable names of different kinds also resolve to the later value.
    source.secureVars = {{"v", "early", 1}, {"v", "late", 0}};
    source.globalVars = {{"g", "early", 0}, {"g", "late", 1}};
    CPackage package;
    RoundTrip(source, package);
    EXPECT_EQ(package.m_mFiles.size(), 2u);
    EXPECT_EQ(Unpacked(*package.FindFile(L"same")), ToBytes("second"));
    EXPECT_EQ(package.FindSecureVar(L"v")->GetString(), L"late");
    EXPECT_EQ(package.FindGlobalVar(L"g")->GetString(), L"late");
    // Lookups are case-sensitive and give nullptr for an absent name.
    EXPECT_EQ(package.FindFile(L"SAME"), nullptr);
    EXPECT_EQ(package.FindGlobalVar(L"missing"), nullptr);
}

TEST_F(PackageTest, VariablesOfBothKindsReadBackAsText)
{
    PackageSource source;
    source.wideCharSize = static_cast<unsigned>(sizeof(wchar_t));
    // A four-byte UTF-8 sequence beyond the Basic Multilingual Plane must read back the same for
    // both variable kinds, and an empty kind-1 value reads as an empty string.
    const std::string beyondBmp = "\xF0\x9F\x8E\x89 party";
    source.globalVars = {{"cipher", beyondBmp, 1}, {"plain", beyondBmp, 0}, {"empty", "", 1}};
    CPackage package;
    RoundTrip(source, package);
    const std::wstring expected = L"\U0001F389 party";
    EXPECT_EQ(package.FindGlobalVar(L"cipher")->GetString(), expected);
    EXPECT_EQ(package.FindGlobalVar(L"plain")->GetString(), expected);
    EXPECT_EQ(package.FindGlobalVar(L"empty")->GetString(), L"");
    // Kind 1 is stored as ciphertext, so the text is nowhere in the file.
    const Bytes file = ReadAll(PathOf("package.dat"));
    const std::string party = "party";
    EXPECT_EQ(std::search(file.begin(), file.end(), party.begin(), party.end()), file.end());
}

TEST_F(PackageTest, ReadingAgainReplacesTheEarlierContent)
{
    CPackage package;
    RoundTrip(FullPackageSource(), package);
    PackageSource small;
    small.title = "second";
    // Reading a second package into the same object drops the first one's forms, variables and
    // splash.
    RoundTrip(small, package);
    EXPECT_EQ(package.m_strTitle, L"second");
    EXPECT_TRUE(package.m_vPackageForms.empty());
    EXPECT_TRUE(package.m_mGlobalVars.empty());
    EXPECT_EQ(package.m_pSplash, nullptr);
}

TEST_F(PackageTest, AddFormTakesOwnershipAndCloseEmptiesEverything)
{
    CPackage package;
    RoundTrip(FullPackageSource(), package);
    package.AddForm(new CPackageForm);
    // AddForm appends to the two forms read from the package; after Close every collection is
    // empty and the tray icon pointer and length are reset.
    EXPECT_EQ(package.m_vPackageForms.size(), 3u);
    package.Close();
    EXPECT_TRUE(package.m_vPackageForms.empty());
    EXPECT_TRUE(package.m_vModules.empty());
    EXPECT_TRUE(package.m_mSecureVars.empty());
    EXPECT_TRUE(package.m_vReservedStrings.empty());
    EXPECT_EQ(package.m_pTrayIcon, nullptr);
    EXPECT_EQ(package.m_trayIconLength, 0);
}

} // namespace
} // namespace kiv::package::test
