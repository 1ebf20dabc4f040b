#pragma once
// CTextUI: multi-line text that wraps at the control's width, from the top.
#include "ui_label.h"

class CTextUI : public CLabelUI {
public:
    CTextUI();
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
};
