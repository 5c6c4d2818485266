/*
 * Gives every command the result encoders and the Base64 pair as thin forwards. Each kiv method
 * calls the same-named method of the stateless CCommandReturn singleton, and the byte-array pair
 * calls the free functions in kiv::commands. Subclasses use them while building m_strReturn, which
 * these methods never touch.
 */
#include "commandsplugin/Command.h"

#include "commandsplugin/ByteArrayCodec.h"
#include "commandsplugin/CommandReturn.h"

#include <utility>

// The virtual destructor lets CCommandsPlugin delete a command through a CCommand pointer.
CCommand::~CCommand() = default;

std::wstring CCommand::kivString(const std::wstring& s) const
{
    return CCommandReturn::GetSingleton().kivString(s);
}

std::wstring CCommand::kivNumber(const std::wstring& s) const
{
    return CCommandReturn::GetSingleton().kivNumber(s);
}

std::wstring CCommand::kivBoolean(const std::wstring& s) const
{
    return CCommandReturn::GetSingleton().kivBoolean(s);
}

std::wstring CCommand::kivObject(const std::wstring& s) const
{
    return CCommandReturn::GetSingleton().kivObject(s);
}

std::wstring CCommand::kivXML(const std::wstring& s) const
{
    return CCommandReturn::GetSingleton().kivXML(s);
}

std::wstring CCommand::kivDate(const std::wstring& s) const
{
    return CCommandReturn::GetSingleton().kivDate(s);
}

std::wstring CCommand::kivArray(const std::wstring& s, const std::wstring& delimiter) const
{
    return CCommandReturn::GetSingleton().kivArray(s, delimiter);
}

std::wstring CCommand::kivArrayStr(const std::wstring& s, const std::wstring& delimiter) const
{
    return CCommandReturn::GetSingleton().kivArrayStr(s, delimiter);
}

std::wstring CCommand::kivArrayStr2D(const std::wstring& s, const std::wstring& rowDelimiter,
                                     const std::wstring& columnDelimiter) const
{
    return CCommandReturn::GetSingleton().kivArrayStr2D(s, rowDelimiter, columnDelimiter);
}

// Qualification is needed because the member of the same name hides the free function inside the
// class. std::move passes the caller's ownership on, so the caller's vector ends empty.
std::wstring CCommand::encodeToByteArray(std::vector<unsigned char>&& bytes) const
{
    return kiv::commands::encodeToByteArray(std::move(bytes));
}

// The same qualification reaches the free decoder past the member that shares its name.
std::vector<unsigned char> CCommand::decodeFromByteArray(const std::wstring& text) const
{
    return kiv::commands::decodeFromByteArray(text);
}
