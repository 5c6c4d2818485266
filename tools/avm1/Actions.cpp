#include "avm1/Actions.h"

#include <array>

namespace kiv::avm1 {
namespace {

constexpr ActionInfo kActions[] = {
#define KIV_AVM1_ACTION(Name, Code, Version, Operands)                                             \
    {ActionCode::Name, #Name, (Version), OperandKind::Operands},
#include "avm1/Actions.def"
};

// Indexed by code, so a lookup while listing costs nothing.
std::array<const ActionInfo*, 256> BuildTable()
{
    std::array<const ActionInfo*, 256> table{};
    for (const ActionInfo& info : kActions) {
        table[static_cast<std::uint8_t>(info.code)] = &info;
    }
    return table;
}

} // namespace

const ActionInfo* FindAction(std::uint8_t code)
{
    static const std::array<const ActionInfo*, 256> table = BuildTable();
    return table[code];
}

const ActionInfo& InfoOf(ActionCode code)
{
    return *FindAction(static_cast<std::uint8_t>(code));
}

} // namespace kiv::avm1
