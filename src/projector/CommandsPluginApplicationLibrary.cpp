#include "projector/CommandsPluginApplicationLibrary.h"

#include "projector/LibraryCommands.h"
#include "projector/Projector.h"

CCommandsPluginApplicationLibrary::CCommandsPluginApplicationLibrary(CProjector& projector)
    : CCommandsPlugin(L"kiv", L"1.0.0", L"kiv.Application.Library", true), m_projector(projector)
{}

bool CCommandsPluginApplicationLibrary::Initialise()
{
    AddCommand(new CCommandLib_extractAllToDir(m_projector));
    AddCommand(new CCommandLib_extractAllToExecPath(m_projector));
    AddCommand(new CCommandLib_extractToExecPath(m_projector));
    AddCommand(new CCommandLib_extractToFile(m_projector));
    AddCommand(new CCommandLib_extractToVar(m_projector));
    return true;
}
