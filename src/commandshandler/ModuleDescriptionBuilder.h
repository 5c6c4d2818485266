// Answers "kiv.initialise" and "kiv.initforms" from the dispatcher's own tables: install it with
// CCommandsHandler::SetModuleDescriptionSource.
#pragma once

#include "commandshandler/ModuleDescriptionSource.h"
#include "system/Flavour.h"

class CCommandsHandler;
class CHostConstants;

class CModuleDescriptionBuilder : public CModuleDescriptionSource
{
public:
    // Neither is owned; both must outlive the builder.
    CModuleDescriptionBuilder(const CCommandsHandler& handler, const CHostConstants& host,
                              EFlavour flavour = kBuildFlavour);

    std::wstring InitialiseStr() override;
    std::wstring InitForms(int formId) override;

private:
    const CCommandsHandler& m_handler;
    const CHostConstants& m_host;
    EFlavour m_flavour;
};
