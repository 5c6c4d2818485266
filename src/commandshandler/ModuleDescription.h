// The two texts the bridge movie asks for at start: the module description (every script object
// below "kiv" with its properties) and the form list.
#pragma once

#include "system/Flavour.h"

#include <string>
#include <vector>

class CCommandsHandlerForm;
class CHostConstants;

namespace kiv::description {

// The Extensions entry, one entry per "kiv.Extensions.*" module (moduleNames in the order given,
// which the dispatcher keeps by name), then the platform's catalogue with the host's constants.
std::wstring BuildModuleDescription(const std::vector<std::wstring>& moduleNames,
                                    const CHostConstants& host, EFlavour flavour = kBuildFlavour);

// One entry per form in the order given (ascending id); the form whose GetId equals callingFormId
// is marked as the caller. Null forms are skipped.
std::wstring BuildFormList(const std::vector<CCommandsHandlerForm*>& forms, int callingFormId);

// Windows: the folder of a program's full file name (up to its last backslash) with every pair of
// backslashes halved, plus one backslash; and the file name after the last backslash.
std::wstring ProgramFolderValue(const std::wstring& programPath);
std::wstring ProgramFileNameValue(const std::wstring& programPath);

} // namespace kiv::description
