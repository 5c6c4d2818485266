#include "ToolTestSupport.h"

namespace kiv::tooltest {

ToolRun RunKivpack(const std::vector<std::string>& args, const CScratchDir& scratch)
{
    return RunProgram(KIVPACK_PATH, args, scratch);
}

} // namespace kiv::tooltest
