/*
 * Fetches URLs for plugin instances on background threads with libcurl and hands each finished
 * body to a queue as a notification. GetURLNotify or PostURLNotify builds a request, Start runs it
 * on its own worker thread through doStreamFunc, and doStreamFunc finds a stream target, runs one
 * kivCurlStream transfer and queues the result with the body and its held share. kivCurlStream
 * collects the body in one growing buffer and charges every buffer's capacity against a
 * process-wide bound; that charge is given back when the buffer is freed, or when the last holder
 * of a released body's share goes. Limits, time-outs and the resource folder are process-wide
 * values that each transfer reads as it runs. Finished threads are joined on the next Start or
 * count query, and Shutdown raises an abort flag that the progress callback of every running
 * transfer checks.
 */
#include "wrappermac/CurlStream.h"

#include "projector/Projector.h"
#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/ProxySettings.h"
#include "system/MemoryAdvice.h"
#include "wrappermac/PluginHost.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <new>
#include <sys/stat.h>

namespace {

// Looked up only inside the folder given to SetResourceFolder, never by a relative path.
constexpr char kCaBundle[] = "cacert.pem";
constexpr char kUserAgent[] = "Mozilla";
// Bound passed to the proxy getters for the host name they fill in.
constexpr std::size_t kProxyHostBuffer = 512;
// Requested from libcurl as its receive buffer size for each transfer.
constexpr long kReceiveBuffer = 512L * 1024;
// First buffer size when the server announces no length; later growth doubles from here.
constexpr std::size_t kFirstBodyCapacity = std::size_t{64} * 1024;
// Big enough for any movie's data, small enough that an endless body cannot eat the machine.
std::atomic<std::size_t> g_bodyLimit{std::size_t{256} << 20};
// Many parallel bodies must not add up to what one may not be.
std::atomic<std::size_t> g_heldLimit{std::size_t{256} << 20};
// Sum of the capacities of all live body buffers, both those still inside a stream and those
// handed over with a CHeldShare.
std::atomic<std::size_t> g_held{0};
// A silent server must not hold a worker thread for ever.
std::atomic<std::int64_t> g_connectTimeoutMs{30000};
// Counted by Progress only after the connection is made.
std::atomic<std::int64_t> g_idleTimeoutMs{60000};

// Guards g_strResources, which SetResourceFolder writes and each transfer's SetupSSL reads.
std::mutex g_resourceLock;
std::string g_strResources;

// Adds bytes to g_held only if the total stays within the bound, retrying while other threads
// change it; a failed exchange reloads held, and the limit is reread on each try. The test avoids
// overflow: with a 256 MiB limit, 200 MiB held and 64 MiB asked, 200 > 192 refuses, and bytes >
// limit is tested first so the subtraction cannot wrap.
bool ReserveHeld(std::size_t bytes)
{
    std::size_t held = g_held.load();
    do {
        const std::size_t limit = g_heldLimit.load();
        if (bytes > limit || held > limit - bytes) {
            return false;
        }
    } while (!g_held.compare_exchange_weak(held, held + bytes));
    return true;
}

// Must be given exactly what was reserved earlier; zero is harmless, which FreeBody relies on for
// an empty stream.
void UnreserveHeld(std::size_t bytes)
{
    g_held -= bytes;
}

// A handed-over body's share of the bound, given back when the last record holding it goes.
class CHeldShare
{
public:
    // Takes over a reservation already made; it reserves nothing itself.
    explicit CHeldShare(std::size_t bytes) : m_bytes(bytes) {}
    ~CHeldShare() { UnreserveHeld(m_bytes); }
    CHeldShare(const CHeldShare&) = delete;
    CHeldShare& operator=(const CHeldShare&) = delete;

private:
    std::size_t m_bytes;
};

// False when the path is missing or names a directory or anything else that is not a plain file.
bool IsRegularFile(const std::string& strPath)
{
    struct stat info
    {
    };
    return ::stat(strPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

CURL* Easy(void* p)
{
    return static_cast<CURL*>(p);
}

// Lower-cased scheme of the URL, or empty when the URL does not parse or no handle could be made;
// curl_free and curl_url_cleanup accept null, so cleanup runs on every path.
std::string SchemeOf(const std::string& strUrl)
{
    std::string strScheme;
    CURLU* pUrl = curl_url();
    char* scheme = nullptr;
    if (pUrl != nullptr && curl_url_set(pUrl, CURLUPART_URL, strUrl.c_str(), 0) == CURLUE_OK &&
        curl_url_get(pUrl, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        strScheme = scheme;
    }
    curl_free(scheme);
    curl_url_cleanup(pUrl);
    std::transform(strScheme.begin(), strScheme.end(), strScheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strScheme;
}

// Pieces of text between every occurrence of the delimiter; empty pieces are kept.
std::vector<std::string> SplitByDelimiter(const std::string& strText, const std::string& strDelim)
{
    std::vector<std::string> vPieces;
    // An empty delimiter would match everywhere, so the whole text is one piece.
    if (strDelim.empty()) {
        vPieces.push_back(strText);
        return vPieces;
    }
    std::size_t from = 0;
    // With delimiter "\r\n", "a\r\n\r\nb" gives "a", "" and "b"; text with no delimiter gives
    // itself alone.
    for (std::size_t at = strText.find(strDelim); at != std::string::npos;
         at = strText.find(strDelim, from)) {
        vPieces.push_back(strText.substr(from, at - from));
        from = at + strDelim.size();
    }
    vPieces.push_back(strText.substr(from));
    return vPieces;
}

// Finds the instance again at each call: the body may arrive after its form stopped.
class CRoutedStreamTarget : public CPluginStreamTarget
{
public:
    // Keeps only the instance data pointer as a key; the instance itself is looked up again on
    // each call.
    explicit CRoutedStreamTarget(void* pluginData) : m_pluginData(pluginData) {}

    void* GetInstanceData() override { return m_pluginData; }

    // Records an NPStream under the SPluginStream's address and opens it on the instance. np.url
    // points into stream.url, so the SPluginStream must outlive its entry. The MIME type is copied
    // into a NUL-terminated buffer because the instance takes a mutable char pointer. On refusal
    // the entry is dropped, so later calls for that stream get 0, -1 or an error.
    int NewStream(const std::string& mimeType, SPluginStream& stream, bool bSeekable,
                  std::uint16_t& streamType) override
    {
        CPluginInstance* pInstance = Instance();
        if (pInstance == nullptr) {
            return NPERR_INVALID_INSTANCE_ERROR;
        }
        NPStream& np = m_streams[&stream];
        np = NPStream{};
        np.pdata = pInstance->GetNPP()->pdata;
        np.ndata = pInstance->GetNPP()->ndata;
        np.url = stream.url.c_str();
        np.end = stream.end;
        np.lastmodified = stream.lastModified;
        np.notifyData = stream.notifyData;
        std::vector<char> type(mimeType.begin(), mimeType.end());
        type.push_back('\0');
        if (!pInstance->NewStream(type.data(), np, bSeekable, streamType)) {
            m_streams.erase(&stream);
            return NPERR_GENERIC_ERROR;
        }
        return NPERR_NO_ERROR;
    }

    // Zero, which asks for no data, when the instance is gone or the stream was never opened here.
    std::int32_t WriteReady(SPluginStream& stream) override
    {
        CPluginInstance* pInstance = Instance();
        const auto it = m_streams.find(&stream);
        return pInstance == nullptr || it == m_streams.end() ? 0
                                                             : pInstance->WriteReady(it->second);
    }

    // -1 when the instance is gone or the stream is unknown.
    std::int32_t Write(SPluginStream& stream, std::int32_t offset, std::int32_t length,
                       const void* pBuffer) override
    {
        CPluginInstance* pInstance = Instance();
        const auto it = m_streams.find(&stream);
        if (pInstance == nullptr || it == m_streams.end()) {
            return -1;
        }
        return pInstance->Write(it->second, offset, length, const_cast<void*>(pBuffer));
    }

    // The entry is erased even when the instance is gone, so a dead instance leaves no NPStream
    // behind.
    int DestroyStream(SPluginStream& stream, int reason) override
    {
        CPluginInstance* pInstance = Instance();
        const auto it = m_streams.find(&stream);
        if (it == m_streams.end()) {
            return NPERR_GENERIC_ERROR;
        }
        const bool bOk = pInstance != nullptr &&
                         pInstance->DestroyStream(it->second, static_cast<NPReason>(reason));
        m_streams.erase(it);
        return bOk ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
    }

private:
    CPluginInstance* Instance()
    {
        flash_t found;
        return CPluginHost::GetSingleton().FindInstance(m_pluginData, found) ? found.pInstance
                                                                             : nullptr;
    }

    void* m_pluginData;
    // Keyed by the address of the host-side stream, which each later call passes back.
    std::map<SPluginStream*, NPStream> m_streams;
};

} // namespace

// Gives the same target for the same instance data pointer on every call; entries are never
// removed, and the static lock guards the map across worker threads.
CPluginStreamTarget* PluginStreamTargetFor(void* pluginData)
{
    // One per instance data pointer for the life of the process: queued records point at it.
    static std::mutex lock;
    static std::map<void*, std::unique_ptr<CRoutedStreamTarget>> targets;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<CRoutedStreamTarget>& pTarget = targets[pluginData];
    if (!pTarget) {
        pTarget = std::make_unique<CRoutedStreamTarget>(pluginData);
    }
    return pTarget.get();
}

// ---- kivCurlStream

kivCurlStream::kivCurlStream(CProxySettings* pProxy, const std::atomic<bool>* pAbort)
    : m_pProxy(pProxy), m_pAbort(pAbort)
{}

// Frees the handle of the last transfer, then the body and its share of the bound unless
// ReleaseBody took them.
kivCurlStream::~kivCurlStream()
{
    if (m_easy != nullptr) {
        curl_easy_cleanup(Easy(m_easy));
    }
    FreeBody();
}

// After ReleaseBody the capacity is zero, so a handed-over body's share is not returned twice.
void kivCurlStream::FreeBody()
{
    m_pBody.reset();
    UnreserveHeld(m_bodyCapacity);
    m_bodyLength = 0;
    m_bodyCapacity = 0;
}

// Read at each write and growth; buffers already allocated keep their size.
void kivCurlStream::SetBodyLimit(std::size_t bytes)
{
    g_bodyLimit = bytes;
}

std::size_t kivCurlStream::GetBodyLimit()
{
    return g_bodyLimit;
}

// Lowering this below the bytes now held frees nothing; new reservations fail until enough is
// given back.
void kivCurlStream::SetHeldLimit(std::size_t bytes)
{
    g_heldLimit = bytes;
}

std::size_t kivCurlStream::GetHeldLimit()
{
    return g_heldLimit;
}

std::size_t kivCurlStream::GetHeldBytes()
{
    return g_held;
}

// The connect time-out is read when Perform starts a transfer, the idle time-out at every progress
// call.
void kivCurlStream::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds idle)
{
    g_connectTimeoutMs = connect.count();
    g_idleTimeoutMs = idle.count();
}

std::chrono::milliseconds kivCurlStream::GetConnectTimeout()
{
    return std::chrono::milliseconds(g_connectTimeoutMs.load());
}

std::chrono::milliseconds kivCurlStream::GetIdleTimeout()
{
    return std::chrono::milliseconds(g_idleTimeoutMs.load());
}

void kivCurlStream::SetResourceFolder(const std::string& strFolder)
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    g_strResources = strFolder;
}

bool kivCurlStream::GetURL(const std::string& strUrl)
{
    // A null body makes the transfer a GET.
    return Perform(strUrl, nullptr, {});
}

// A header block may lead the buffer, ended by the first blank line: "Content-Type: x\r\n\r\nbody"
// sends header "Content-Type: x" and body "body". Without a blank line the whole buffer is the
// body; a null buffer posts an empty body.
bool kivCurlStream::PostURL(const std::string& strUrl, std::uint32_t length, const char* buffer)
{
    const std::string strAll(buffer != nullptr ? buffer : "", buffer != nullptr ? length : 0);
    const std::size_t blank = strAll.find("\r\n\r\n");
    std::vector<std::string> vHeaders;
    std::string strBody = strAll;
    if (blank != std::string::npos) {
        strBody = strAll.substr(blank + 4);
        for (std::string& strLine : SplitByDelimiter(strAll.substr(0, blank), "\r\n")) {
            // An empty line would end the request's header block early.
            if (!strLine.empty()) {
                vHeaders.push_back(std::move(strLine));
            }
        }
    }
    return Perform(strUrl, &strBody, vHeaders);
}

// Resets everything left by an earlier transfer, so one stream may run several in turn; the
// outcome is left in the body, the status and the error text.
bool kivCurlStream::Perform(const std::string& strUrl, const std::string* pPostBody,
                            const std::vector<std::string>& vHeaders)
{
    if (m_easy != nullptr) {
        curl_easy_cleanup(Easy(m_easy));
    }
    FreeBody();
    m_strError.clear();
    m_status = 0;
    m_bGivenUp = false;
    m_bIdle = false;
    m_moved = -1;
    m_easy = curl_easy_init();
    CURL* easy = Easy(m_easy);
    if (easy == nullptr) {
        m_strError = "no transfer handle";
        return false;
    }
    // Lives on this stack frame, so it is detached again before Perform returns.
    char errors[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Large bodies are the common case: fewer, bigger writes into the body.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    // Any other scheme in the URL or a redirect fails the transfer.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(g_connectTimeoutMs.load()));
    SetupSSL();
    SetupProxy(strUrl);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &kivCurlStream::WriteMemoryCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &kivCurlStream::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_URL, strUrl.c_str());
    // libcurl keeps a pointer to the list rather than a copy, so it is freed only after the
    // transfer ends.
    curl_slist* pHeaders = nullptr;
    if (pPostBody != nullptr) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(pPostBody->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, pPostBody->data());
        for (const std::string& strHeader : vHeaders) {
            curl_slist* pMore = curl_slist_append(pHeaders, strHeader.c_str());
            if (pMore != nullptr) {
                pHeaders = pMore;
            }
        }
        if (pHeaders != nullptr) {
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, pHeaders);
        }
    }
    const CURLcode result = curl_easy_perform(easy);
    curl_slist_free_all(pHeaders);
    // Stays zero when no response came.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &m_status);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    if (result != CURLE_OK) {
        m_strError = errors[0] != '\0' ? errors : curl_easy_strerror(result);
        // Causes are checked in order: idle time-out, then the body bound, then the connect
        // time-out; otherwise libcurl's own message stands.
        if (m_bIdle) {
            m_strError = "no data for " + std::to_string(g_idleTimeoutMs.load()) + " ms";
        } else if (m_bGivenUp) {
            m_strError = "the body outgrew the bound on bodies in memory";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            m_bGivenUp = true; // only the connect time-out is set
            m_strError =
                "no connection within " + std::to_string(g_connectTimeoutMs.load()) + " ms";
        }
        return false;
    }
    return true;
}

