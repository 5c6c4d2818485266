// The one place the projector reaches the extension loader.
#pragma once

#include <string>

class CCommandsHandler;

namespace kiv::projector {

// Loads every extension library of the folder (Windows: "*.kvx" in it; Mac: the bundles of its
// "extensions" subfolder) and registers their modules; false as the loader reports it.
bool LoadExtensionModules(const std::wstring& strFolder, CCommandsHandler& handler);

} // namespace kiv::projector
