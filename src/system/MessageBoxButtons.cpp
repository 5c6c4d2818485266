#include "system/MessageBoxButtons.h"

#include "system/MessageBox.h"

std::vector<SMessageBoxButton> GetMessageBoxButtons(unsigned flags)
{
    switch (flags & KIV_MSGBOX_TYPE_MASK) {
    case KIV_MSGBOX_TYPE_OKCANCEL:
        return {{L"OK", KIV_MSGBOX_RESULT_OK}, {L"Cancel", KIV_MSGBOX_RESULT_CANCEL}};
    case KIV_MSGBOX_TYPE_RETRYCANCEL:
        return {{L"Retry", KIV_MSGBOX_RESULT_RETRY}, {L"Cancel", KIV_MSGBOX_RESULT_CANCEL}};
    case KIV_MSGBOX_TYPE_YESNO:
        return {{L"Yes", KIV_MSGBOX_RESULT_YES}, {L"No", KIV_MSGBOX_RESULT_NO}};
    case KIV_MSGBOX_TYPE_YESNOCANCEL:
        return {{L"Yes", KIV_MSGBOX_RESULT_YES},
                {L"Cancel", KIV_MSGBOX_RESULT_CANCEL},
                {L"No", KIV_MSGBOX_RESULT_NO}};
    case KIV_MSGBOX_TYPE_ABORTIGNORE:
        return {{L"Abort", KIV_MSGBOX_RESULT_ABORT}, {L"Ignore", KIV_MSGBOX_RESULT_IGNORE}};
    default:
        return {{L"OK", KIV_MSGBOX_RESULT_OK}};
    }
}

unsigned GetDefaultMessageBoxResult(unsigned flags)
{
    return GetMessageBoxButtons(flags).front().result;
}
