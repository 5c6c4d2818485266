// Where the dispatcher gets its answers to "kiv.initialise" and "kiv.initforms".
#pragma once

#include <string>

class CModuleDescriptionSource
{
public:
    virtual ~CModuleDescriptionSource() = default;
    // The module description of the running platform.
    virtual std::wstring InitialiseStr() = 0;
    // The form list, marking the form with that id as the caller.
    virtual std::wstring InitForms(int formId) = 0;
};

// Answers both with empty text; used until a host installs its own source.
CModuleDescriptionSource& GetEmptyModuleDescriptionSource();
