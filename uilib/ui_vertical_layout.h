#pragma once
// CVerticalLayoutUI: children top to bottom; fixed heights are kept, the
// other children share the rest.
#include "ui_container.h"

class CVerticalLayoutUI : public CContainerUI {
public:
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    void SetPos(const RECT& rc) override;
};
