// The Windows catalogue, in the order the movie receives it.
#include "commandshandler/DescriptionCatalogue.h"

namespace kiv::description {

using namespace catalogue;

namespace {

// The type names a property can carry in the description, written as the movie reads them.
constexpr wchar_t kString[] = L"string";
constexpr wchar_t kInteger[] = L"integer";
constexpr wchar_t kNumber[] = L"number";
constexpr wchar_t kBoolean[] = L"boolean";
constexpr wchar_t kPpsv[] = L"ppsv";
// Access kinds; the "@" forms appear only on @Forms, where id, type, title and titleUnicode use
// them.
constexpr wchar_t kGet[] = L"get";
constexpr wchar_t kSet[] = L"set";
constexpr wchar_t kGetSet[] = L"getset";
constexpr wchar_t kCtorSet[] = L"@set";
constexpr wchar_t kCtorGetSet[] = L"@getset";
// A single space is the default most value-less properties get; kEmpty is used only for the
// nameless GlobalVariables property, so the two are not interchangeable.
constexpr wchar_t kSpace[] = L" ";
constexpr wchar_t kEmpty[] = L"";

// id (integer, set, -1); width (integer, getset, 300); height (integer, getset, 200);
// x (integer, getset, 0); y (integer, getset, 0): the frame of every embedded control class.
Properties ControlFrame()
{
    Properties properties;
    // Each Prop call yields a Properties list; the loop concatenates the five in order, so the
    // frame always reads id, width, height, x, y.
    for (const Properties& group : {
             Prop(L"id", kInteger, kSet, L"-1"),
             Prop(L"width", kInteger, kGetSet, L"300"),
             Prop(L"height", kInteger, kGetSet, L"200"),
             Prop(L"x", kInteger, kGetSet, L"0"),
             Prop(L"y", kInteger, kGetSet, L"0"),
         }) {
        // insert copies each group's properties onto the end; an empty group adds nothing.
        properties.insert(properties.end(), group.begin(), group.end());
    }
    return properties;
}

// Both PDF classes share these properties and differ only in path: the frame, visible defaulting
// to "0", then scrollbars and toolbar as strings defaulting to "0".
SCatalogueEntry PdfClass(const wchar_t* path)
{
    return Entry(path, {
                           ControlFrame(),
                           Prop(L"visible", kBoolean, kGetSet, L"0"),
                           Each({L"scrollbars", L"toolbar"}, kString, kGetSet, L"0"),
                       });
}

// Title and isMinimized default to a space. The four path and filename properties take host values
// instead of a literal, and each plain name draws on the same source as its Unicode twin.
SCatalogueEntry ApplicationEntry()
{
    SCatalogueEntry entry = Entry(
        L"Application", {
                            Prop(L"title", kString, kGetSet, kSpace),
                            Prop(L"isMinimized", kBoolean, kGet, kSpace),
                            Host(L"path", kString, kPpsv, EValueSource::ProgramFolder),
                            Host(L"pathUnicode", kString, kPpsv, EValueSource::ProgramFolder),
                            Host(L"filename", kString, kPpsv, EValueSource::ProgramFileName),
                            Host(L"filenameUnicode", kString, kPpsv, EValueSource::ProgramFileName),
                        });
    // filenameUnicode ends at the entry's end marker.
    entry.bLastPropertyOpen = true;
    // The flag is set after Entry has built the entry, so it applies to this entry alone.
    return entry;
}

std::vector<SCatalogueEntry> BuildWindowsCatalogue()
{
    std::vector<SCatalogueEntry> entries = {
        // One property with an empty name and an empty value.
        Entry(L"GlobalVariables", {Prop(L"", kString, kPpsv, kEmpty)}),
        BrowserClass(),
        Entry(L"@ActiveX", {ControlFrame(), Prop(L"visible", kBoolean, kGetSet, L"true")}),
        Entry(L"@MediaPlayer6",
              {
                  ControlFrame(),
                  Prop(L"visible", kBoolean, kGetSet, L"true"),
                  Each({L"duration", L"position", L"balance", L"volume"}, kString, kGetSet, L"0"),
                  Prop(L"isInstalled", kBoolean, kGetSet, L"true"),
                  Each({L"canSeek", L"canScan"}, kBoolean, kGetSet, L"false"),
              }),
        Entry(L"@MediaPlayer",
              {
                  ControlFrame(),
                  Prop(L"visible", kBoolean, kGetSet, L"0"),
                  Each({L"duration", L"position", L"currentMarker", L"volume", L"balance",
                        L"markerCount", L"source", L"mediaName", L"mediaWidth", L"mediaHeight"},
                       kString, kGetSet, L"0"),
                  Prop(L"isInstalled", kBoolean, kGetSet, L"0"),
                  Each({L"canSeek", L"canScan"}, kBoolean, kGetSet, L"false"),
              }),
        QuickTimeClass(),
        Entry(L"@RealMedia",
              {
                  ControlFrame(),
                  Prop(L"visible", kBoolean, kGetSet, L"0"),
                  Each({L"duration", L"position"}, kString, kGetSet, L"0"),
                  Prop(L"isInstalled", kBoolean, kGetSet, L"0"),
              }),
        Entry(L"@Shockwave",
              {
                  ControlFrame(),
                  Prop(L"visible", kBoolean, kGetSet, L"0"),
                  Each({L"bgcolor", L"currentFrame"}, kString, kGetSet, L"0"),
              }),
        PdfClass(L"@PDF7"),
        PdfClass(L"@PDF"),
        ApplicationEntry(),
        EmptySection(L"Application.Screensaver"),
        EmptySection(L"Application.Kiosk"),
        Entry(L"System",
              {
                  Each({L"localTime", L"CPUSpeed", L"RAMSize"}, kString, kGetSet, kSpace),
                  Each({L"computerOwner", L"computerCompany", L"computerName"}, kString, kGet,
                       kSpace),
                  Prop(L"isAdmin", kBoolean, kGet, kSpace),
                  Each({L"servicePack", L"language", L"winVerString", L"winVerStringDetail",
                        L"CDDrive"},
                       kString, kGet, kSpace),
                  Host(L"screenWidth", kString, kPpsv, EValueSource::ScreenWidth),
                  Host(L"screenHeight", kString, kPpsv, EValueSource::ScreenHeight),
                  Prop(L"isUsingEI", kString, kPpsv, L"true"),
              }),
        Entry(L"System.Paths",
              {
                  Folder(L"programs", EHostFolder::Programs),
                  Folder(L"programFiles", EHostFolder::ProgramFiles),
                  Folder(L"windows", EHostFolder::Windows),
                  Folder(L"system", EHostFolder::System),
                  Host(L"temp", kString, kPpsv, EValueSource::TempFolder),
                  Folder(L"desktop", EHostFolder::Desktop),
                  Folder(L"personal", EHostFolder::Personal),
                  Folder(L"favorites", EHostFolder::Favorites),
                  Folder(L"startup", EHostFolder::Startup),
                  Folder(L"recent", EHostFolder::Recent),
                  Folder(L"fonts", EHostFolder::Fonts),
                  Folder(L"history", EHostFolder::History),
                  Folder(L"cookies", EHostFolder::Cookies),
                  Folder(L"network", EHostFolder::NetHood),
                  Folder(L"startMenu", EHostFolder::StartMenu),
                  Folder(L"appData", EHostFolder::AppData),
                  Folder(L"commonAdminTools", EHostFolder::CommonAdminTools),
                  Folder(L"commonAppData", EHostFolder::CommonAppData),
                  Folder(L"commonPrograms", EHostFolder::CommonPrograms),
                  Folder(L"commonStartMenu", EHostFolder::CommonStartMenu),
                  Folder(L"commonStartup", EHostFolder::CommonStartup),
                  Folder(L"allUsersAppData", EHostFolder::CommonAppData),
                  Folder(L"allUsersPrograms", EHostFolder::CommonPrograms),
                  Folder(L"allUsersStartMenu", EHostFolder::CommonStartMenu),
                  Folder(L"allUsersStartup", EHostFolder::CommonStartup),
              }),
        Entry(L"Dialogs.BrowseFile",
              {
                  Each({L"defaultDirectory", L"title", L"filterList", L"defaultExtension",
                        L"buttonText", L"filterText", L"defaultFilename"},
                       kString, kGetSet, kSpace),
                  Prop(L"allowMultiple", kBoolean, kGetSet, kSpace),
              }),
        NoSection(L"Dialogs"),
        Entry(L"Dialogs.BrowseFileUnicode",
              {
                  Each({L"defaultDirectory", L"title", L"filterList", L"defaultExtension",
                        L"defaultFilename"},
                       kString, kGetSet, kSpace),
                  Prop(L"allowMultiple", kBoolean, kGetSet, kSpace),
              }),
        EmptySection(L"Menu"),
        Entry(L"Menu.Tray", {Each({L"iconHint", L"menuType"}, kString, kSet, kSpace)}),
        Entry(L"Menu.Main", {Prop(L"menuType", kString, kSet, kSpace)}),
        Entry(L"Menu.Context", {Prop(L"menuType", kString, kSet, kSpace)}),
    };
    // These fourteen paths follow Menu.Context as empty sections in the listed order; Database
    // itself comes after Database.MySQL, and moving any path moves where the movie meets it.
    for (const wchar_t* path :
         {L"Database.MySQL", L"Database", L"Database.MSAccess", L"Database.ADO", L"Database.SQLite",
          L"FileExplorer", L"FileExplorer.ComboBox", L"FileExplorer.ListView",
          L"FileExplorer.TreeView", L"Input.Mouse", L"Input.Joystick", L"Input.Tablet", L"String",
          L"@DLL"}) {
        entries.push_back(EmptySection(path));
    }
    // @Forms mixes Prop calls, which carry a default value, with Bare and EachBare calls, which
    // are given none; COMPort's initialDTR defaults to "-1" while its other values default to a
    // space.
    const std::vector<SCatalogueEntry> middle = {
        Entry(L"Network",
              {
                  Prop(L"IPAddress", kString, kGetSet, kSpace),
                  Prop(L"isPresent", kString, kPpsv, L"true"),
              }),
        EmptySection(L"Process"),
        FtpClass(),
        Entry(L"@Forms",
              {
                  Prop(L"id", kString, kCtorSet, L"0"),
                  Prop(L"type", kString, kCtorSet, L"standard"),
                  Bare(L"title", kString, kCtorGetSet),
                  Bare(L"titleUnicode", kString, kCtorSet),
                  Bare(L"alpha", kNumber, kGetSet),
                  EachBare({L"baseURL", L"bgColor"}, kString, kGetSet),
                  Bare(L"isCreated", kBoolean, kGet),
                  EachBare({L"windowState", L"x", L"y", L"width", L"height"}, kString, kGetSet),
                  Bare(L"visible", kBoolean, kGetSet),
                  Bare(L"name", kString, kGet),
                  Prop(L"style", kString, kSet, L"standard"),
                  EachBare({L"showMaxBtn", L"showMinBtn", L"showSysBtn", L"leftMouseBtn"}, kBoolean,
                           kSet),
              }),
        Entry(L"COMPort",
              {
                  Prop(L"initialDTR", kString, kGetSet, L"-1"),
                  Prop(L"initialRTS", kString, kGetSet, kSpace),
                  Each({L"txBuffer", L"rxBuffer"}, kInteger, kSet, kSpace),
                  Prop(L"ports", kString, kGetSet, kSpace),
              }),
    };
    // Appended after the empty sections, keeping this list's own order.
    entries.insert(entries.end(), middle.begin(), middle.end());
    for (const wchar_t* path : {L"Flash", L"FileSystem", L"Network.UDP.Socket",
                                L"Network.TCP.Socket", L"System.DirectX", L"Network.Mail"}) {
        entries.push_back(NoSection(path));
    }
    entries.push_back(Entry(L"Dialogs.BrowseFolder",
                            {Each({L"defaultDirectory", L"title"}, kString, kGetSet, kSpace)}));
    for (const wchar_t* path :
         {L"System.JScript", L"System.VBScript", L"Encryption", L"Image", L"Image.ScreenCapture",
          L"Exception", L"Exception.DebugWindow", L"Network.UDP.TFTP", L"Network.HTTPD",
          L"System.Registry", L"Network.TCP.ProxyHTTP", L"Clipboard", L"Input.Twain",
          L"Application.Library", L"Network.TCP.FileServer", L"Application.Timer",
          L"FileSystem.BinaryFile"}) {
        entries.push_back(NoSection(path));
    }
    // The HTTP class and an empty Audio section are the last two entries.
    entries.push_back(HttpClass());
    entries.push_back(EmptySection(L"Audio"));
    return entries;
}

} // namespace

// Builds the catalogue on the first call and returns that same vector every time after. C++
// initialises a function-local static once even when first calls overlap, and every caller shares
// the vector read-only.
const std::vector<SCatalogueEntry>& GetWindowsCatalogue()
{
    static const std::vector<SCatalogueEntry> catalogue = BuildWindowsCatalogue();
    return catalogue;
}

} // namespace kiv::description
