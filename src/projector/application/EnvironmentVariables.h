// The process environment, which the movie reads and sets by design.
#pragma once

#include <string>

class CEnvironmentVariables
{
public:
    virtual ~CEnvironmentVariables() = default;

    // False when the variable does not exist.
    virtual bool Get(const std::wstring& strName, std::wstring& strValue) const;
    // False when the system refused the name or value.
    virtual bool Set(const std::wstring& strName, const std::wstring& strValue);
};
