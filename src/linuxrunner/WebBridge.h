// What travels between the page in a form's web view and the host, without GTK: the call the page
// forwards, the request the dispatcher reads, the answer the movie gets, the text the host pushes
// into the page, and which resource a request names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::linuxhost {

// The three texts of a movie's ExternalInterface call, as the page forwards them.
struct SPageCall
{
    std::wstring strFunction;
    std::wstring strFormId;
    std::wstring strParameters;
};

// The page sends a JSON array of strings: function name, then the call's arguments (form id and
// parameter text). Nothing when the body is not such an array: anything nested, a value that is
// not a string, malformed UTF-8 or half a surrogate pair.
std::optional<SPageCall> ParsePageCall(std::string_view body);

// Every item of such a body, however many; nothing on the same grounds.
std::optional<std::vector<std::wstring>> ParsePageItems(std::string_view body);

// The XML invoke request a Flash player builds for the call: name attribute and one string
// element per argument, with the player's XML escapes.
std::wstring BuildInvokeRequest(const SPageCall& call);

// What the player hands the movie for a result text: the string element's text with the XML
// escapes undone.
std::wstring AnswerForMovie(const std::wstring& strEncodedResult);

// A JavaScript string literal (double-quoted) holding the text exactly; safe inside a script.
std::string JsStringLiteral(const std::wstring& strText);

// The resources a form's page asks the scheme for.
struct SSchemeTarget
{
    enum class EKind {
        Unknown, // anything else: answered with an error
        Page,    // /form/ID/  the page of form ID
        Player,  // /player/FILE  a file of the player (a plain name, no folders)
        Movie,   // /movie/FILE  a movie by its prepared file name
        Call,    // /call  a bridge call (POST)
        Font,    // /font/INDEX  a device font, by its place in the host's own list
        File,    // /files/NAME  a file beside the movie: a library file, else the app's folder
        Local,   // /local/PATH  a file of the machine by its absolute path
    };
    EKind kind = EKind::Unknown;
    int formId = -1;
    int fontIndex = -1;
    // File: the name below the application's folder, its parts joined with '/'. Local: the
    // absolute path. Both with the URL's escapes undone.
    std::string strFile;
    // Why a File or Local request names nothing that may be served (kind Unknown then).
    std::string strRefused;
};

// strPath is the URI's path (without scheme, host or query).
SSchemeTarget ClassifySchemePath(const std::string& strPath);

// Where the movies' relative URLs resolve: the application's folder as the scheme serves it.
inline constexpr char kFilesBase[] = "kivapp://app/files/";

// A name below a folder from the escaped rest of a URL path: escapes undone, split at '/' and
// '\\', rejoined with '/'. False, with the reason, for an empty name, an empty, "." or ".." part,
// a NUL or a malformed escape.
bool FileNameFromUrlPath(const std::string& strEscaped, std::string& strName,
                         std::string& strError);

// Content type by file name: wasm must be "application/wasm" for streaming compilation.
const char* ContentTypeFor(const std::string& strFile);

} // namespace kiv::linuxhost
