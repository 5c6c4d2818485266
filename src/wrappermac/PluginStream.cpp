/*
 * Pushes movie bytes and local files into the plug-in as NPAPI streams, and maps the URLs a movie
 * asks for to a network URL or a local path. ReadMovieFile yields the bytes of a plain or
 * enciphered SWF. Open announces a stream through newstream, lets OnUpdate feed it in chunks
 * capped by writeready and kChunk, then ends it with destroystream. UploadStream does the same for
 * one whole buffer through a CPluginInstance's own stream calls. RemoteUrlOf and LocalPathOfUrl
 * share the pseudo-host and query helpers below.
 */
#include "wrappermac/PluginStream.h"

#include "encryption/Encryptor.h"
#include "projector/LoaderContract.h"
#include "system/SysStringHelper.h"
#include "wrappermac/PluginHost.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A writable array, so it can be passed where the stream calls take an NPMIMEType; every stream
// opened here carries this type.
char kMimeType[] = "application/x-shockwave-flash";

bool StartsWith(const std::string& str, const char* prefix)
{
    return str.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

// The NPP and the function table are copied, so every stream opened later carries the pdata and
// ndata the instance had at construction.
CPluginStream::CPluginStream(NPP npp, const NPPluginFuncs& functions)
    : m_npp(*npp), m_functions(functions)
{}

bool CPluginStream::ReadMovieFile(const std::wstring& strPath, std::vector<unsigned char>& vMovie)
{
    std::ifstream in(CSysStringHelper::GetSingleton().PathToNative(strPath), std::ios::binary);
    if (!in) {
        return false;
    }
    char signature[3] = {};
    if (!in.read(signature, 3)) {
        return false;
    }
    // "FWS" and "CWS" are the uncompressed and compressed SWF signatures; such a file is taken as
    // it is.
    if ((signature[0] == 'C' || signature[0] == 'F') && signature[1] == 'W' &&
        signature[2] == 'S') {
        // The three signature bytes were consumed, so the read restarts at the start of the file.
        in.seekg(0);
        vMovie.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    // Closed before deciphering, because DecryptFileToRam reopens the file by its path.
    in.close();
    unsigned char* p = nullptr;
    int length = 0;
    if (!CEncryptor::DecryptFileToRam(&p, length, strPath, L"")) {
        return false;
    }
    vMovie.assign(p, p + length);
    // The deciphered buffer belongs to this function once copied and is released with delete[].
    delete[] p;
    return true;
}

bool CPluginStream::Open(std::vector<unsigned char> vMovie, const std::string& strUrl)
{
    const auto length = static_cast<std::uint32_t>(vMovie.size());
    return Open(
        length,
        [&vMovie](std::size_t offset, unsigned char* target, std::size_t count) {
            std::memcpy(target, vMovie.data() + offset, count);
            return true;
        },
        strUrl);
}

bool CPluginStream::Open(std::uint32_t length, Reader read, const std::string& strUrl)
{
    m_read = std::move(read);
    m_strUrl = strUrl;
    m_length = length;
    m_remaining = m_length;
    m_bReadFailed = false;
    m_stream = NPStream{};
    m_stream.pdata = m_npp.pdata;
    m_stream.ndata = m_npp.ndata;
    // Points into m_strUrl, so the URL stays valid for the whole delivery; end tells the plug-in
    // the total length up front.
    m_stream.url = m_strUrl.c_str();
    m_stream.end = m_length;
    m_streamType = NP_NORMAL;
    // With no newstream or a refusal, nothing is written and the reader is dropped at once.
    if (m_functions.newstream == nullptr ||
        m_functions.newstream(&m_npp, kMimeType, &m_stream, 0, &m_streamType) != NPERR_NO_ERROR) {
        m_read = nullptr;
        return false;
    }
    // Delivers synchronously as much as the plug-in takes before the stream is ended below.
    OnUpdate();
    if (m_functions.writeready != nullptr) {
        m_functions.writeready(&m_npp, &m_stream);
    }
    // A stall with bytes still unsent ends the stream as done; only a failed read ends it as a
    // network error.
    const NPReason reason = m_bReadFailed ? NPRES_NETWORK_ERR : NPRES_DONE;
    const bool bDestroyed = m_functions.destroystream != nullptr &&
                            m_functions.destroystream(&m_npp, &m_stream, reason) == NPERR_NO_ERROR;
    // The reader may refer to the caller's bytes: it must not outlive this call.
    m_read = nullptr;
    m_vBuffer.clear();
    m_vBuffer.shrink_to_fit();
    m_remaining = 0;
    m_length = 0;
    m_stream = NPStream{};
    // A stalled delivery still answers true when destroystream succeeds; only a failed read or a
    // refused end gives false.
    return bDestroyed && !m_bReadFailed;
}

void CPluginStream::OnUpdate()
{
    // m_bBusy stops a nested call from starting a second delivery while one runs; once stalled,
    // later calls deliver nothing.
    if (m_bBusy || m_bStalled || !m_read) {
        return;
    }
    m_bBusy = true;
    m_vBuffer.resize(kChunk);
    while (m_remaining > 0) {
        std::int32_t ready = m_functions.writeready(&m_npp, &m_stream);
        if (ready <= 0) {
            // The plug-in took no more: what it has is all the movie it gets.
            m_bBusy = false;
            m_bStalled = true;
            return;
        }
        // The chunk is the smallest of three limits: with ready 65536 and 50000 bytes left, n is
        // 30720, and the next pass sends the remaining 19280.
        const std::uint32_t n = std::min(
            {static_cast<std::uint32_t>(ready), static_cast<std::uint32_t>(kChunk), m_remaining});
        // Offsets follow from what is left: the first chunk starts at 0, the second at 30720.
        const std::uint32_t offset = m_length - m_remaining;
        if (!m_read(offset, m_vBuffer.data(), n)) {
            m_bReadFailed = true;
            break;
        }
        // The count write returns is ignored; m_remaining moves on by n whatever the plug-in
        // reports.
        m_functions.write(&m_npp, &m_stream, static_cast<std::int32_t>(offset),
                          static_cast<std::int32_t>(n), m_vBuffer.data());
        m_remaining -= n;
    }
    m_bBusy = false;
}

bool UploadStream(CPluginInstance& instance, const char* url, void* notifyData,
                  const unsigned char* bytes, std::uint32_t length)
{
    // Unlike CPluginStream, the stream lives on this call's stack and goes through the instance,
    // so url and bytes need only outlive this call.
    NPP npp = instance.GetNPP();
    NPStream stream{};
    stream.pdata = npp->pdata;
    stream.ndata = npp->ndata;
    stream.url = url;
    stream.end = length;
    stream.notifyData = notifyData;
    std::uint16_t type = NP_NORMAL;
    if (!instance.NewStream(kMimeType, stream, false, type)) {
        return false;
    }
    std::vector<unsigned char> vBuffer(CPluginStream::kChunk);
    bool bOk = true;
    std::uint32_t remaining = length;
    while (remaining > 0) {
        const std::int32_t ready = instance.WriteReady(stream);
        // Here a plug-in that takes nothing more fails the upload, where OnUpdate just stops.
        if (ready <= 0) {
            bOk = false;
            break;
        }
        const std::uint32_t n =
            std::min({static_cast<std::uint32_t>(ready),
                      static_cast<std::uint32_t>(CPluginStream::kChunk), remaining});
        const std::uint32_t offset = length - remaining;
        // Each chunk is copied into a buffer of its own, so the plug-in never receives a pointer
        // into the caller's bytes.
        std::memcpy(vBuffer.data(), bytes + offset, n);
        if (instance.Write(stream, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(n),
                           vBuffer.data()) < 0) {
            bOk = false;
            break;
        }
        remaining -= n;
    }
    // Once the stream was accepted it is always destroyed, with a network-error reason after any
    // failed step.
    const bool bDestroyed = instance.DestroyStream(stream, bOk ? NPRES_DONE : NPRES_NETWORK_ERR);
    return bOk && bDestroyed;
}

namespace {

bool IsRemote(const std::string& w)
{
    return StartsWith(w, "http://") || StartsWith(w, "https://") || StartsWith(w, "file://");
}

std::string WithoutPseudoHost(const std::string& strUrl)
{
    std::string w = strUrl;
    if (StartsWith(w, kiv::projector::kPseudoHostPrefix)) {
        // The prefix is removed only at the very start; elsewhere in the URL it stays.
        w.erase(0, std::strlen(kiv::projector::kPseudoHostPrefix));
    }
    return w;
}

// Only a script keeps its query: everything else is the same file whatever follows "?".
void DropQueryUnlessScript(std::string& w)
{
    const std::size_t query = w.find('?');
    if (query != std::string::npos) {
        std::string before = w.substr(0, query);
        // The three characters before "?" decide, in any case: "feed.PHP?id=2" keeps its query,
        // "movie.swf?v=3" becomes "movie.swf".
        std::string tail = before.size() >= 3 ? before.substr(before.size() - 3) : std::string();
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail != "php") {
            w = before;
        }
    }
}

} // namespace

std::string RemoteUrlOf(const std::string& strUrl)
{
    std::string w = WithoutPseudoHost(strUrl);
    if (!IsRemote(w)) {
        return {};
    }
    DropQueryUnlessScript(w);
    return w;
}

std::string LocalPathOfUrl(const std::string& strUrl)
{
    std::string w = WithoutPseudoHost(strUrl);
    if (IsRemote(w)) {
        return {};
    }
    DropQueryUnlessScript(w);
    // Each "%20" becomes one space and the search resumes just after it: "my%20file%20.swf" gives
    // "my file .swf". No other escape is decoded.
    for (std::size_t at = w.find("%20"); at != std::string::npos; at = w.find("%20", at + 1)) {
        w.replace(at, 3, " ");
    }
    return w;
}
