#include "projector/application/SapiSpeechService.h"

#include <windows.h>

#include <objbase.h>
#include <sapi.h>

namespace {

// The voice class and its interface, as SAPI 5 registers them.
const CLSID kSpVoiceClass = {
    0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
const IID kSpVoiceInterface = {
    0x6C44DF74, 0x72B9, 0x4992, {0xA1, 0xEC, 0xEF, 0x99, 0x6E, 0x04, 0x22, 0xD4}};

} // namespace

bool CSapiSpeechService::Speak(const std::wstring& strText)
{
    // The host initialises COM on its UI thread; a thread of its own gets it here for the call.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ISpVoice* pVoice = nullptr;
    bool bSpoken = false;
    if (SUCCEEDED(CoCreateInstance(kSpVoiceClass, nullptr, CLSCTX_ALL, kSpVoiceInterface,
                                   reinterpret_cast<void**>(&pVoice))) &&
        pVoice != nullptr) {
        bSpoken = SUCCEEDED(pVoice->Speak(strText.c_str(), 0, nullptr));
        pVoice->Release();
    }
    if (SUCCEEDED(init)) {
        CoUninitialize();
    }
    return bSpoken;
}
