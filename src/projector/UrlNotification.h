// Fetched URL bodies on their way from the HTTP threads to the plug-in instance that asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the plug-in sees of one stream.
struct SPluginStream
{
    void* pInstanceData = nullptr;
    std::string url;
    std::uint32_t end = 0;
    std::uint32_t lastModified = 0;
    void* notifyData = nullptr;
};

// The four stream calls of a plug-in instance that delivery needs.
class CPluginStreamTarget
{
public:
    virtual ~CPluginStreamTarget() = default;
    // The instance's own data pointer, handed back in every stream.
    virtual void* GetInstanceData() = 0;
    // 0 on success, as the plug-in interface reports errors.
    virtual int NewStream(const std::string& mimeType, SPluginStream& stream, bool bSeekable,
                          std::uint16_t& streamType) = 0;
    // Bytes the instance accepts now; 0 when it takes none.
    virtual std::int32_t WriteReady(SPluginStream& stream) = 0;
    // Bytes consumed, negative on error.
    virtual std::int32_t Write(SPluginStream& stream, std::int32_t offset, std::int32_t length,
                               const void* pBuffer) = 0;
    virtual int DestroyStream(SPluginStream& stream, int reason) = 0;
};

inline constexpr std::uint16_t kPluginStreamNormal = 1;
inline constexpr int kPluginReasonDone = 0;
inline constexpr int kPluginReasonNetworkError = 1;

struct urlNotification_t
{
    std::string url;
    void* notifyData = nullptr;
    // Array-allocated; owned by the notification until it is delivered or discarded.
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    CPluginStreamTarget* instance = nullptr;
    // The request was given up (timed out, too big): the stream ends with a network error.
    bool bNetworkError = false;
    // Whatever the producer keeps for the body until the record is gone (its share of a memory
    // bound); released with the last copy.
    std::shared_ptr<void> pHeld;
};
