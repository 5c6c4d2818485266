// Network requests of the plug-in: each one runs on a worker thread of its own, which fetches the
// URL with libcurl and queues the body with the projector; the update tick on the main thread then
// hands it to the plug-in as one stream. Workers never touch a view or the plug-in.
#pragma once

#include "projector/UrlNotification.h"
#include "wrappermac/NpapiTypes.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CProxySettings;

// One request on its way to a worker.
struct curlInfo_t
{
    int kind = 0; // kivCurl::kGet or kivCurl::kPost
    // The instance's own data pointer, taken on the main thread: the NPP may be gone by the time
    // the worker looks.
    void* pluginData = nullptr;
    std::string url;
    std::string target; // kept, not used
    void* notifyData = nullptr;
    std::vector<char> body; // POST only
    bool bFile = false;     // POST only: the buffer names a file
};

// One transfer; lives on its worker's stack.
class kivCurlStream
{
public:
    // pProxy: where the proxy host, port and credentials come from (none: no proxy). pAbort: set
    // to stop the transfer early.
    kivCurlStream(CProxySettings* pProxy, const std::atomic<bool>* pAbort);
    virtual ~kivCurlStream();
    kivCurlStream(const kivCurlStream&) = delete;
    kivCurlStream& operator=(const kivCurlStream&) = delete;

    // True when the transfer ran to its end (an HTTP error status included).
    bool GetURL(const std::string& strUrl);
    bool GetURLNotify(const std::string& strUrl) { return GetURL(strUrl); }
    // A buffer with "\r\n\r\n" carries header lines before it and the body after it.
    bool PostURL(const std::string& strUrl, std::uint32_t length, const char* buffer);
    bool PostURLNotify(const std::string& strUrl, std::uint32_t length, const char* buffer)
    {
        return PostURL(strUrl, length, buffer);
    }

    const unsigned char* GetBody() const { return m_pBody.get(); }
    std::size_t GetBodyLength() const { return m_bodyLength; }
    // Hands the body over as an array the receiver deletes; the stream is empty afterwards.
    // pHeld keeps the body's share of the bound on bodies in memory until it is let go.
    unsigned char* ReleaseBody(std::shared_ptr<void>& pHeld);
    // libcurl's reason when the transfer did not end well; empty otherwise.
    const std::string& GetError() const { return m_strError; }
    long GetStatus() const { return m_status; }
    // The transfer was given up: it timed out or its body outgrew a bound. What came is kept
    // here but is not the answer; the plug-in's stream then ends with a network error.
    bool IsGivenUp() const { return m_bGivenUp; }

    // No body grows beyond this many bytes: the transfer stops there and keeps what it has.
    static void SetBodyLimit(std::size_t bytes);
    static std::size_t GetBodyLimit();
    // All bodies in memory together, in transfer or waiting for the plug-in, stay below this.
    static void SetHeldLimit(std::size_t bytes);
    static std::size_t GetHeldLimit();
    static std::size_t GetHeldBytes();
    // A connection not made within connect, or a transfer that moves no byte for idle, is given
    // up.
    static void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds idle);
    static std::chrono::milliseconds GetConnectTimeout();
    static std::chrono::milliseconds GetIdleTimeout();
    // The authorities for https are the application's own "cacert.pem" in this folder when there
    // is one, the system's otherwise. Empty: the system's.
    static void SetResourceFolder(const std::string& strFolder);

private:
    bool Perform(const std::string& strUrl, const std::string* pPostBody,
                 const std::vector<std::string>& vHeaders);
    void SetupSSL();
    void SetupProxy(const std::string& strUrl);
    static std::size_t WriteMemoryCallback(char* bytes, std::size_t size, std::size_t count,
                                           void* pStream);
    static int Progress(void* pStream, std::int64_t, std::int64_t, std::int64_t, std::int64_t);

    void* m_easy = nullptr;
    CProxySettings* m_pProxy;
    const std::atomic<bool>* m_pAbort;
    bool Grow(std::size_t needed);
    void FreeBody();

    // Grown by hand so that the finished body changes owner without a copy.
    std::unique_ptr<unsigned char[]> m_pBody;
    std::size_t m_bodyLength = 0;
    std::size_t m_bodyCapacity = 0;
    std::string m_strError;
    long m_status = 0;
    bool m_bGivenUp = false;
    bool m_bIdle = false;
    std::int64_t m_moved = -1; // bytes both ways at the last progress call
    std::chrono::steady_clock::time_point m_lastMove;
};

// Starts, tracks and ends the workers. Constructing it sets libcurl up for the process.
class kivCurl
{
public:
    static constexpr int kGet = 1;
    static constexpr int kPost = 3;
    static constexpr std::size_t kMaxUrl = 2048;

    static kivCurl& GetSingleton();

    NPError GetURLNotify(NPP npp, const char* url, const char* target, void* notifyData);
    NPError PostURLNotify(NPP npp, const char* url, const char* target, std::uint32_t length,
                          const char* buffer, NPBool bFile, void* notifyData);

    // Stops every transfer still running and joins every worker; later requests run as before.
    void Shutdown();
    std::size_t GetWorkerCount();

    // Where finished requests go. The defaults find the instance in the plug-in host and queue
    // with the projector; tests put their own in.
    struct SDelivery
    {
        // The stream target for an instance's data pointer; null when the instance is gone.
        std::function<CPluginStreamTarget*(void* pluginData)> find;
        std::function<void(const urlNotification_t&)> queue;
        std::function<CProxySettings*()> proxy;
    };
    void SetDelivery(SDelivery delivery);

private:
    kivCurl();
    ~kivCurl();
    kivCurl(const kivCurl&) = delete;
    kivCurl& operator=(const kivCurl&) = delete;

    struct SWorker
    {
        std::thread thread;
        std::atomic<bool> bDone{false};
    };

    void Start(std::unique_ptr<curlInfo_t> pRequest);
    void doStreamFunc(curlInfo_t& request);
    void JoinFinished();
    SDelivery Delivery();

    std::mutex m_lock;
    std::list<SWorker> m_workers;
    std::atomic<bool> m_bAbort{false};
    SDelivery m_delivery;
};

// The stream target through which queued bodies reach a plug-in instance: it finds the instance
// again at delivery, so a body for an instance that has gone is dropped.
CPluginStreamTarget* PluginStreamTargetFor(void* pluginData);
