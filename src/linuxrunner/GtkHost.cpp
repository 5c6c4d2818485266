#include "linuxrunner/GtkHost.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/PlayerXml.h"
#include "hostkit/FormEntry.h"
#include "hostkit/HostKit.h"
#include "linuxrunner/AppIdentity.h"
#include "linuxrunner/AppStorage.h"
#include "linuxrunner/DesktopIdentity.h"
#include "linuxrunner/FormPage.h"
#include "linuxrunner/GtkForm.h"
#include "linuxrunner/LocalFiles.h"
#include "linuxrunner/WebBridge.h"
#include "package/BlobIo.h"
#include "package/MovieCheck.h"
#include "package/MovieStage.h"
#include "package/Package.h"
#include "package/PackageBinary.h"
#include "package/PackageEnums.h"
#include "package/PackageForm.h"
#include "projector/MoviePreparation.h"
#include "projector/Projector.h"
#include "system/FormatConstants.h"
#include "system/NativePath.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <gio/gunixinputstream.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <utility>
#include <webkit2/webkit2.h>

extern const unsigned char kLoaderMovieBytes[];
extern const std::size_t kLoaderMovieSize;

namespace {

using kiv::linuxhost::SSchemeTarget;
using kiv::package::EWindowKind;
using kiv::package::EWindowStyle;

constexpr char kScheme[] = "kivapp";
constexpr char kOrigin[] = "kivapp://app";
// A bridge call larger than this is refused rather than read into memory.
constexpr gsize kMaxCallBytes = gsize{64} * 1024 * 1024;

std::string Utf8(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8(strText);
}

// For people: text that is not quite Unicode still shows, with U+FFFD where it is not.
std::string Shown(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8Replacing(strText);
}

void OnSchemeRequest(WebKitURISchemeRequest* pRequest, gpointer data)
{
    static_cast<CGtkHost*>(data)->Serve(pRequest);
}

void FinishWithStream(WebKitURISchemeRequest* pRequest, GInputStream* pStream, gint64 length,
                      const char* pType)
{
    WebKitURISchemeResponse* pResponse = webkit_uri_scheme_response_new(pStream, length);
    webkit_uri_scheme_response_set_content_type(pResponse, pType);
    // What a web server sends: without headers the player's copy of the response has no type,
    // and its code is compiled only after the whole file has been read.
    SoupMessageHeaders* pHeaders = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(pHeaders, "Content-Type", pType);
    if (length >= 0) {
        soup_message_headers_set_content_length(pHeaders, length);
    }
    webkit_uri_scheme_response_set_http_headers(pResponse, pHeaders);
    webkit_uri_scheme_response_set_status(pResponse, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(pRequest, pResponse);
    g_object_unref(pResponse);
}

void FinishWithBytes(WebKitURISchemeRequest* pRequest, GBytes* pBytes, const char* pType)
{
    GInputStream* pStream = g_memory_input_stream_new_from_bytes(pBytes);
    FinishWithStream(pRequest, pStream, static_cast<gint64>(g_bytes_get_size(pBytes)), pType);
    g_object_unref(pStream);
}

void FinishWithText(WebKitURISchemeRequest* pRequest, std::string strText, const char* pType)
{
    auto* pCopy = new std::string(std::move(strText));
    GBytes* pBytes = g_bytes_new_with_free_func(
        pCopy->data(), pCopy->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        pCopy);
    FinishWithBytes(pRequest, pBytes, pType);
    g_bytes_unref(pBytes);
}

void FinishNotFound(WebKitURISchemeRequest* pRequest, const char* pWhy = "not found")
{
    GError* pError = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, pWhy);
    webkit_uri_scheme_request_finish_error(pRequest, pError);
    g_error_free(pError);
}

// A file of the machine, read a piece at a time as the player takes it.
void FinishWithFile(WebKitURISchemeRequest* pRequest, const kiv::linuxhost::SOpenedFile& file,
                    const std::string& strName)
{
    GInputStream* pStream = g_unix_input_stream_new(file.fd, TRUE);
    FinishWithStream(pRequest, pStream, static_cast<gint64>(file.size),
                     kiv::linuxhost::ContentTypeFor(strName));
    g_object_unref(pStream);
}

// A file the movie may not have is its ordinary failed load; one that is there but not served is
// said on stderr too, since the movie only learns that the load failed.
void FinishRefused(WebKitURISchemeRequest* pRequest, kiv::linuxhost::EOpenOutcome outcome,
                   const std::string& strWhat, const std::string& strWhy)
{
    // A movie asking in a loop must not fill the log: the first ones tell the author enough.
    constexpr int kMaxReported = 20;
    static int reported = 0;
    if (outcome == kiv::linuxhost::EOpenOutcome::Refused && reported < kMaxReported) {
        ++reported;
        std::fprintf(stderr, "linuxrunner: not served to the movie: %s: %s%s\n", strWhat.c_str(),
                     strWhy.c_str(),
                     reported == kMaxReported ? " (further refusals are not reported)" : "");
    }
    FinishNotFound(pRequest, strWhy.c_str());
}

// The package's library file whose name, with either separator, is strName.
const CPackageBinary* FindLibraryFile(const std::string& strName)
{
    const std::wstring strWide = CSysStringHelper::GetSingleton().FromUTF8(strName);
    const CPackage& package = CProjector::GetSingleton().GetPackage();
    if (const CPackageBinary* pFile = package.FindFile(strWide)) {
        return pFile;
    }
    for (const auto& [strStored, pFile] : package.m_mFiles) {
        std::wstring strSlashes = strStored;
        std::replace(strSlashes.begin(), strSlashes.end(), L'\\', L'/');
        if (strSlashes == strWide) {
            return pFile;
        }
    }
    return nullptr;
}

bool ReadBody(WebKitURISchemeRequest* pRequest, std::string& strBody)
{
    GInputStream* pStream = webkit_uri_scheme_request_get_http_body(pRequest);
    if (pStream == nullptr) {
        return false;
    }
    bool bOk = true;
    char buffer[65536];
    for (;;) {
        const gssize got = g_input_stream_read(pStream, buffer, sizeof buffer, nullptr, nullptr);
        if (got < 0) {
            bOk = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (strBody.size() + static_cast<gsize>(got) > kMaxCallBytes) {
            bOk = false;
            break;
        }
        strBody.append(buffer, static_cast<std::size_t>(got));
    }
    g_object_unref(pStream);
    return bOk;
}

// A GPU of the system's own: a render node the program may open, and no request for software GL.
bool HasGpu()
{
    const char* pSoftware = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (pSoftware != nullptr && *pSoftware != '\0' && std::string(pSoftware) != "0") {
        return false;
    }
    GDir* pDir = g_dir_open("/dev/dri", 0, nullptr);
    if (pDir == nullptr) {
        return false;
    }
    bool bFound = false;
    for (const gchar* pName = g_dir_read_name(pDir); pName != nullptr && !bFound;
         pName = g_dir_read_name(pDir)) {
        bFound = g_str_has_prefix(pName, "renderD") != FALSE &&
                 g_access((std::string("/dev/dri/") + pName).c_str(), R_OK | W_OK) == 0;
    }
    g_dir_close(pDir);
    return bFound;
}

std::string RunFileName(int id, const char* pExtension)
{
    return std::to_string(id + 1) + pExtension;
}

// A Flash 9 movie (or a library file) read from the package a piece at a time, so serving it costs
// no copy of the whole: the player's request takes as long as it likes, the runner holds one piece.
// The form is looked up for every piece: a request still open at shutdown fails instead of reading
// freed memory. Every read runs on the main thread, as the package does.
struct SMovieStream
{
    GInputStream parent;
    int formId;
    std::size_t offset;
    std::size_t length;
    // Set for a library file instead of a form's movie; looked for in the package every piece.
    const CPackageBinary* pLibraryFile;
};

bool IsLibraryFileStill(const CPackageBinary* pFile, std::size_t length)
{
    for (const auto& entry : CProjector::GetSingleton().GetPackage().m_mFiles) {
        if (entry.second == pFile) {
            return pFile->m_pData != nullptr && static_cast<std::size_t>(pFile->m_length) == length;
        }
    }
    return false;
}

bool ReadLibraryRange(const SMovieStream& stream, unsigned char* pBuffer, std::size_t count)
{
    const CPackageBinary* pFile = stream.pLibraryFile;
    return IsLibraryFileStill(pFile, stream.length) &&
           kiv::package::UnscrambleRange(
               pFile->m_pData, static_cast<std::uint32_t>(pFile->m_length),
               static_cast<std::uint32_t>(stream.offset), static_cast<std::uint32_t>(count),
               KIV_SCRAMBLE_BINARY, pFile->m_dataView.get(), pBuffer);
}

struct SMovieStreamClass
{
    GInputStreamClass parent;
};

gssize ReadMoviePiece(GInputStream* pStream, void* pBuffer, gsize count, GCancellable*,
                      GError** ppError)
{
    auto* pMovie = reinterpret_cast<SMovieStream*>(pStream);
    const std::size_t take = std::min<std::size_t>(count, pMovie->length - pMovie->offset);
    if (pMovie->pLibraryFile != nullptr) {
        if (take > 0 && !ReadLibraryRange(*pMovie, static_cast<unsigned char*>(pBuffer), take)) {
            g_set_error_literal(ppError, G_IO_ERROR, G_IO_ERROR_FAILED,
                                "the library file is no longer there");
            return -1;
        }
        pMovie->offset += take;
        return static_cast<gssize>(take);
    }
    const CPackageForm* pForm = CProjector::GetSingleton().GetPackageForm(pMovie->formId);
    if (take > 0 &&
        (pForm == nullptr || static_cast<std::size_t>(pForm->m_swfLength) != pMovie->length ||
         !pForm->UnpackSWFRange(pMovie->offset, static_cast<unsigned char*>(pBuffer), take))) {
        g_set_error_literal(ppError, G_IO_ERROR, G_IO_ERROR_FAILED,
                            "the form's movie is no longer there");
        return -1;
    }
    pMovie->offset += take;
    return static_cast<gssize>(take);
}

// Read at once on the caller's (main) thread: the default would read on a worker thread.
void ReadMoviePieceAsync(GInputStream* pStream, void* pBuffer, gsize count, int,
                         GCancellable* pCancellable, GAsyncReadyCallback callback, gpointer data)
{
    GTask* pTask = g_task_new(pStream, pCancellable, callback, data);
    GError* pError = nullptr;
    const gssize got = ReadMoviePiece(pStream, pBuffer, count, pCancellable, &pError);
    if (got < 0) {
        g_task_return_error(pTask, pError);
    } else {
        g_task_return_int(pTask, got);
    }
    g_object_unref(pTask);
}

gssize FinishMoviePiece(GInputStream*, GAsyncResult* pResult, GError** ppError)
{
    return g_task_propagate_int(G_TASK(pResult), ppError);
}

void InitMovieStreamClass(gpointer pClass, gpointer)
{
    auto* pStreamClass = static_cast<GInputStreamClass*>(pClass);
    pStreamClass->read_fn = ReadMoviePiece;
    pStreamClass->read_async = ReadMoviePieceAsync;
    pStreamClass->read_finish = FinishMoviePiece;
}

GType MovieStreamType()
{
    static const GType type = g_type_register_static_simple(
        G_TYPE_INPUT_STREAM, "KivMovieStream", sizeof(SMovieStreamClass), InitMovieStreamClass,
        sizeof(SMovieStream), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

GInputStream* NewMovieStream(int formId, std::size_t length,
                             const CPackageBinary* pLibraryFile = nullptr)
{
    auto* pMovie = static_cast<SMovieStream*>(g_object_new(MovieStreamType(), nullptr));
    pMovie->formId = formId;
    pMovie->offset = 0;
    pMovie->length = length;
    pMovie->pLibraryFile = pLibraryFile;
    return G_INPUT_STREAM(pMovie);
}

// A file of the run folder, mapped: its pages come from the system's file cache.
GBytes* MappedFile(const std::string& strPath)
{
    GMappedFile* pMapped = g_mapped_file_new(strPath.c_str(), FALSE, nullptr);
    if (pMapped == nullptr) {
        return nullptr;
    }
    GBytes* pBytes = g_mapped_file_get_bytes(pMapped);
    g_mapped_file_unref(pMapped);
    return pBytes;
}

// The application's own storage folder keeps its SharedObjects (the player's local storage)
// from one run to the next; everything else a browser would keep is dropped as the run starts,
// so that what stays is what an ephemeral context would have kept, plus the SharedObjects.
// Without a folder the run still plays, and forgets its SharedObjects at the end.
WebKitWebContext* NewStorageContext(const std::string& strPackagePath)
{
    const CPackage& package = CProjector::GetSingleton().GetPackage();
    const kiv::linuxhost::SAppIdentity identity =
        kiv::linuxhost::AppIdentityFor(Utf8(package.m_strTitle), strPackagePath);
    const std::string strFolder = kiv::linuxhost::AppStorageFolder(
        std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), identity.strKey);
    std::string strWhy;
    if (!kiv::linuxhost::MakePrivateFolder(strFolder, strWhy)) {
        std::fprintf(stderr, "linuxrunner: SharedObjects are not kept after this run: %s\n",
                     strWhy.c_str());
        return webkit_web_context_new_ephemeral();
    }
    const std::string strCache = strFolder + "/cache";
    WebKitWebsiteDataManager* pData =
        webkit_website_data_manager_new("base-data-directory", strFolder.c_str(),
                                        "base-cache-directory", strCache.c_str(), nullptr);
    webkit_website_data_manager_set_itp_enabled(pData, FALSE);
    webkit_website_data_manager_set_persistent_credential_storage_enabled(pData, FALSE);
    const auto kept = static_cast<unsigned>(WEBKIT_WEBSITE_DATA_LOCAL_STORAGE) |
                      static_cast<unsigned>(WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES);
    webkit_website_data_manager_clear(
        pData,
        static_cast<WebKitWebsiteDataTypes>(static_cast<unsigned>(WEBKIT_WEBSITE_DATA_ALL) & ~kept),
        0, nullptr, nullptr, nullptr);
    WebKitWebContext* pContext = webkit_web_context_new_with_website_data_manager(pData);
    g_object_unref(pData);
    return pContext;
}

} // namespace

CGtkHost::CGtkHost(const SLinuxOptions& options, std::function<void()> onMainGone,
                   std::function<void()> wake)
    : m_options(options), m_onMainGone(std::move(onMainGone)), m_wake(std::move(wake)),
      m_socket([this](std::string&& strBody) { return RunCall(std::move(strBody)).value_or(""); },
               kiv::linuxhost::IsWebProcessOfOurs)
{}

CGtkHost::~CGtkHost()
{
    m_socket.Stop();
    if (m_pContext != nullptr) {
        g_object_unref(m_pContext);
    }
}

WebKitWebContext* CGtkHost::Context()
{
    if (m_pContext != nullptr) {
        return m_pContext;
    }
    m_pContext = NewStorageContext(m_strPackagePath);
    // The player's text handling fails without a language it knows (under C.UTF-8 for one).
    const gchar* const languages[] = {"en-US", "en", nullptr};
    webkit_web_context_set_preferred_languages(m_pContext, languages);
    // No cache of what the forms load, in memory or on disk: the package is its own cache.
    webkit_web_context_set_cache_model(m_pContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    m_fonts = kiv::linuxhost::ChooseSystemFonts();
    m_bGpu = HasGpu();
    webkit_web_context_register_uri_scheme(m_pContext, kScheme, OnSchemeRequest, this, nullptr);
    WebKitSecurityManager* pSecurity = webkit_web_context_get_security_manager(m_pContext);
    webkit_security_manager_register_uri_scheme_as_secure(pSecurity, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(pSecurity, kScheme);
    // The fast channel: the web processes load our extension, which calls over a local socket.
    // Without the extension the page falls back to synchronous requests.
    if (m_options.bSocketChannel && !m_options.strWebExtensions.empty() &&
        g_file_test((m_options.strWebExtensions + "/libkivbridge.so").c_str(),
                    G_FILE_TEST_EXISTS) != FALSE &&
        m_socket.Start()) {
        m_bSocketChannel = true;
        webkit_web_context_set_web_extensions_directory(m_pContext,
                                                        m_options.strWebExtensions.c_str());
        webkit_web_context_set_web_extensions_initialization_user_data(
            m_pContext, g_variant_new_string(m_socket.GetName().c_str()));
    }
    return m_pContext;
}

void CGtkHost::WakeLoop()
{
    if (m_wake) {
        m_wake();
    }
}

bool CGtkHost::GetLoaderMovie(std::vector<unsigned char>& vLoader)
{
    vLoader.assign(kLoaderMovieBytes, kLoaderMovieBytes + kLoaderMovieSize);
    return true;
}

void CGtkHost::GetScreenSize(int& width, int& height)
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    GdkMonitor* pMonitor =
        pDisplay != nullptr ? gdk_display_get_primary_monitor(pDisplay) : nullptr;
    if (pMonitor == nullptr && pDisplay != nullptr) {
        pMonitor = gdk_display_get_monitor(pDisplay, 0);
    }
    if (pMonitor == nullptr) {
        width = 1024;
        height = 768;
        return;
    }
    GdkRectangle area{};
    gdk_monitor_get_geometry(pMonitor, &area);
    width = area.width;
    height = area.height;
}

CCommandsHandlerForm* CGtkHost::CreateFormWindow(int id, CPackageForm& packageForm,
                                                 const SPreparedMovie& movie)
{
    if (m_pKit == nullptr) {
        return nullptr;
    }
    ClaimDesktopIdentity();
    const CProjector& projector = CProjector::GetSingleton();

    SServedMovie served;
    served.bFlash8 = movie.bFlash8;
    if (movie.bFlash8) {
        served.strLoaderPath = Utf8(movie.strPath);
        const std::optional<std::uint32_t> colour = kiv::package::MovieStageColour(packageForm);
        if (colour) {
            served.strStageColour = kiv::linuxhost::CssColourFromBgr(
                ((*colour & 0xffU) << 16) | (*colour & 0xff00U) | ((*colour >> 16) & 0xffU));
        }
    }
    m_mMovies[id] = served;
    // The player would show such a movie as a blank window or its own error page and tell no one.
    const std::string strDamage = kiv::package::MovieBodyDamage(packageForm);
    if (!strDamage.empty()) {
        m_sFailedForms.insert(id);
        std::fprintf(stderr,
                     "linuxrunner: form %d (\"%s\"): the player cannot play its movie: %s\n", id,
                     Utf8(packageForm.m_strName).c_str(), strDamage.c_str());
    }

    SGtkFormSettings settings;
    settings.id = id;
    settings.strTitle = FormWindowTitle(packageForm);
    settings.x = projector.GetXFromPackageForm(&packageForm);
    settings.y = projector.GetYFromPackageForm(&packageForm);
    settings.width = projector.GetWidthFromPackageForm(&packageForm);
    settings.height = projector.GetHeightFromPackageForm(&packageForm);
    settings.bVisible = packageForm.m_bVisible;
    const EWindowStyle style = packageForm.GetStyle();
    settings.bDecorated = style != EWindowStyle::NoBorder && !packageForm.m_bHideCaption;
    settings.bResizable =
        style == EWindowStyle::SizeableStandard || style == EWindowStyle::SizeableTool;
    settings.bTopmost = packageForm.m_bTopmost;
    const EWindowKind kind = packageForm.GetKind();
    const bool bAlphaKind = kind == EWindowKind::Alpha || kind == EWindowKind::Transparent;
    settings.alpha = bAlphaKind ? packageForm.m_alpha : 255;
    const SFormFade fade = FormFade(packageForm);
    settings.bFadeIn = fade.bFadeIn;
    settings.bFadeOut = fade.bFadeOut;
    settings.fadeDelay = fade.delay;
    settings.bEscapeCloses = packageForm.m_bEscapeCloses;
    settings.bLeftMouseDrags = packageForm.m_leftMouse == 2;
    settings.bRightMouseIgnored = packageForm.m_rightMouse != 0;
    settings.bFlash8 = movie.bFlash8;
    settings.strPageUri = std::string(kOrigin) + "/form/" + std::to_string(id) + "/";

    settings.bPrintPageTitles = m_options.bPageTitles;
    WebKitWebContext* pContext = Context();
    settings.bGpuCompositing = m_bGpu;
    settings.viewToShare = [this] { return ViewToShare(); };
    auto* pForm = new CGtkForm(settings, pContext, m_pKit->Rules(), m_onMainGone);
    pForm->SetName(packageForm.m_strName);
    pForm->SetFlash9(!movie.bFlash8);
    // A Flash 9 movie takes its events from the library's callback; it need never collect.
    pForm->SetPushedDelivery(!movie.bFlash8);
    pForm->SetTransparent(kind == EWindowKind::Transparent);
    m_mForms[id] = pForm;
    return pForm;
}

void CGtkHost::SetResources(const std::wstring& strResources)
{
    m_strResourceFolder = strResources;
    std::filesystem::path resources = ToFsPath(strResources);
    if (!resources.has_filename()) {
        resources = resources.parent_path();
    }
    m_fsCommandFolder = resources.empty() ? resources : resources.parent_path() / "fscommand";
}

void CGtkHost::ClaimDesktopIdentity()
{
    if (m_bIdentityClaimed) {
        return;
    }
    m_bIdentityClaimed = true;
    const CPackage& package = CProjector::GetSingleton().GetPackage();
    const std::string strFolder = ToFsPath(m_strResourceFolder).native();
    const kiv::linuxhost::SAppIdentity identity =
        kiv::linuxhost::AppIdentityFor(Utf8(package.m_strTitle), m_strPackagePath);
    GdkPixbuf* pIcon = kiv::linuxhost::LoadApplicationIcon(package, strFolder);
    kiv::linuxhost::ApplyDesktopIdentity(identity, pIcon);
    if (pIcon != nullptr) {
        g_object_unref(pIcon);
    }
}

// One web process plays every form: a form's view costs a page, not a process. The first form's
// view is the usual one to share; any other open form's does as well, and with none open the
// view starts a process of its own.
WebKitWebView* CGtkHost::ViewToShare() const
{
    for (const auto& [id, pForm] : m_mForms) {
        if (!pForm->IsClosed() && pForm->GetView() != nullptr) {
            return pForm->GetView();
        }
    }
    return nullptr;
}

CGtkForm* CGtkHost::FindForm(int id) const
{
    const auto found = m_mForms.find(id);
    return found != m_mForms.end() ? found->second : nullptr;
}

bool CGtkHost::ServeMovie(WebKitURISchemeRequest* pRequest, const std::string& strFile) const
{
    const char* pType = kiv::linuxhost::ContentTypeFor(strFile);
    for (const auto& [id, served] : m_mMovies) {
        std::string strPath;
        if (served.bFlash8 && strFile == RunFileName(id, ".swf")) {
            strPath = served.strLoaderPath;
        } else if (served.bFlash8 && strFile == RunFileName(id, ".dat")) {
            strPath = served.strLoaderPath;
            strPath.replace(strPath.size() - 4, 4, ".dat");
        } else if (strFile == RunFileName(id, ".swf")) {
            // Flash 9 and later: from the package to the player, never through a file.
            const CPackageForm* pPackageForm = CProjector::GetSingleton().GetPackageForm(id);
            if (pPackageForm == nullptr || pPackageForm->m_pSwf == nullptr ||
                pPackageForm->m_swfLength <= 0) {
                return false;
            }
            const auto length = static_cast<std::size_t>(pPackageForm->m_swfLength);
            GInputStream* pStream = NewMovieStream(id, length);
            FinishWithStream(pRequest, pStream, static_cast<gint64>(length), pType);
            g_object_unref(pStream);
            return true;
        } else {
            continue;
        }
        GBytes* pBytes = MappedFile(strPath);
        if (pBytes == nullptr) {
            return false;
        }
        FinishWithBytes(pRequest, pBytes, pType);
        g_bytes_unref(pBytes);
        return true;
    }
    return false;
}

void CGtkHost::Serve(WebKitURISchemeRequest* pRequest)
{
    const SSchemeTarget target =
        kiv::linuxhost::ClassifySchemePath(webkit_uri_scheme_request_get_path(pRequest));
    switch (target.kind) {
    case SSchemeTarget::EKind::Call:
        ServeCall(pRequest);
        return;
    case SSchemeTarget::EKind::Page: {
        const auto found = m_mMovies.find(target.formId);
        CPackageForm* pPackageForm = CProjector::GetSingleton().GetPackageForm(target.formId);
        if (found == m_mMovies.end() || pPackageForm == nullptr) {
            break;
        }
        kiv::linuxhost::SFormPageSettings page;
        page.formId = target.formId;
        page.strMovieUrl = "/movie/" + RunFileName(target.formId, ".swf");
        page.strBackground = kiv::linuxhost::CssColourFromBgr(pPackageForm->m_backgroundColour);
        page.bScale = pPackageForm->m_bScale;
        page.strLogLevel = m_options.strLogLevel;
        page.bBare = m_options.bBarePages;
        page.bNativeChannel = m_bSocketChannel;
        page.bTraceMovie = m_options.bTraceMovie;
        page.renderer = m_options.renderer;
        page.strStageColour = found->second.strStageColour;
        page.fonts = m_fonts.page;
        // A movie that is not behind the loader learns its form id from its FlashVars.
        page.vFlashVars.emplace_back(L"kivFormId", CSysStringHelper::GetSingleton().FromUTF8(
                                                       kiv::projector::FormIdText(target.formId)));
        FinishWithText(pRequest, kiv::linuxhost::BuildFormPage(page), "text/html; charset=utf-8");
        return;
    }
    case SSchemeTarget::EKind::Player: {
        const std::string strPath = m_options.strPlayer + "/" + target.strFile;
        GBytes* pBytes = MappedFile(strPath);
        if (pBytes == nullptr) {
            break;
        }
        FinishWithBytes(pRequest, pBytes, kiv::linuxhost::ContentTypeFor(target.strFile));
        g_bytes_unref(pBytes);
        return;
    }
    case SSchemeTarget::EKind::Font: {
        const auto index = static_cast<std::size_t>(target.fontIndex);
        GBytes* pBytes =
            index < m_fonts.vFiles.size() ? MappedFile(m_fonts.vFiles[index]) : nullptr;
        if (pBytes == nullptr) {
            break;
        }
        FinishWithBytes(pRequest, pBytes, kiv::linuxhost::ContentTypeFor(m_fonts.vFiles[index]));
        g_bytes_unref(pBytes);
        return;
    }
    case SSchemeTarget::EKind::Movie:
        if (ServeMovie(pRequest, target.strFile)) {
            return;
        }
        break;
    case SSchemeTarget::EKind::File:
        ServeBesideMovie(pRequest, target.strFile);
        return;
    case SSchemeTarget::EKind::Local: {
        kiv::linuxhost::SOpenedFile file;
        std::string strWhy;
        const auto outcome = kiv::linuxhost::OpenRegularFile(target.strFile, file, strWhy);
        if (outcome != kiv::linuxhost::EOpenOutcome::Opened) {
            FinishRefused(pRequest, outcome, target.strFile, strWhy);
            return;
        }
        FinishWithFile(pRequest, file, target.strFile);
        return;
    }
    case SSchemeTarget::EKind::Unknown:
        if (!target.strRefused.empty()) {
            FinishRefused(pRequest, kiv::linuxhost::EOpenOutcome::Refused,
                          webkit_uri_scheme_request_get_path(pRequest), target.strRefused);
            return;
        }
        break;
    }
    FinishNotFound(pRequest);
}

void CGtkHost::ServeBesideMovie(WebKitURISchemeRequest* pRequest, const std::string& strName) const
{
    // The package's own copy first, so an application need not ship its files twice.
    if (const CPackageBinary* pFile = FindLibraryFile(strName)) {
        // Unscrambled a piece at a time as the player reads it, like a movie: no copy of the whole.
        const auto length = static_cast<std::size_t>(std::max(pFile->m_length, 0));
        GInputStream* pStream = NewMovieStream(-1, length, pFile);
        FinishWithStream(pRequest, pStream, static_cast<gint64>(length),
                         kiv::linuxhost::ContentTypeFor(strName));
        g_object_unref(pStream);
        return;
    }
    kiv::linuxhost::SOpenedFile file;
    std::string strWhy;
    const auto outcome =
        kiv::linuxhost::OpenFileBeneath(m_strApplicationFolder, strName, file, strWhy);
    if (outcome != kiv::linuxhost::EOpenOutcome::Opened) {
        FinishRefused(pRequest, outcome, strName, strWhy);
        return;
    }
    FinishWithFile(pRequest, file, strName);
}

std::optional<std::string> CGtkHost::RunCall(std::string strBody)
{
    std::optional<std::vector<std::wstring>> vItems = kiv::linuxhost::ParsePageItems(strBody);
    // Each copy of a large call is let go as soon as the next one is made.
    strBody = std::string();
    if (!vItems) {
        return std::nullopt;
    }
    // The page's own notes; the page never forwards a movie's call under their names.
    if ((*vItems)[0].compare(0, std::wcslen(kiv::linuxhost::kPageNotePrefix),
                             kiv::linuxhost::kPageNotePrefix) == 0) {
        const std::optional<kiv::linuxhost::SPageNote> note = kiv::linuxhost::ReadPageNote(*vItems);
        return note ? RunNote(*note) : std::string();
    }
    std::optional<kiv::linuxhost::SPageCall> call(std::in_place);
    call->strFunction = std::move((*vItems)[0]);
    if (vItems->size() > 1) {
        call->strFormId = std::move((*vItems)[1]);
    }
    if (vItems->size() > 2) {
        call->strParameters = std::move((*vItems)[2]);
    }
    vItems.reset();
    // The dispatcher reads a parameter text with the escapes a player puts in; the rest of the
    // player's invoke request would only be cut off again.
    const std::wstring strParameters = kiv::bridge::PlayerXmlEscaped(call->strParameters);
    call->strParameters = std::wstring();
    std::wstring strResult = CCommandsHandler::GetSingleton().OnExecuteCommand(
        call->strFunction, call->strFormId, strParameters);
    strResult = kiv::linuxhost::AnswerForMovie(strResult);
    return Utf8(strResult);
}

void CGtkHost::ServeCall(WebKitURISchemeRequest* pRequest)
{
    std::string strBody;
    if (!ReadBody(pRequest, strBody)) {
        FinishNotFound(pRequest);
        return;
    }
    std::optional<std::string> answer = RunCall(std::move(strBody));
    if (!answer) {
        FinishNotFound(pRequest);
        return;
    }
    FinishWithText(pRequest, std::move(*answer), "text/plain; charset=utf-8");
}

std::string CGtkHost::RunNote(const kiv::linuxhost::SPageNote& note)
{
    using kiv::linuxhost::SPageNote;
    const CPackageForm* pPackageForm = CProjector::GetSingleton().GetPackageForm(note.formId);
    if (pPackageForm == nullptr) {
        return std::string();
    }
    const std::string strForm = Shown(pPackageForm->m_strName);
    switch (note.kind) {
    case SPageNote::EKind::Trace:
        if (m_options.bTraceMovie) {
            const std::string strLines = kiv::linuxhost::TraceLines(strForm, Shown(note.strFirst));
            std::fwrite(strLines.data(), 1, strLines.size(), stderr);
        }
        return std::string();
    case SPageNote::EKind::Failure:
        if (m_sFailedForms.insert(note.formId).second) {
            const std::string strWhy =
                note.strFirst.empty() ? "the player showed its error page" : Shown(note.strFirst);
            std::fprintf(stderr,
                         "linuxrunner: form %d (\"%s\"): the player cannot play its movie: %s\n",
                         note.formId, strForm.c_str(), strWhy.c_str());
        }
        return std::string();
    case SPageNote::EKind::FsCommand:
        break;
    }
    if (m_options.bTrace) {
        std::printf("trace fscommand [%s] %s %s\n", strForm.c_str(), Shown(note.strFirst).c_str(),
                    Shown(note.strSecond).c_str());
        std::fflush(stdout);
    }
    return RunFsCommand(note.formId, strForm, note.strFirst, note.strSecond);
}

// The standalone player's commands; the page applies what is the page's (scale and menu).
std::string CGtkHost::RunFsCommand(int formId, const std::string& strForm,
                                   const std::wstring& strCommand, const std::wstring& strArgument)
{
    using kiv::linuxhost::SFsCommand;
    const SFsCommand command = kiv::linuxhost::ReadFsCommand(strCommand, strArgument);
    CGtkForm* pForm = FindForm(formId);
    switch (command.kind) {
    case SFsCommand::EKind::Quit: {
        // As the user's quit: a movie that holds the exit is asked, and decides.
        CGtkForm* pMain = FindForm(0);
        if (pMain == nullptr || pMain->IsClosed() || m_pKit == nullptr) {
            if (m_onMainGone) {
                m_onMainGone();
            }
        } else {
            pMain->Apply(m_pKit->Rules().OnQuitRequest());
        }
        return std::string();
    }
    case SFsCommand::EKind::FullScreen:
        if (pForm != nullptr && !pForm->IsClosed()) {
            pForm->SetFullScreen(command.bOn);
        }
        return std::string();
    case SFsCommand::EKind::AllowScale:
    case SFsCommand::EKind::ShowMenu:
        return kiv::linuxhost::PagePartOf(command);
    case SFsCommand::EKind::TrapAllKeys:
        if (pForm != nullptr) {
            pForm->SetKeysTrapped(command.bOn);
        }
        return std::string();
    case SFsCommand::EKind::Exec:
        RunProgram(formId, strForm, strArgument);
        return std::string();
    case SFsCommand::EKind::Unknown:
        break;
    }
    if (m_options.bTraceMovie) {
        const std::string strLines = kiv::linuxhost::TraceLines(
            strForm, "fscommand " + Shown(strCommand) + " ignored: not a command of this host");
        std::fwrite(strLines.data(), 1, strLines.size(), stderr);
    }
    return std::string();
}

// Only a program the application ships in its fscommand folder, never through a shell, and
// not waited on.
void CGtkHost::RunProgram(int formId, const std::string& strForm, const std::wstring& strName) const
{
    const std::string strShownName = Shown(strName);
    std::string strWhyNot;
    std::filesystem::path program;
    if (m_fsCommandFolder.empty()) {
        strWhyNot = "the application has no fscommand folder";
    } else {
        program = kiv::linuxhost::ResolveFsCommandProgram(
            m_fsCommandFolder, CSysStringHelper::GetSingleton().PathToNative(strName), strWhyNot);
    }
    if (program.empty()) {
        std::fprintf(stderr, "linuxrunner: form %d (\"%s\"): fscommand exec \"%s\" refused: %s\n",
                     formId, strForm.c_str(), strShownName.c_str(), strWhyNot.c_str());
        return;
    }
    const std::string strProgram = program.string();
    const std::string strFolder = program.parent_path().string();
    gchar* argv[] = {const_cast<gchar*>(strProgram.c_str()), nullptr};
    GError* pError = nullptr;
    if (g_spawn_async(strFolder.c_str(), argv, nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, nullptr,
                      nullptr, nullptr, &pError) == FALSE) {
        std::fprintf(stderr, "linuxrunner: form %d (\"%s\"): fscommand exec \"%s\" failed: %s\n",
                     formId, strForm.c_str(), strShownName.c_str(),
                     pError != nullptr ? pError->message : "no reason given");
        if (pError != nullptr) {
            g_error_free(pError);
        }
    }
}
