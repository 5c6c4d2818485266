// One command a movie can call. Extensions call these operations by their position in the
// virtual table, so the order of the virtual operations is fixed.
#pragma once

#include <string>
#include <vector>

class CCommandsHandlerForm;

class CCommand
{
public:
    virtual ~CCommand();

    // Fills m_strReturn and returns its characters; they stay valid until the command runs again.
    virtual const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                                     const std::vector<std::wstring>& vParams) = 0;
    virtual std::wstring GetMethodName() const = 0;

    // The result encoders, offered to subclasses under their own names.
    std::wstring kivString(const std::wstring& s) const;
    std::wstring kivNumber(const std::wstring& s) const;
    std::wstring kivBoolean(const std::wstring& s) const;
    std::wstring kivObject(const std::wstring& s) const;
    std::wstring kivXML(const std::wstring& s) const;
    std::wstring kivDate(const std::wstring& s) const;
    std::wstring kivArray(const std::wstring& s, const std::wstring& delimiter) const;
    std::wstring kivArrayStr(const std::wstring& s, const std::wstring& delimiter) const;
    std::wstring kivArrayStr2D(const std::wstring& s, const std::wstring& rowDelimiter,
                               const std::wstring& columnDelimiter) const;

    // Raw bytes as Base64 text and back; encoding consumes the bytes.
    std::wstring encodeToByteArray(std::vector<unsigned char>&& bytes) const;
    std::vector<unsigned char> decodeFromByteArray(const std::wstring& text) const;

protected:
    std::wstring m_strReturn;
};
