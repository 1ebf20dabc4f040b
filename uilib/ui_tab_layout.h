#pragma once
// CTabLayoutUI: pages stacked on each other; only the selected page is visible.
#include "ui_container.h"

class CTabLayoutUI : public CContainerUI {
public:
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;

    // Index of the visible page, -1 when there is none.
    int GetCurSel() const;
    // Shows page iIndex and hides the others; false for an index out of range.
    bool SelectItem(int iIndex);
    bool SelectItem(CControlUI* pControl);

private:
    void ShowSelected();
    int m_iCurSel = 0;
};
