// The one-pass argument collector against the ordered replacements it stands in for. Each input
// byte picks a piece escapes are made of, so that tokens meet and overlap far more often than in
// random text; any difference aborts.
#include "commandshandler/ParameterCollector.h"
#include "support/EscapePieces.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kiv::test::kEscapePieces[data[i] % kiv::test::kEscapePieceCount];
    }
    for (const bool mac : {false, true}) {
        if (kiv::bridge::CollectDecodedParameters(text, mac) !=
            kiv::bridge::ReferenceCollectDecodedParameters(text, mac)) {
            std::abort();
        }
    }
    return 0;
}
