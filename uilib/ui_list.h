#pragma once
// CListUI: rows stacked from the top, scrolled with the mouse wheel. Rows are
// usually built from a row template (list_item.xml) with CDialogBuilder and
// added with Add; a row's own fixed height wins over the list's itemheight.
// A click on a row sends "itemclick" with the row as sender.
#include "ui_container.h"

class CListUI : public CContainerUI {
public:
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;
    void SetPos(const RECT& rc) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

    int GetItemHeight() const { return m_nItemHeight; }
    void SetItemHeight(int height);
    // Scroll offset in pixels, 0 .. GetScrollRange().
    int GetScrollPos() const { return m_nScrollPos; }
    void SetScrollPos(int pos);
    int GetScrollRange() const;
    // The row at a client point, or nullptr.
    CControlUI* RowAt(POINT pt) const;

    // Keyboard: the list is one tab stop while it has a visible row; the arrow
    // keys, Home and End move the current row (scrolled into view), and Return
    // or Space sends "itemclick" for it.
    bool IsFocusable() const override;
    bool PressByKey() override;
    // Moves the current row by delta visible rows (clamped); true when it moved.
    bool MoveCurrentRow(int delta);
    // The current row (the first visible one until the keys move it), or nullptr.
    CControlUI* GetCurrentRow() const;
    bool Remove(CControlUI* pControl) override;
    void RemoveAll() override;

private:
    int RowHeight(CControlUI* row) const;
    int ContentHeight() const;

    std::vector<CControlUI*> VisibleRows() const;
    void ScrollIntoView(CControlUI* row);

    int m_nItemHeight = 30;
    int m_nScrollPos = 0;
    CControlUI* m_pCurrentRow = nullptr;
};
