/*
 * Returns one function-local static instance, built on the first call and shared by every later
 * call; both of its answers are empty strings.
 */
#include "commandshandler/ModuleDescriptionSource.h"

namespace {

class CEmptyModuleDescriptionSource : public CModuleDescriptionSource
{
public:
    std::wstring InitialiseStr() override { return {}; }
    std::wstring InitForms(int /*formId*/) override { return {}; }
};

} // namespace

CModuleDescriptionSource& GetEmptyModuleDescriptionSource()
{
    static CEmptyModuleDescriptionSource source;
    return source;
}
