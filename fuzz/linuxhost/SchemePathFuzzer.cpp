// Any path the page's scheme may be asked for: only the four kinds it serves come out, a file
// name never leaves its folder, and a form id is a small number.
#include "linuxrunner/WebBridge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string strPath(reinterpret_cast<const char*>(data), size);
    using EKind = kiv::linuxhost::SSchemeTarget::EKind;
    const kiv::linuxhost::SSchemeTarget target = kiv::linuxhost::ClassifySchemePath(strPath);
    switch (target.kind) {
    case EKind::Unknown:
        break;
    case EKind::Call:
        Require(strPath == "/call");
        break;
    case EKind::Page:
        Require(target.formId >= 0 && target.formId <= 999999);
        Require(strPath.rfind("/form/", 0) == 0);
        break;
    case EKind::Player:
    case EKind::Movie:
        Require(!target.strFile.empty() && target.strFile[0] != '.');
        Require(target.strFile.find_first_of("/\\%?#:") == std::string::npos);
        Require(target.strFile.find('\0') == std::string::npos);
        Require(strPath.size() > target.strFile.size() &&
                strPath.compare(strPath.size() - target.strFile.size(), std::string::npos,
                                target.strFile) == 0);
        break;
    }
    kiv::linuxhost::ContentTypeFor(target.strFile);
    return 0;
}
