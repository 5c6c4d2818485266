// The entry points of the separately built library that calls a form the way an old extension
// does.
#pragma once

extern "C" {

// Receives one text per slot called: the operation's answer, or empty for operations without one.
typedef void (*KivAbiReport)(void* context, const wchar_t* text);

// pForm is a CCommandsHandlerForm*; every virtual operation is called once, in slot order.
void KivAbiCallEverySlot(void* pForm, KivAbiReport report, void* context);
// Deletes the form through the frozen interface's virtual destructor.
void KivAbiDestroyForm(void* pForm);
}
