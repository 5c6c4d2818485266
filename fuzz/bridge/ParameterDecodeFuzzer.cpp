// The one-pass argument collector against the ordered replacements it stands in for. Each input
// byte picks a piece escapes are made of, so that tokens meet and overlap far more often than in
// random text; any difference aborts.
#include "commandshandler/ParameterCollector.h"
#include "support/EscapePieces.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kiv::test::kEscapePieces[data[i] % kiv::test::kEscapePieceCount];
    }
    // A list kept from the last input, as the dispatcher keeps its own between calls.
    static std::vector<std::wstring> kept;
    for (const bool mac : {false, true}) {
        const std::vector<std::wstring> reference =
            kiv::bridge::ReferenceCollectDecodedParameters(text, mac);
        kiv::bridge::CollectDecodedParametersInto(text, kept, mac);
        if (kiv::bridge::CollectDecodedParameters(text, mac) != reference || kept != reference) {
            std::abort();
        }
    }
    return 0;
}
