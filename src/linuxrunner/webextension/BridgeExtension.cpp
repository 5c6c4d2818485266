// Loaded by WebKit into each web process: gives the page a synchronous function,
// kivNativeCall(text), that carries a bridge call to the host over a local socket and returns
// the answer. It saves the request machinery of a synchronous XHR on every call.
#include "linuxrunner/BridgeFrames.h"

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

namespace {

std::string g_strSocketName;
int g_socket = -1;
// What the host sent past the last answer (it never should); dropped with the connection.
std::string g_strPending;

bool Connect()
{
    if (g_socket >= 0) {
        return true;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name: nothing on disk to clean up.
    const std::size_t length = std::min(g_strSocketName.size(), sizeof address.sun_path - 2);
    std::memcpy(address.sun_path + 1, g_strSocketName.data(), length);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        close(fd);
        return false;
    }
    g_socket = fd;
    return true;
}

// The answer, or null (the call's value is then undefined) when the host cannot be reached.
char* NativeCall(const char* pRequest)
{
    if (pRequest == nullptr || !Connect()) {
        return nullptr;
    }
    std::string strAnswer;
    if (!kiv::linuxhost::WriteFrame(g_socket, pRequest, std::strlen(pRequest)) ||
        !kiv::linuxhost::ReadFrameBuffered(g_socket, strAnswer, g_strPending)) {
        close(g_socket);
        g_socket = -1;
        g_strPending.clear();
        return nullptr;
    }
    return g_strdup(strAnswer.c_str());
}

void OnWindowObjectCleared(WebKitScriptWorld* pWorld, WebKitWebPage*, WebKitFrame* pFrame, gpointer)
{
    if (webkit_frame_is_main_frame(pFrame) == FALSE) {
        return;
    }
    JSCContext* pContext = webkit_frame_get_js_context_for_script_world(pFrame, pWorld);
    JSCValue* pFunction = jsc_value_new_function(pContext, "kivNativeCall", G_CALLBACK(NativeCall),
                                                 nullptr, nullptr, G_TYPE_STRING, 1, G_TYPE_STRING);
    jsc_context_set_value(pContext, "kivNativeCall", pFunction);
    g_object_unref(pFunction);
    g_object_unref(pContext);
}

} // namespace

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension*, const GVariant* pUserData)
{
    if (pUserData == nullptr ||
        !g_variant_is_of_type(const_cast<GVariant*>(pUserData), G_VARIANT_TYPE_STRING)) {
        return;
    }
    g_strSocketName = g_variant_get_string(const_cast<GVariant*>(pUserData), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(OnWindowObjectCleared), nullptr);
}
