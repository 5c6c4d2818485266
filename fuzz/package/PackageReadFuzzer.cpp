// Reads arbitrary bytes as a package, then exercises the unpack operations on what was read.
#include "package/BlobIo.h"
#include "package/Package.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "system/FormatConstants.h"
#include "system/SysFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

void Consume(bool ok, unsigned char* data, int length)
{
    std::unique_ptr<unsigned char[]> owned(ok ? data : nullptr);
    if (ok && length > 0) {
        volatile unsigned char sink = owned[static_cast<std::size_t>(length) - 1];
        (void)sink;
    }
}

// The piecewise inflation the packaging tool uses must agree with the runtime's buffer form.
void InflateBothWays(const unsigned char* stored, int storedLength, int statedLength,
                     std::uint8_t addend)
{
    std::size_t received = 0;
    std::string problem;
    const bool streamed = kiv::package::InflateScrambledTo(
        stored, storedLength, statedLength, addend,
        [&received](const unsigned char*, std::size_t n) {
            received += n;
            return true;
        },
        problem);
    if (streamed != problem.empty() || (streamed && received != std::size_t(statedLength))) {
        __builtin_trap();
    }
    unsigned char* out = nullptr;
    int length = 0;
    const bool buffered =
        kiv::package::InflateScrambled(stored, storedLength, statedLength, addend, &out, length);
    std::unique_ptr<unsigned char[]> owned(out);
    if (buffered && (!streamed || length != statedLength)) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fuzzers run natively only, so the input can be read in place.
    FILE* fp = size == 0 ? nullptr : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (fp == nullptr) {
        return 0;
    }
    {
        CSysFile file(fp);
        CPackage package;
        if (package.Read(0, file)) {
            unsigned char* out = nullptr;
            int length = 0;
            Consume(package.UnpackSplashToRam(&out, length), out, length);
            Consume(package.UnpackTrayIconToRam(&out, length), out, length);
            InflateBothWays(package.m_pSplash, package.m_splashLength, package.m_splashSize,
                            KIV_SCRAMBLE_SPLASH);
            InflateBothWays(package.m_pTrayIcon, package.m_trayIconLength, package.m_trayIconSize,
                            KIV_SCRAMBLE_ICON);
            for (CPackageForm* form : package.m_vPackageForms) {
                (void)form->GetSWFVersion();
                Consume(form->UnpackSWFToRam(&out, length), out, length);
                Consume(form->UnpackMaskToRam(&out, length), out, length);
                InflateBothWays(form->m_pMask, form->m_maskLength, form->m_maskSize,
                                KIV_SCRAMBLE_SWF);
                Consume(form->UnpackPreviewToRam(&out, length), out, length);
            }
            for (const auto& entry : package.m_mFiles) {
                Consume(entry.second->UnPackDataAndDecrypt(&out, length), out, length);
            }
        }
    }
    fclose(fp);
    return 0;
}
