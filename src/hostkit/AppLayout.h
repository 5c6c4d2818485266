// How an application is shipped decides where its own files are. The layout is the host's
// choice, never the flavour's: a GTK host follows the Mac flavour's rules but ships as a plain
// folder, so it must not look for a bundle.
#pragma once

#include <string>

enum class EAppLayout {
    MacBundle,     // X.app/Contents/MacOS/program, files in X.app/Contents/Resources
    GnustepBundle, // X.app/program, files in X.app/Resources
    Folder,        // APP/program, files in APP/Resources
    ProgramFile,   // the package rides in the program; its folder holds the rest (Windows)
};

struct SAppLocations
{
    // The bundle or application folder itself, the folder that holds it, and the resource folder;
    // all without a trailing separator. Empty when the program does not sit where the layout
    // says (then the host needs an explicit resource folder).
    std::wstring strBundlePath;
    std::wstring strBundleFolder;
    std::wstring strResources;
};

// strProgramPath is the running program's full path, with either separator.
SAppLocations LocateApplication(EAppLayout layout, const std::wstring& strProgramPath);

// The resource folder of the application folder or bundle at strBundle: APP/Contents/Resources
// (a macOS bundle, as kivpack --bundle writes it) or APP/Resources (an application folder or a
// GNUstep bundle), whichever holds the package, the first when both do. When neither does, the
// one that exists, else the first: the start-up failure then names a folder worth looking in.
std::wstring BundleResourceFolder(const std::wstring& strBundle);
