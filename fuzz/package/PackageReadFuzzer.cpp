// Reads arbitrary bytes as a package, then exercises the unpack operations on what was read.
#include "package/Package.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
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
            for (CPackageForm* form : package.m_vPackageForms) {
                (void)form->GetSWFVersion();
                Consume(form->UnpackSWFToRam(&out, length), out, length);
                Consume(form->UnpackMaskToRam(&out, length), out, length);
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
