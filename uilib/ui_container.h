#pragma once
// CContainerUI: a control with children, which it owns and deletes. The plain
// container gives every child its whole inner rectangle; the layouts place them
// in a row or a column.
#include <vector>
#include "ui_control.h"

// Splits `available` pixels among items: an item with a fixed length (> 0) gets
// it, the others share what is left equally (the first ones get the odd pixels).
// A shortage leaves the sharing items at 0; fixed items keep their length.
std::vector<int> UiDistributeLengths(int available, const std::vector<int>& fixed);

class CContainerUI : public CControlUI {
public:
    ~CContainerUI() override;
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;

    virtual bool Add(CControlUI* pControl);
    virtual bool AddAt(CControlUI* pControl, int iIndex);
    // Removes and deletes the child.
    virtual bool Remove(CControlUI* pControl);
    virtual void RemoveAll();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CControlUI* GetItemAt(int iIndex) const;
    int GetItemIndex(CControlUI* pControl) const;

    const RECT& GetInset() const { return m_rcInset; }
    void SetInset(const RECT& rc);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);

    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent) override;
    void SetPos(const RECT& rc) override;
    CControlUI* FindControlAt(POINT pt) override;
    CControlUI* FindByName(const std::string& name) override;
    void ForEach(void (*fn)(CControlUI*, void*), void* data) override;

protected:
    void PaintChildren(HDC hDC, const RECT& rcClip) override;
    // The control minus its inset.
    RECT InnerRect() const;
    // Places a floating child relative to this container; true when the child floats.
    bool PlaceFloating(CControlUI* pControl);
    void InitAdded(CControlUI* pControl);
    // Places the flowing children one after another down (vertical) or across.
    void LayoutInLine(bool vertical);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset = {0, 0, 0, 0};
    int m_iChildPadding = 0;
};
