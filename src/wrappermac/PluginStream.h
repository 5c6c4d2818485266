// Streams the host pushes into the plug-in: a form's movie, and local files the movie asks for.
#pragma once

#include "wrappermac/NpapiTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CPluginInstance;

class CPluginStream
{
public:
    // The largest write the host makes, whatever the plug-in says it could take.
    static constexpr std::int32_t kChunk = 30720;

    // Copies `count` movie bytes from `offset` into `target`; false when they cannot be had.
    using Reader =
        std::function<bool(std::size_t offset, unsigned char* target, std::size_t count)>;

    CPluginStream(NPP npp, const NPPluginFuncs& functions);
    virtual ~CPluginStream() = default;
    CPluginStream(const CPluginStream&) = delete;
    CPluginStream& operator=(const CPluginStream&) = delete;

    // The movie bytes of a file: a plain SWF as it is, anything else deciphered with the default
    // key. False when the file cannot be read or deciphered.
    static bool ReadMovieFile(const std::wstring& strPath, std::vector<unsigned char>& vMovie);

    // Opens the stream on these bytes and delivers them; false when the plug-in refuses the
    // stream or its end.
    bool Open(std::vector<unsigned char> vMovie, const std::string& strUrl);
    // The same for `length` bytes that `read` hands over a chunk at a time: a large movie goes
    // from where it lies into the plug-in without a copy of the whole of it. False also when
    // `read` fails.
    bool Open(std::uint32_t length, Reader read, const std::string& strUrl);
    // Delivers what is left unless a delivery runs or the plug-in stalled it.
    void OnUpdate();

    bool IsStalled() const { return m_bStalled; }
    std::uint32_t GetRemaining() const { return m_remaining; }

private:
    NPP_t m_npp;
    NPPluginFuncs m_functions;
    NPStream m_stream{};
    std::string m_strUrl;
    bool m_bBusy = false;
    bool m_bStalled = false;
    std::uint32_t m_remaining = 0;
    std::uint32_t m_length = 0;
    std::uint16_t m_streamType = NP_NORMAL;
    bool m_bReadFailed = false;
    std::vector<unsigned char> m_vBuffer;
    Reader m_read;
};

// Pushes bytes as one complete stream (local files); false when the plug-in refused any step.
bool UploadStream(CPluginInstance& instance, const char* url, void* notifyData,
                  const unsigned char* bytes, std::uint32_t length);

// The URL a network request fetches: the pseudo host taken off, the query dropped unless the
// path names a script. Empty when the URL is not a network one.
std::string RemoteUrlOf(const std::string& strUrl);
// Where a local URL is read from: the pseudo-host prefix dropped, a query dropped unless the
// path ends in "php", "%20" decoded. Empty when the URL is no local one.
std::string LocalPathOfUrl(const std::string& strUrl);
