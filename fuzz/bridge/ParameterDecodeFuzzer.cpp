// The one-pass argument collector against the ordered replacements it stands in for. Each input
// byte picks a piece escapes are made of, so that tokens meet and overlap far more often than in
// random text; any difference aborts.
#include "commandshandler/ParameterCollector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const wchar_t* const kPieces[] = {L"@",
                                  L"q",
                                  L"c",
                                  L"o",
                                  L"d",
                                  L"a",
                                  L"m",
                                  L"p",
                                  L"&",
                                  L"quot;",
                                  L"apos;",
                                  L"lt;",
                                  L"gt;",
                                  L",",
                                  L"\\\"",
                                  L"x",
                                  L"@q@",
                                  L"@co@",
                                  L"@dq@",
                                  L"@c@",
                                  L"@amp@",
                                  L"&quot;",
                                  L"&lt;",
                                  L"&gt;",
                                  L"&apos;",
                                  L"@q@c@q@",
                                  L"@c@q@c@",
                                  L"<{kest}>",
                                  L"&lt;{kest}&gt;",
                                  L"\u00E9",
                                  L" ",
                                  L"\""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kPieces[data[i] % (sizeof kPieces / sizeof *kPieces)];
    }
    for (const bool mac : {false, true}) {
        if (kiv::bridge::CollectDecodedParameters(text, mac) !=
            kiv::bridge::ReferenceCollectDecodedParameters(text, mac)) {
            std::abort();
        }
    }
    return 0;
}
