/*
 * Bodies of the commands registered under a name given at construction: an inert one that only
 * answers empty, and three that answer the opened document, the executable's file name or the
 * module path.
 */
#include "projector/application/AppNamedCommands.h"

#include "projector/Projector.h"
#include "projector/application/ApplicationHostOperations.h"

const wchar_t* CCommandApp_Inert::OnExecute(CCommandsHandlerForm*, const std::vector<std::wstring>&)
{
    return AnswerEmpty();
}

const wchar_t* CCommandApp_getopenedFilename::OnExecute(CCommandsHandlerForm*,
                                                        const std::vector<std::wstring>&)
{
    return Answer(Quoted(kivString(Projector().GetOpenedFile())));
}

const wchar_t* CCommandApp_getfilename::OnExecute(CCommandsHandlerForm*,
                                                  const std::vector<std::wstring>&)
{
    const std::wstring strPath = Host().GetProcessFilePath();
    // Only a backslash splits the name, e.g. "C:\Tools\run.exe" gives "run.exe"; a path with no
    // backslash is answered whole.
    const std::size_t lastBackslash = strPath.rfind(L'\\');
    return Answer(lastBackslash == std::wstring::npos ? strPath
                                                      : strPath.substr(lastBackslash + 1));
}

const wchar_t* CCommandApp_getpath::OnExecute(CCommandsHandlerForm*,
                                              const std::vector<std::wstring>&)
{
    return Answer(Host().GetModuleFilePath());
}
