/*
 * A vertically scrolling list. Rows are the container's items, each as tall as its own fixed
 * height or else m_nItemHeight, with m_iChildPadding after each. SetPos clamps the scroll offset
 * and stacks the visible rows from the inner top minus that offset. The wheel and ScrollIntoView
 * both go through SetScrollPos and its clamp. Keyboard navigation tracks m_pCurrentRow among the
 * visible rows, and Remove and RemoveAll clear it when they take that row away.
 */
#include "ui_list.h"
#include "ui_paint_manager.h"
#include "ui_render.h"
#include "ui_accessible.h"

LPCSTR CListUI::GetClass() const { return "ListUI"; }

void* CListUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "List") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

bool CListUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    if (strcmp(pstrName, "itemheight") == 0) {
        m_nItemHeight = atoi(value.c_str());
        return true;
    }
    return CContainerUI::SetAttribute(pstrName, value);
}

void CListUI::SetItemHeight(int height) { m_nItemHeight = height; NeedUpdate(); }

int CListUI::RowHeight(CControlUI* row) const
{
    return row->GetFixedHeight() > 0 ? row->GetFixedHeight() : m_nItemHeight;
}

int CListUI::ContentHeight() const
{
    int total = 0;
    // Padding follows every visible row, the last included: three rows of 30 with padding 5 give
    // 105.
    for (CControlUI* row : m_items)
        if (row->IsVisible()) total += RowHeight(row) + m_iChildPadding;
    return total;
}

int CListUI::GetScrollRange() const
{
    RECT inner = InnerRect();
    // Content 105 in an inner height of 80 gives a range of 25; content shorter than the view
    // gives 0.
    int range = ContentHeight() - (inner.bottom - inner.top);
    return range > 0 ? range : 0;
}

void CListUI::SetScrollPos(int pos)
{
    int range = GetScrollRange();
    if (pos > range) pos = range;
    if (pos < 0) pos = 0;
    if (pos == m_nScrollPos) return;
    m_nScrollPos = pos;
    // The new offset takes effect when the pending layout calls SetPos.
    NeedUpdate();
}

void CListUI::SetPos(const RECT& rc)
{
    CControlUI::SetPos(rc);
    // Shrinking content or a taller view can leave the old offset past the end, so it is clamped
    // before rows are placed.
    if (m_nScrollPos > GetScrollRange()) m_nScrollPos = GetScrollRange();
    RECT inner = InnerRect();
    int y = inner.top - m_nScrollPos;
    for (CControlUI* row : m_items) {
        // A row for which PlaceFloating returns true takes no slot in the stack.
        if (!row->IsVisible() || PlaceFloating(row)) continue;
        int h = RowHeight(row);
        row->SetPos({inner.left, y, inner.right, y + h});
        y += h + m_iChildPadding;
    }
}

CControlUI* CListUI::RowAt(POINT pt) const
{
    RECT inner = InnerRect();
    if (!PtInRect(&inner, pt)) return nullptr;
    for (CControlUI* row : m_items)
        if (row->IsVisible() && PtInRect(&row->GetPos(), pt)) return row;
    return nullptr;
}

void CListUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        // Each WHEEL_DELTA notch scrolls three item heights: one notch forward with itemheight 30
        // moves 90 pixels toward the top.
        int notches = static_cast<short>(event.wParam) / WHEEL_DELTA;
        SetScrollPos(m_nScrollPos - notches * 3 * m_nItemHeight);
        return;
    }
    if (event.Type == UIEVENT_BUTTONUP) {
        CControlUI* row = RowAt(event.ptMouse);
        if (row && m_pManager) m_pManager->SendNotify(row, UI_NOTIFY_ITEMCLICK, static_cast<WPARAM>(GetItemIndex(row)));
        return;
    }
    CContainerUI::DoEvent(event);
}

void CListUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CContainerUI::DoPaint(hDC, rcPaint);
    int range = GetScrollRange();
    if (range == 0) return;
    // A thin thumb shows where the visible part lies.
    RECT inner = InnerRect();
    int view = inner.bottom - inner.top;
    // The thumb is proportional to the visible share: view 80 and range 25 give 80*80/105 = 60
    // pixels, and never less than 12.
    int thumb = view * view / (view + range);
    if (thumb < 12) thumb = 12;
    // The thumb's top runs linearly from inner.top at offset 0 to inner.bottom minus thumb at
    // offset range.
    int top = inner.top + (view - thumb) * m_nScrollPos / range;
    UiFillRect(hDC, {inner.right - 4, top, inner.right - 1, top + thumb}, 0x80808080, 1);
}

std::vector<CControlUI*> CListUI::VisibleRows() const
{
    std::vector<CControlUI*> rows;
    for (CControlUI* row : m_items)
        if (row->IsVisible()) rows.push_back(row);
    return rows;
}

bool CListUI::IsFocusable() const { return IsEnabled() && !VisibleRows().empty(); }

CControlUI* CListUI::GetCurrentRow() const
{
    std::vector<CControlUI*> rows = VisibleRows();
    for (CControlUI* row : rows)
        if (row == m_pCurrentRow) return row;
    // Falls back to the first visible row when the remembered row is hidden or unset.
    return rows.empty() ? nullptr : rows.front();
}

bool CListUI::MoveCurrentRow(int delta)
{
    std::vector<CControlUI*> rows = VisibleRows();
    if (rows.empty()) return false;
    CControlUI* current = GetCurrentRow();
    int index = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == current) index = static_cast<int>(i);
    int target = index + delta;
    if (target < 0) target = 0;
    if (target >= static_cast<int>(rows.size())) target = static_cast<int>(rows.size()) - 1;
    // False only when clamping lands on the row already stored; the first move from an unset
    // current row stores the first row and counts as a move.
    if (rows[static_cast<size_t>(target)] == current && m_pCurrentRow == current) return false;
    m_pCurrentRow = rows[static_cast<size_t>(target)];
    ScrollIntoView(m_pCurrentRow);
    Invalidate();
    if (m_pManager && IsFocused()) UiRaiseWinEvent(*m_pManager, EVENT_OBJECT_FOCUS, m_pCurrentRow);
    return true;
}

void CListUI::ScrollIntoView(CControlUI* row)
{
    RECT inner = InnerRect();
    int top = 0;
    for (CControlUI* r : m_items) {
        if (!r->IsVisible()) continue;
        // top ends as the row's offset from the content top, summed over the visible rows above
        // it.
        if (r == row) break;
        top += RowHeight(r) + m_iChildPadding;
    }
    int view = inner.bottom - inner.top;
    // Scrolls just enough: up to the row's top, or down until its bottom meets the bottom of the
    // view.
    if (top < m_nScrollPos) SetScrollPos(top);
    else if (top + RowHeight(row) > m_nScrollPos + view) SetScrollPos(top + RowHeight(row) - view);
}

bool CListUI::PressByKey()
{
    CControlUI* row = GetCurrentRow();
    if (!row || !IsEnabled() || !m_pManager) return false;
    m_pManager->SendNotify(row, UI_NOTIFY_ITEMCLICK, static_cast<WPARAM>(GetItemIndex(row)));
    return true;
}

bool CListUI::Remove(CControlUI* pControl)
{
    if (pControl == m_pCurrentRow) m_pCurrentRow = nullptr;
    return CContainerUI::Remove(pControl);
}

void CListUI::RemoveAll()
{
    m_pCurrentRow = nullptr;
    CContainerUI::RemoveAll();
}
