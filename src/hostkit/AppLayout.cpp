/*
 * Derives an application's bundle, the folder that holds it and its resource folder by walking up
 * the program path's parent folders as the layout prescribes, and finds a bundle's resource folder
 * on disk by looking for the resource package. The string helpers split on either separator, so
 * Windows and POSIX paths work alike. When the path does not match its layout, LocateApplication
 * returns empty locations instead of failing.
 */
#include "hostkit/AppLayout.h"

#include "package/PackageLocator.h"

#include "system/NativePath.h"

#include <filesystem>
#include <system_error>

namespace {

std::wstring ParentOf(const std::wstring& strPath)
{
    const std::size_t slash = strPath.find_last_of(L"/\\");
    // A path with no separator, or whose only separator is its first character (such as "/prog"),
    // has no usable parent, so the result is empty and the layout checks then fail.
    if (slash == std::wstring::npos || slash == 0) {
        return std::wstring();
    }
    return strPath.substr(0, slash);
}

std::wstring NameOf(const std::wstring& strPath)
{
    const std::size_t slash = strPath.find_last_of(L"/\\");
    return slash == std::wstring::npos ? strPath : strPath.substr(slash + 1);
}

bool IsBundleName(const std::wstring& strName)
{
    static const std::wstring kSuffix = L".app";
    // The name must be longer than ".app" itself, so a bare ".app" is not a bundle, while "X.app"
    // is.
    return strName.size() > kSuffix.size() &&
           strName.compare(strName.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

std::wstring Separator(const std::wstring& strPath)
{
    // Backslash only for a path that has backslashes and no forward slashes; a mixed path gets
    // "/".
    return strPath.find(L'\\') != std::wstring::npos && strPath.find(L'/') == std::wstring::npos
               ? L"\\"
               : L"/";
}

SAppLocations FromBundle(const std::wstring& strBundle, const std::wstring& strResources)
{
    return {strBundle, ParentOf(strBundle), strResources};
}

} // namespace

SAppLocations LocateApplication(EAppLayout layout, const std::wstring& strProgramPath)
{
    const std::wstring strFolder = ParentOf(strProgramPath);
    const std::wstring sep = Separator(strProgramPath);
    switch (layout) {
    case EAppLayout::MacBundle: {
        // Example: "/A/X.app/Contents/MacOS/prog" gives bundle "/A/X.app", bundle folder "/A" and
        // resources "/A/X.app/Contents/Resources".
        const std::wstring strContents = ParentOf(strFolder);
        const std::wstring strBundle = ParentOf(strContents);
        if (NameOf(strFolder) != L"MacOS" || NameOf(strContents) != L"Contents" ||
            !IsBundleName(NameOf(strBundle))) {
            return {};
        }
        return FromBundle(strBundle, strContents + sep + L"Resources");
    }
    case EAppLayout::GnustepBundle:
        if (!IsBundleName(NameOf(strFolder))) {
            return {};
        }
        return FromBundle(strFolder, strFolder + sep + L"Resources");
    case EAppLayout::Folder:
        if (strFolder.empty()) {
            return {};
        }
        return FromBundle(strFolder, strFolder + sep + L"Resources");
    case EAppLayout::ProgramFile:
        // No bundle: only the program's folder has a meaning.
        return {std::wstring(), std::wstring(), strFolder};
    }
    return {};
}

std::wstring BundleResourceFolder(const std::wstring& strBundle)
{
    const std::filesystem::path bundle = ToFsPath(strBundle);
    const std::filesystem::path vCandidates[] = {bundle / "Contents" / "Resources",
                                                 bundle / "Resources"};
    std::error_code error;
    for (const std::filesystem::path& folder : vCandidates) {
        if (std::filesystem::is_regular_file(folder / kiv::package::kResourcePackageFileName,
                                             error)) {
            return FromFsPath(folder);
        }
    }
    for (const std::filesystem::path& folder : vCandidates) {
        if (std::filesystem::is_directory(folder, error)) {
            return FromFsPath(folder);
        }
    }
    return FromFsPath(vCandidates[0]);
}
