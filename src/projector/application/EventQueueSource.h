// Where "collectEvents" finds a form's waiting function-call strings (Mac: the view's queue). The
// default has no queues and answers nothing.
#pragma once

#include <string>
#include <vector>

class CCommandsHandlerForm;

class CEventQueueSource
{
public:
    virtual ~CEventQueueSource() = default;

    // Takes every waiting string of the form, oldest first, and leaves its queue empty. Must run
    // under the lock that guards appending, so no string is lost or taken twice.
    virtual std::vector<std::wstring> TakeQueuedCalls(CCommandsHandlerForm& form);
};
