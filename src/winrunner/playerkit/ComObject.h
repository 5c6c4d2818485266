// Reference counting for the kit's small COM objects, which live on the UI thread only.
#pragma once

#include <unknwn.h>

namespace kiv::playerkit {

class CRefCounted
{
public:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

protected:
    virtual ~CRefCounted() = default;
    ULONG AddRefImpl() { return ++m_refs; }
    ULONG ReleaseImpl()
    {
        const ULONG refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }

private:
    ULONG m_refs = 1;
};

template <class T> void SafeRelease(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

} // namespace kiv::playerkit
