/*
 * Keeps one index, m_iCurSel, as the page to show. Each change to the children or to the selection
 * ends in ShowSelected, which makes that page visible and hides every other one. Inserts and
 * removals move the index so that the same page stays shown where possible.
 */
#include "ui_tab_layout.h"

LPCSTR CTabLayoutUI::GetClass() const { return "TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "TabLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    // An insert at or before the selection moves the index on, so the same page stays shown: with
    // pages A,B,C and B (1) selected, an insert at 0 gives four pages and index 2, still B.
    if (iIndex <= m_iCurSel && GetCount() > 1 && m_iCurSel + 1 < GetCount()) ++m_iCurSel;
    ShowSelected();
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl)
{
    int index = GetItemIndex(pControl);
    if (!CContainerUI::Remove(pControl)) return false;
    // Removing a page before the selection, or the page at the end, moves the index back one. With
    // A,B,C and C (2) selected, removing A gives 1, still C; removing C gives 1, so B shows.
    if (index < m_iCurSel || m_iCurSel >= GetCount()) m_iCurSel = m_iCurSel > 0 ? m_iCurSel - 1 : 0;
    ShowSelected();
    return true;
}

bool CTabLayoutUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    if (strcmp(pstrName, "selectedid") == 0) {
        m_iCurSel = atoi(value.c_str());
        // A value past the last page is kept: GetCurSel then gives -1 and ShowSelected hides every
        // page.
        if (m_iCurSel < 0) m_iCurSel = 0;
        ShowSelected();
        return true;
    }
    return CContainerUI::SetAttribute(pstrName, value);
}

int CTabLayoutUI::GetCurSel() const
{
    return m_iCurSel < GetCount() ? m_iCurSel : -1;
}

bool CTabLayoutUI::SelectItem(int iIndex)
{
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    if (iIndex == m_iCurSel) {
        ShowSelected();
        return true;
    }
    int old = m_iCurSel;
    m_iCurSel = iIndex;
    ShowSelected();
    // Sent only on a real change, with the new index in wParam and the previous one in lParam.
    Notify(UI_NOTIFY_SELECTCHANGED, static_cast<WPARAM>(iIndex), static_cast<LPARAM>(old));
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl)
{
    return SelectItem(GetItemIndex(pControl));
}

// A page whose visibility changes asks for the layout itself; selecting the
// page already shown repaints nothing.
void CTabLayoutUI::ShowSelected()
{
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == m_iCurSel);
}
