/*
 * Adapts the dispatcher to the description source interface. Each call copies the GetPlugins keys
 * or the GetForms values into a vector, in the container's iteration order, and passes it to the
 * free builders together with the stored host and flavour.
 */
#include "commandshandler/ModuleDescriptionBuilder.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/ModuleDescription.h"

CModuleDescriptionBuilder::CModuleDescriptionBuilder(const CCommandsHandler& handler,
                                                     const CHostConstants& host, EFlavour flavour)
    : m_handler(handler), m_host(host), m_flavour(flavour)
{}

std::wstring CModuleDescriptionBuilder::InitialiseStr()
{
    std::vector<std::wstring> moduleNames;
    for (const auto& plugin : m_handler.GetPlugins()) {
        // Only the keys are passed on; BuildModuleDescription tests each one for the extensions
        // prefix.
        moduleNames.push_back(plugin.first);
    }
    return kiv::description::BuildModuleDescription(moduleNames, m_host, m_flavour);
}

std::wstring CModuleDescriptionBuilder::InitForms(int formId)
{
    std::vector<CCommandsHandlerForm*> forms;
    for (const auto& form : m_handler.GetForms()) {
        forms.push_back(form.second);
    }
    return kiv::description::BuildFormList(forms, formId);
}