// Uses the bundle only when a resource folder is set and the file there is a plain file; otherwise
// libcurl's default store stays. Peer and host checks are on either way.
void kivCurlStream::SetupSSL()
{
    CURL* easy = Easy(m_easy);
    std::string strBundle;
    {
        std::lock_guard<std::mutex> lock(g_resourceLock);
        if (!g_strResources.empty()) {
            strBundle = g_strResources + "/" + kCaBundle;
        }
    }
    // Never the current folder's file: whoever can drop a file where the application is started
    // (a downloads folder) would vouch for every server.
    if (!strBundle.empty() && IsRegularFile(strBundle)) {
        // The author's authorities alone, not mixed with the system's.
        curl_easy_setopt(easy, CURLOPT_CAINFO, strBundle.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
}

void kivCurlStream::SetupProxy(const std::string& strUrl)
{
    CURL* easy = Easy(m_easy);
    // The settings below replace whatever libcurl would read from the environment itself.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (m_pProxy == nullptr) {
        return;
    }
    // Only http and https have proxy settings; file URLs and any other scheme go direct.
    const std::string strScheme = SchemeOf(strUrl);
    std::string strHost;
    int port = 0;
    if (strScheme == "http") {
        m_pProxy->GetHTTPProxySetting(strHost, port, kProxyHostBuffer);
    } else if (strScheme == "https") {
        m_pProxy->GetHTTPSProxySetting(strHost, port, kProxyHostBuffer);
    }
    // An empty host or port zero means no proxy is set for that scheme.
    if (strHost.empty() || port == 0) {
        return;
    }
    curl_easy_setopt(easy, CURLOPT_PROXY, strHost.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(port));
    const std::string strUser = m_pProxy->GetProxyUser();
    const std::string strPass = m_pProxy->GetProxyPassword();
    // Credentials are sent only when both user and password are given.
    if (!strUser.empty() && !strPass.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD, (strUser + ":" + strPass).c_str());
    }
}

