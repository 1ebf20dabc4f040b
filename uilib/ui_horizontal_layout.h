#pragma once
// CHorizontalLayoutUI: children left to right; fixed widths are kept, the
// other children share the rest.
#include "ui_container.h"

class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    void SetPos(const RECT& rc) override;
};
