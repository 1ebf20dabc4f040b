#pragma once
// CLabelUI: text in the control's font and colour, clipped to the control.
#include "ui_control.h"

class CLabelUI : public CControlUI {
public:
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;

protected:
    void PaintText(HDC hDC) override;
    // Text colour for the current state; buttons vary it with hover and press.
    virtual DWORD StateTextColor() const { return EffectiveTextColor(); }
};
