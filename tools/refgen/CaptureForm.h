// A form that keeps what reaches its movie, so the reference can show events and host calls as
// the runtime really sends them.
#pragma once

#include "commandshandler/CommandsHandlerForm.h"

#include <string>
#include <vector>

namespace kiv::refgen {

class CCaptureForm : public CCommandsHandlerForm
{
public:
    CCaptureForm(int id, const std::wstring& name);

    // One line per call the movie receives: the function-call string, the invoke request of a
    // callback, or the name and arguments of a variable set or a frame label gone to.
    const std::vector<std::wstring>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

#define KIV_FORM_SLOT KIV_FORM_SLOT_OVERRIDE
#include "commandshandler/FormSlots.def"

private:
    void Note(const wchar_t* slot, const std::vector<std::wstring>& arguments);
    template <typename TResult> TResult Answer(const wchar_t* slot) const;

    int m_id;
    std::vector<std::wstring> m_lines;
};

} // namespace kiv::refgen
