/*
 * Picks the application's icon and gives the desktop its names. LoadApplicationIcon first tries
 * icon.png in the resource folder through IconFromFile, which checks the picture's size from its
 * header before decoding it. Failing that, it falls back to the package's tray icon, which
 * IconFromPackage inflates into memory, checks with IsUsableIconImage and decodes through a
 * GdkPixbufLoader. Each refusal writes one line to stderr and gives null. ApplyDesktopIdentity
 * then sets the program name, WM class and default window icon for every window made after it.
 */
#include "linuxrunner/DesktopIdentity.h"

#include "package/ImageFiles.h"
#include "package/Package.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <memory>

namespace kiv::linuxhost {

namespace {

// Far above any real icon, far below what would hurt: a larger picture is refused from its
// header, before it is decoded.
constexpr int kMostIconSide = 1024;

// The picture in the bytes, or null with the reason in strWhy.
GdkPixbuf* DecodeIcon(const unsigned char* pBytes, std::size_t size, std::string& strWhy)
{
    // The whole buffer is written at once and the loader closed, since closing is what finishes
    // decoding, so a cut-off picture fails at the close.
    GdkPixbufLoader* pLoader = gdk_pixbuf_loader_new();
    GError* pError = nullptr;
    const bool bWritten = gdk_pixbuf_loader_write(pLoader, pBytes, size, &pError) != FALSE;
    // When the write has already failed, pError holds its error, and a GError may be set only
    // once, so the close then gets no error slot.
    const bool bClosed = gdk_pixbuf_loader_close(pLoader, bWritten ? &pError : nullptr) != FALSE;
    GdkPixbuf* pIcon = nullptr;
    if (!bWritten || !bClosed) {
        strWhy = pError != nullptr ? pError->message : "it is not a picture GTK reads";
    } else if (GdkPixbuf* pDecoded = gdk_pixbuf_loader_get_pixbuf(pLoader)) {
        // The loader owns the pixbuf and is unreferenced below, so the icon takes its own
        // reference first; that reference is the caller's.
        pIcon = GDK_PIXBUF(g_object_ref(pDecoded));
    } else {
        strWhy = "it holds no picture";
    }
    if (pError != nullptr) {
        g_error_free(pError);
    }
    g_object_unref(pLoader);
    return pIcon;
}

GdkPixbuf* IconFromFile(const std::string& strPath)
{
    int width = 0;
    int height = 0;
    std::string strWhy;
    GdkPixbuf* pIcon = nullptr;
    // Only the header is read here: a 4096 by 4096 file is refused as "4096 by 4096 pixels, more
    // than 1024 a side" without being decoded.
    if (gdk_pixbuf_get_file_info(strPath.c_str(), &width, &height) == nullptr) {
        strWhy = "it is not a picture GTK reads";
    } else if (width <= 0 || height <= 0 || width > kMostIconSide || height > kMostIconSide) {
        strWhy = "it is " + std::to_string(width) + " by " + std::to_string(height) +
                 " pixels, more than " + std::to_string(kMostIconSide) + " a side";
    } else {
        GError* pError = nullptr;
        pIcon = gdk_pixbuf_new_from_file(strPath.c_str(), &pError);
        if (pIcon == nullptr) {
            strWhy = pError != nullptr ? pError->message : "it does not load";
        }
        if (pError != nullptr) {
            g_error_free(pError);
        }
    }
    if (pIcon == nullptr) {
        std::fprintf(stderr, "linuxrunner: %s is not used as the application's icon: %s\n",
                     strPath.c_str(), strWhy.c_str());
    }
    return pIcon;
}

GdkPixbuf* IconFromPackage(const CPackage& package)
{
    // A package without a tray icon gives null quietly, with no line on stderr.
    if (package.m_pTrayIcon == nullptr || package.m_trayIconLength <= 0) {
        return nullptr;
    }
    unsigned char* pRaw = nullptr;
    int length = 0;
    if (!package.UnpackTrayIconToRam(&pRaw, length)) {
        std::fputs("linuxrunner: the package's icon does not inflate; the windows keep the usual "
                   "icon\n",
                   stderr);
        return nullptr;
    }
    // The inflated bytes are released with delete[] by this holder on every return below, after
    // decoding is done with them.
    const std::unique_ptr<unsigned char[]> owned(pRaw);
    // The reason kept when IsUsableIconImage turns the bytes down; DecodeIcon replaces it when it
    // fails.
    std::string strWhy = "it is not a whole icon file";
    GdkPixbuf* pIcon = nullptr;
    if (kiv::package::IsUsableIconImage(pRaw, static_cast<std::size_t>(length))) {
        pIcon = DecodeIcon(pRaw, static_cast<std::size_t>(length), strWhy);
    }
    if (pIcon == nullptr) {
        std::fprintf(stderr, "linuxrunner: the package's icon is not used: %s\n", strWhy.c_str());
    }
    return pIcon;
}

} // namespace

GdkPixbuf* LoadApplicationIcon(const CPackage& package, const std::string& strResourceFolder)
{
    const std::string strPath = strResourceFolder + "/icon.png";
    // An empty folder would make the path "/icon.png" at the root, so the file is only looked for
    // when a folder is given.
    if (!strResourceFolder.empty() &&
        g_file_test(strPath.c_str(), G_FILE_TEST_IS_REGULAR) != FALSE) {
        if (GdkPixbuf* pIcon = IconFromFile(strPath)) {
            return pIcon;
        }
    }
    return IconFromPackage(package);
}

void ApplyDesktopIdentity(const SAppIdentity& identity, GdkPixbuf* pIcon)
{
    g_set_prgname(identity.strSlug.c_str());
    gdk_set_program_class(identity.strSlug.c_str());
    g_set_application_name(identity.strName.c_str());
    // A null icon leaves the toolkit's own default in place.
    if (pIcon != nullptr) {
        gtk_window_set_default_icon(pIcon);
    }
}

} // namespace kiv::linuxhost
