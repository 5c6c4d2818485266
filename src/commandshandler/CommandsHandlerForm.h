// The per-form interface through which the dispatcher, command modules and events act on a form.
// Hosts derive their forms from it. Extension modules are built separately and call the virtual
// operations by their position, so the order of FormSlots.def is an ABI: never reorder, insert or
// remove an entry there.
#pragma once

#include "commandshandler/FormSlots.h"

#include <string>

class CCommandsHandlerForm
{
public:
    CCommandsHandlerForm();
    virtual ~CCommandsHandlerForm();

    const std::wstring& GetName() const { return m_strName; }
    void SetName(const std::wstring& strName) { m_strName = strName; }
    bool IsTransparent() const { return m_bTransparent; }
    void SetTransparent(bool bTransparent) { m_bTransparent = bTransparent; }
    bool IsFlash9() const { return m_bFlash9; }
    void SetFlash9(bool bFlash9) { m_bFlash9 = bFlash9; }
    const std::wstring& GetMainMenuType() const { return m_strMenuType; }
    void SetMainMenuType(const std::wstring& strMenuType) { m_strMenuType = strMenuType; }

    // Makes the movie run strFunction with strArgumentText cut at strSeparator as its arguments.
    bool RaiseEvent(const std::wstring& strFunction, const std::wstring& strArgumentText,
                    const std::wstring& strSeparator);

    // Places a control inside a form: sizes are pixels or "N%" of the form, x is "l", "c", "r" or
    // pixels, y is "t", "c", "b" or pixels.
    static void CalcCtrlPosition(int formWidth, int formHeight, const std::wstring& strWidth,
                                 const std::wstring& strHeight, const std::wstring& strX,
                                 const std::wstring& strY, int& x, int& y, int& width, int& height);

    // Slot 0 is the destructor above; the operations follow in slot order.
#define KIV_FORM_SLOT(flavour, result, name, params, args)                                         \
    KIV_FORM_SLOT_IN(flavour, virtual result name params = 0;)
#include "commandshandler/FormSlots.def"

protected:
    bool m_bFlash9 = false;
    bool m_bTransparent = false;
    std::wstring m_strName;
    std::wstring m_strMenuType;
    std::wstring m_strTrayMenuType;
};
