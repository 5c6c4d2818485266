// What the kit's client site offers a hosted control beyond OLE: the movie's file requests go
// through it, so the host's resource handler serves them. The stand-in control asks for it; a
// deployment with another control routes that control's requests here.
#pragma once

#include <objidl.h>
#include <unknwn.h>

namespace kiv::playerkit {

// {cd566166-b377-44fa-b677-428a30b96d32}
inline constexpr GUID kResourceSiteIid = {
    0xcd566166, 0xb377, 0x44fa, {0xb6, 0x77, 0x42, 0x8a, 0x30, 0xb9, 0x6d, 0x32}};

struct IResourceSite : public IUnknown
{
    // S_OK with a stream positioned at its start, or a failure code when declined.
    virtual HRESULT STDMETHODCALLTYPE OpenResource(LPCWSTR pszUrl, IStream** ppStream) = 0;
};

// The private scheme under which a movie handed over in memory is offered to the control.
inline constexpr wchar_t kMemoryMovieUrl[] = L"kivmem://movie.swf";

} // namespace kiv::playerkit
