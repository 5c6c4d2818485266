// What every "kiv.Application" command shares: its module, the projector behind it and the small
// result helpers. A command never fails towards the movie: missing arguments give the empty or
// default answer its table entry names.
#pragma once

#include "commandsplugin/Command.h"

#include <string>
#include <vector>

class CApplicationHostOperations;
class CCommandsPluginApplication;
class CProjector;

class CCommandApp : public CCommand
{
public:
    explicit CCommandApp(CCommandsPluginApplication& module) : m_module(module) {}

protected:
    bool IsMac() const;
    CProjector& Projector() const;
    CApplicationHostOperations& Host() const;

    const wchar_t* Answer(std::wstring strResult);
    const wchar_t* AnswerEmpty() { return Answer(std::wstring()); }

    // A double quote, the text, a double quote.
    static std::wstring Quoted(const std::wstring& strText);
    static int ToInt(const std::wstring& strNumber);

    CCommandsPluginApplication& m_module;
};