// The caller takes the raw array and must free it with delete[]; pHeld keeps the body's share of
// the bound reserved until its last copy goes. The share is the capacity, not the length. The
// length is zeroed here, so it must be read before this call.
unsigned char* kivCurlStream::ReleaseBody(std::shared_ptr<void>& pHeld)
{
    pHeld = m_bodyCapacity > 0 ? std::make_shared<CHeldShare>(m_bodyCapacity) : nullptr;
    m_bodyLength = 0;
    m_bodyCapacity = 0;
    return m_pBody.release();
}

// Example with a 256 MiB limit: a first write of 1000 bytes with no announced length gets 65536;
// needing 70000 later gives 131072. A first write under an announced 10 MB takes 10 MB at once.
// When the bound refuses that size, exactly the needed size is tried; if that is refused too, the
// body is given up.
bool kivCurlStream::Grow(std::size_t needed)
{
    std::size_t capacity = std::max<std::size_t>(m_bodyCapacity * 2, kFirstBodyCapacity);
    // The announced length, when there is one, is taken at once.
    curl_off_t announced = -1;
    if (m_bodyCapacity == 0 &&
        curl_easy_getinfo(Easy(m_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
            CURLE_OK &&
        announced > 0) {
        capacity = static_cast<std::size_t>(announced);
    }
    capacity = std::min(std::max(capacity, needed), g_bodyLimit.load());
    // Taken from the bound before the memory is: an announced length is the server's word only.
    // The old buffer keeps its share until the copy is made, since both exist until then.
    if (!ReserveHeld(capacity)) {
        capacity = needed;
        if (!ReserveHeld(capacity)) {
            m_bGivenUp = true;
            return false;
        }
    }
    // Memory is asked for without throwing, so a failure is returned instead of escaping through
    // libcurl's callback.
    std::unique_ptr<unsigned char[]> pBigger(new (std::nothrow) unsigned char[capacity]);
    if (!pBigger) {
        UnreserveHeld(capacity);
        return false;
    }
    // Before the first byte lands: a large body then costs a few page faults, not one per 4 KiB.
    AdviseLargeBuffer(pBigger.get(), capacity);
    if (m_bodyLength > 0) {
        std::memcpy(pBigger.get(), m_pBody.get(), m_bodyLength);
    }
    m_pBody = std::move(pBigger);
    // The old buffer's share is returned only now, after its bytes were copied.
    UnreserveHeld(m_bodyCapacity);
    m_bodyCapacity = capacity;
    return true;
}

// Returning anything but n makes libcurl end the transfer with a write error. The bound test is
// written to avoid overflow: with 10 bytes below the limit, a write of 11 is refused.
std::size_t kivCurlStream::WriteMemoryCallback(char* bytes, std::size_t size, std::size_t count,
                                               void* pStream)
{
    auto* self = static_cast<kivCurlStream*>(pStream);
    const std::size_t n = size * count;
    const std::size_t limit = g_bodyLimit.load();
    if (self->m_bodyLength > limit || n > limit - self->m_bodyLength) {
        self->m_bGivenUp = true;
        return 0; // stops the transfer; what came so far is kept
    }
    if (self->m_bodyLength + n > self->m_bodyCapacity && !self->Grow(self->m_bodyLength + n)) {
        return 0;
    }
    std::memcpy(self->m_pBody.get() + self->m_bodyLength, bytes, n);
    self->m_bodyLength += n;
    return n;
}

// A nonzero return aborts the transfer. The shutdown flag is checked first, so Shutdown ends even
// a transfer that is still connecting.
int kivCurlStream::Progress(void* pStream, std::int64_t, std::int64_t downloaded, std::int64_t,
                            std::int64_t uploaded)
{
    auto* self = static_cast<kivCurlStream*>(pStream);
    if (self->m_pAbort != nullptr && self->m_pAbort->load()) {
        return 1;
    }
    // libcurl calls here about once a second even when nothing moves. Until the connection is
    // made the connect time-out is the one that counts.
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t moved = downloaded + uploaded;
    curl_off_t connected = 0;
    // Stays zero until the connection is made, which keeps the idle clock reset until then.
    curl_easy_getinfo(Easy(self->m_easy), CURLINFO_CONNECT_TIME_T, &connected);
    // m_moved starts at -1 in Perform, so the first call always starts the idle clock.
    if (moved != self->m_moved || connected == 0) {
        self->m_moved = moved;
        self->m_lastMove = now;
        return 0;
    }
    if (now - self->m_lastMove >= std::chrono::milliseconds(g_idleTimeoutMs.load())) {
        self->m_bIdle = true;
        self->m_bGivenUp = true;
        return 1;
    }
    return 0;
}

// ---- kivCurl

kivCurl& kivCurl::GetSingleton()
{
    // Made on first use, so curl_global_init runs once, before any transfer.
    static kivCurl curl;
    return curl;
}

kivCurl::kivCurl()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

// Workers are joined before libcurl's global state is torn down.
kivCurl::~kivCurl()
{
    Shutdown();
    curl_global_cleanup();
}

// Workers copy the hooks when they start, so running workers keep the old ones.
void kivCurl::SetDelivery(SDelivery delivery)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_delivery = std::move(delivery);
}

// Fills each missing hook with a default: targets through the plugin host, notifications into the
// projector, proxy settings from the application.
kivCurl::SDelivery kivCurl::Delivery()
{
    std::lock_guard<std::mutex> lock(m_lock);
    SDelivery delivery = m_delivery;
    if (!delivery.find) {
        delivery.find = [](void* pluginData) -> CPluginStreamTarget* {
            flash_t found;
            return CPluginHost::GetSingleton().FindInstance(pluginData, found)
                       ? PluginStreamTargetFor(pluginData)
                       : nullptr;
        };
    }
    if (!delivery.queue) {
        delivery.queue = [](const urlNotification_t& notification) {
            CProjector::GetSingleton().AddNotification(notification);
        };
    }
    if (!delivery.proxy) {
        delivery.proxy = []() -> CProxySettings* {
            return &CCommandsPluginApplication::GetSingleton().GetProxySettings();
        };
    }
    return delivery;
}

namespace {

// Null when the player's call cannot become a request.
std::unique_ptr<curlInfo_t> NewRequest(int kind, NPP npp, const char* url, const char* target,
                                       void* notifyData)
{
    // The URL must be shorter than kMaxUrl; a null target becomes an empty string.
    if (npp == nullptr || url == nullptr || std::strlen(url) >= kivCurl::kMaxUrl) {
        return nullptr;
    }
    auto pRequest = std::make_unique<curlInfo_t>();
    pRequest->kind = kind;
    pRequest->pluginData = npp->pdata;
    pRequest->url = url;
    pRequest->target = target != nullptr ? target : "";
    pRequest->notifyData = notifyData;
    return pRequest;
}

} // namespace

// No error means only that the request was started; the result arrives later as a notification.
NPError kivCurl::GetURLNotify(NPP npp, const char* url, const char* target, void* notifyData)
{
    auto pRequest = NewRequest(kGet, npp, url, target, notifyData);
    if (pRequest == nullptr) {
        return NPERR_GENERIC_ERROR;
    }
    Start(std::move(pRequest));
    return NPERR_NO_ERROR;
}

NPError kivCurl::PostURLNotify(NPP npp, const char* url, const char* target, std::uint32_t length,
                               const char* buffer, NPBool bFile, void* notifyData)
{
    auto pRequest = NewRequest(kPost, npp, url, target, notifyData);
    if (pRequest == nullptr) {
        return NPERR_GENERIC_ERROR;
    }
    if (buffer != nullptr) {
        // Copied, so the caller's buffer may go once this returns.
        pRequest->body.assign(buffer, buffer + length);
    }
    // When set, doStreamFunc runs no transfer and queues a notification with no body.
    pRequest->bFile = bFile != 0;
    Start(std::move(pRequest));
    return NPERR_NO_ERROR;
}

// Finished threads are reaped first so the list does not grow with dead workers. Workers sit in a
// std::list, so the reference the thread holds stays valid while others are added or spliced away.
// The request is released into the capture and owned again inside the thread, which frees it when
// the work ends.
void kivCurl::Start(std::unique_ptr<curlInfo_t> pRequest)
{
    JoinFinished();
    std::lock_guard<std::mutex> lock(m_lock);
    m_workers.emplace_back();
    SWorker& worker = m_workers.back();
    worker.thread = std::thread([this, &worker, pOwned = pRequest.release()]() {
        std::unique_ptr<curlInfo_t> pMine(pOwned);
        doStreamFunc(*pMine);
        // Set last, so JoinFinished joins only a thread whose work is over.
        worker.bDone = true;
    });
}

void kivCurl::doStreamFunc(curlInfo_t& request)
{
    // Copied once, so one request uses one set of hooks throughout.
    const SDelivery delivery = Delivery();
    CPluginStreamTarget* pTarget = delivery.find(request.pluginData);
    if (pTarget == nullptr) {
        return;
    }
    // The shared abort flag lets Shutdown cancel this transfer through Progress.
    kivCurlStream stream(delivery.proxy(), &m_bAbort);
    if (request.kind == kGet) {
        stream.GetURL(request.url);
    } else if (!request.bFile) {
        stream.PostURL(request.url, static_cast<std::uint32_t>(request.body.size()),
                       request.body.data());
    }
    if (m_bAbort) {
        return; // shutting down: nobody is left to take the body
    }
    urlNotification_t notification;
    notification.url = request.url;
    notification.notifyData = request.notifyData;
    // The routed target, which finds the instance again when the notification is handled.
    notification.instance = pTarget;
    if (stream.IsGivenUp()) {
        // Part of a body is not the answer: the movie learns the request failed.
        notification.bNetworkError = true;
    } else if (stream.GetBodyLength() > 0) {
        // Read before ReleaseBody, which zeroes the length.
        notification.length = static_cast<std::int32_t>(stream.GetBodyLength());
        notification.data = stream.ReleaseBody(notification.pHeld);
    }
    delivery.queue(notification);
}

// Moves finished workers out under the lock and joins them after it is released, so the lock is
// not held while waiting.
void kivCurl::JoinFinished()
{
    std::list<SWorker> finished;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            auto next = std::next(it);
            if (it->bDone) {
                finished.splice(finished.end(), m_workers, it);
            }
            it = next;
        }
    }
    for (SWorker& worker : finished) {
        worker.thread.join();
    }
}

// Counts only workers still running or not yet seen as done.
std::size_t kivCurl::GetWorkerCount()
{
    JoinFinished();
    std::lock_guard<std::mutex> lock(m_lock);
    return m_workers.size();
}

// The flag is raised before the workers are taken, so running transfers stop at their next
// progress call; it is lowered after every join, so later requests run normally.
void kivCurl::Shutdown()
{
    m_bAbort = true;
    std::list<SWorker> all;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        all.splice(all.end(), m_workers);
    }
    for (SWorker& worker : all) {
        worker.thread.join();
    }
    m_bAbort = false;
}
