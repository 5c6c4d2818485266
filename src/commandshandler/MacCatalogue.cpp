// The Mac catalogue, in the order the movie receives it.
#include "commandshandler/DescriptionCatalogue.h"

namespace kiv::description {

using namespace catalogue;

namespace {

constexpr wchar_t kString[] = L"string";
constexpr wchar_t kInteger[] = L"integer";
constexpr wchar_t kBoolean[] = L"boolean";
constexpr wchar_t kArray[] = L"array";
constexpr wchar_t kPpsv[] = L"ppsv";
constexpr wchar_t kGet[] = L"get";
constexpr wchar_t kSet[] = L"set";
constexpr wchar_t kGetSet[] = L"getset";
// Access texts; "@set" is used only by the @Forms entry.
constexpr wchar_t kCtorSet[] = L"@set";
constexpr wchar_t kSpace[] = L" ";
// kSpace holds one space and kEmpty nothing; properties below pick one or the other as their last
// argument.
constexpr wchar_t kEmpty[] = L"";

} // namespace

namespace catalogue {

// A function because the catalogue lists the class twice; both entries come from this one
// definition, so they stay identical.
SCatalogueEntry HttpClass()
{
    // id is set-only with "-1", as in the Browser, FTP and QuickTime classes.
    return Entry(L"@HTTP", {Prop(L"id", kInteger, kSet, L"-1")});
}

SCatalogueEntry BrowserClass()
{
    return Entry(L"@Browser", {
                                  Prop(L"id", kInteger, kSet, L"-1"),
                                  Prop(L"width", kInteger, kGetSet, L"300"),
                                  Prop(L"height", kInteger, kGetSet, L"200"),
                                  Prop(L"x", kInteger, kGetSet, L"0"),
                                  Prop(L"y", kInteger, kGetSet, L"0"),
                                  Prop(L"url", kString, kGetSet, L"0"),
                                  Prop(L"visible", kBoolean, kGetSet, L"true"),
                                  Prop(L"source", kString, kGetSet, L"0"),
                                  Prop(L"title", kString, kGet, L"0"),
                                  Prop(L"isBusy", kBoolean, kGet, L"false"),
                                  Prop(L"favorites", kArray, kGet, L"[]"),
                                  Prop(L"userAgent", kString, kSet, L"0"),
                              });
}

// Each lists several names that share one type, access and last value; every FTP property here
// ends in the single space.
SCatalogueEntry FtpClass()
{
    return Entry(
        L"@FTP",
        {
            Prop(L"id", kInteger, kSet, L"-1"),
            Each({L"initialDir", L"currentDir"}, kString, kGetSet, kSpace),
            Prop(L"isConnected", kBoolean, kGetSet, kSpace),
            Prop(L"account", kString, kGetSet, kSpace),
            Prop(L"async", kBoolean, kGetSet, kSpace),
            Prop(L"error", kString, kGetSet, kSpace),
            Prop(L"success", kBoolean, kGetSet, kSpace),
            Prop(L"loggerData", kString, kGetSet, kSpace),
            Prop(L"logger", kString, kSet, kSpace),
            Prop(L"isBusy", kBoolean, kGetSet, kSpace),
            Each({L"lastReply", L"noop", L"passive", L"serverType"}, kString, kGetSet, kSpace),
            Prop(L"supportsResume", kBoolean, kGetSet, kSpace),
            Each({L"timeout", L"transferMode", L"transferTime", L"bytesTransferred"}, kString,
                 kGetSet, kSpace),
        });
}

SCatalogueEntry QuickTimeClass()
{
    // QuickTime repeats the Browser's id, size and position properties with the same values,
    // followed by its own.
    return Entry(L"@QuickTime", {
                                    Prop(L"id", kInteger, kSet, L"-1"),
                                    Prop(L"width", kInteger, kGetSet, L"300"),
                                    Prop(L"height", kInteger, kGetSet, L"200"),
                                    Prop(L"x", kInteger, kGetSet, L"0"),
                                    Prop(L"y", kInteger, kGetSet, L"0"),
                                    Prop(L"visible", kBoolean, kGetSet, L"0"),
                                    Prop(L"duration", kString, kGetSet, L"0"),
                                    Prop(L"position", kString, kGetSet, L"0"),
                                    Prop(L"isInstalled", kBoolean, kGetSet, L"0"),
                                });
}

} // namespace catalogue

namespace {

// Builds the list in three runs: the leading entries, fourteen empty sections from the loop, then
// rest appended; the vector's order is the order delivered, so moving an entry changes what the
// movie receives.
std::vector<SCatalogueEntry> BuildMacCatalogue()
{
    // Unix-named twins share a host source with their plain names: path and pathUnix both read the
    // bundle folder, filename and filenameUnix the bundle path, and the Paths section pairs
    // desktop, temp, fonts and preferences the same way.
    std::vector<SCatalogueEntry> entries = {
        Entry(L"Application",
              {
                  Prop(L"title", kString, kGetSet, kSpace),
                  Host(L"path", kString, kPpsv, EValueSource::BundleFolder),
                  Host(L"pathUnix", kString, kPpsv, EValueSource::BundleFolder),
                  Host(L"resourcePath", kString, kPpsv, EValueSource::ResourceFolder),
                  Host(L"tempPath", kString, kPpsv, EValueSource::TempFolder),
                  Prop(L"openedFilename", kString, kGet, kEmpty),
                  Prop(L"openedFilenameUnix", kString, kGet, kEmpty),
                  Host(L"filename", kString, kPpsv, EValueSource::BundlePath),
                  Host(L"filenameUnix", kString, kPpsv, EValueSource::BundlePath),
              }),
        Entry(L"System",
              {
                  Host(L"screenWidth", kString, kPpsv, EValueSource::ScreenWidth),
                  Host(L"screenHeight", kString, kPpsv, EValueSource::ScreenHeight),
                  Prop(L"localTime", kString, kGet, kEmpty),
                  Host(L"macVerString", kString, kPpsv, EValueSource::SystemVersion),
              }),
        Entry(L"System.Paths",
              {
                  Folder(L"fonts", EHostFolder::Fonts),
                  Folder(L"desktop", EHostFolder::Desktop),
                  Host(L"temp", kString, kPpsv, EValueSource::TempFolder),
                  Folder(L"desktopUnix", EHostFolder::Desktop),
                  Host(L"tempUnix", kString, kPpsv, EValueSource::TempFolder),
                  Folder(L"fontsUnix", EHostFolder::Fonts),
                  Folder(L"preferences", EHostFolder::Preferences),
                  Folder(L"preferencesUnix", EHostFolder::Preferences),
              }),
        NoSection(L"Network.UDP.Socket"),
        NoSection(L"Network.TCP.Socket"),
        Entry(L"MacShell",
              {
                  Prop(L"exitCode", kString, kGet, kSpace),
                  Prop(L"output", kString, kGet, kSpace),
                  Prop(L"isRunning", kBoolean, kGet, kSpace),
              }),
    };
    // Empty sections in fixed order between MacShell and Dialogs.BrowseFolder.
    for (const wchar_t* path :
         {L"Process", L"AppleScript", L"Application.Library", L"Encryption", L"Network.Mail",
          L"Image", L"Dialogs", L"Image.ScreenCapture", L"Database", L"Database.MySQL",
          L"Database.SQLite", L"Exception", L"Input", L"Input.Mouse"}) {
        entries.push_back(EmptySection(path));
    }
    // Placed after the empty sections, so these dialog entries follow the Dialogs section the loop
    // emits.
    const std::vector<SCatalogueEntry> rest = {
        Entry(L"Dialogs.BrowseFolder",
              {Each({L"defaultDirectory", L"title"}, kString, kGetSet, kSpace)}),
        Entry(L"Dialogs.BrowseFile",
              {
                  Each({L"defaultDirectory", L"filterList", L"title", L"creatorCode", L"buttonText",
                        L"dialogText"},
                       kString, kGetSet, kSpace),
                  Prop(L"allowMultiple", kBoolean, kGetSet, kSpace),
              }),
        Entry(L"Dialogs.BrowseFileToSave",
              {Each({L"defaultDirectory", L"title", L"creatorCode"}, kString, kGetSet, kSpace)}),
        Entry(L"Menu.Main", {Prop(L"menuType", kString, kGetSet, kSpace)}),
        Entry(L"Network",
              {
                  Prop(L"IPAddress", kString, kGetSet, kSpace),
                  Prop(L"isPresent", kString, kPpsv, L"true"),
              }),
        EmptySection(L"FileSystem"),
        NoSection(L"FileSystem.BinaryFile"),
        HttpClass(),
        BrowserClass(),
        Entry(L"@Forms",
              {
                  Prop(L"id", kString, kCtorSet, L"0"),
                  Prop(L"type", kString, kCtorSet, L"standard"),
                  EachBare({L"isCreated", L"x", L"y", L"width", L"height", L"title"}, kString,
                           kGetSet),
                  Bare(L"visible", kBoolean, kGetSet),
              }),
        // The movie sees the class twice; the second declaration changes nothing.
        HttpClass(),
        FtpClass(),
        QuickTimeClass(),
    };
    // Appending keeps rest in its own order behind the loop's sections.
    entries.insert(entries.end(), rest.begin(), rest.end());
    return entries;
}

} // namespace

// The catalogue is built on the first call only; every later call returns a reference to the same
// vector, which lives until the program ends.
const std::vector<SCatalogueEntry>& GetMacCatalogue()
{
    static const std::vector<SCatalogueEntry> catalogue = BuildMacCatalogue();
    return catalogue;
}

} // namespace kiv::description
