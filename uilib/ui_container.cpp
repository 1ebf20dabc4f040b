/*
 * Holds owned child controls and places them: the plain container stretches every flowing child
 * over its inner rectangle, while LayoutInLine lines them up along one axis. UiDistributeLengths
 * splits the room along that axis between fixed and sharing children. Floating children are placed
 * from their own position relative to the container and skipped by the flow. Manager and parent
 * links are passed down the tree on SetManager and when a child is added, and hit testing, lookup
 * by name and painting walk the same child list.
 */
#include "ui_container.h"
#include <algorithm>
#include "ui_attributes.h"
#include "ui_paint_manager.h"

std::vector<int> UiDistributeLengths(int available, const std::vector<int>& fixed)
{
    // Example: available 100 and fixed {30,0,0,0} leave 70 for three sharing items, so 23 each
    // with one odd pixel, giving {30,24,23,23}.
    std::vector<int> lengths(fixed.size(), 0);
    int fixedSum = 0, sharing = 0;
    for (int f : fixed) {
        // A length of 0 or below counts as sharing.
        if (f > 0) fixedSum += f;
        else ++sharing;
    }
    // A shortage clamps to 0, so sharing items shrink to nothing while fixed items keep their
    // length.
    int left = std::max(0, available - fixedSum);
    int share = sharing ? left / sharing : 0;
    int odd = sharing ? left % sharing : 0;
    for (size_t i = 0; i < fixed.size(); ++i) {
        if (fixed[i] > 0) {
            lengths[i] = fixed[i];
        } else {
            lengths[i] = share + (odd > 0 ? 1 : 0);
            if (odd > 0) --odd;
        }
    }
    return lengths;
}

CContainerUI::~CContainerUI()
{
    // Children are owned: deleting the container deletes the whole subtree.
    for (CControlUI* item : m_items) delete item;
}

LPCSTR CContainerUI::GetClass() const { return "ContainerUI"; }

void* CContainerUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "Container") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

bool CContainerUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, static_cast<int>(m_items.size()));
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    // iIndex may equal the count, which appends.
    if (!pControl || iIndex < 0 || iIndex > GetCount()) return false;
    m_items.insert(m_items.begin() + iIndex, pControl);
    InitAdded(pControl);
    NeedUpdate();
    return true;
}

void CContainerUI::InitAdded(CControlUI* pControl)
{
    pControl->SetManager(m_pManager, this);
    // DoInit runs over the new subtree only once the manager already has a window and a root;
    // before that nothing is initialised here.
    if (m_pManager && m_pManager->GetPaintWindow() && m_pManager->GetRoot())
        pControl->ForEach([](CControlUI* c, void*) { c->DoInit(); }, nullptr);
}

bool CContainerUI::Remove(CControlUI* pControl)
{
    auto it = std::find(m_items.begin(), m_items.end(), pControl);
    // Only a direct child is removed; anything else gives false and is not deleted.
    if (it == m_items.end()) return false;
    m_items.erase(it);
    delete pControl;
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll()
{
    std::vector<CControlUI*> items;
    // The list is emptied before any child is deleted, so it is already empty while their
    // destructors run.
    items.swap(m_items);
    for (CControlUI* item : items) delete item;
    NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    return iIndex >= 0 && iIndex < GetCount() ? m_items[static_cast<size_t>(iIndex)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    auto it = std::find(m_items.begin(), m_items.end(), pControl);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

void CContainerUI::SetInset(const RECT& rc) { m_rcInset = rc; NeedUpdate(); }
void CContainerUI::SetChildPadding(int padding) { m_iChildPadding = padding; NeedUpdate(); }

bool CContainerUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    RECT rc;
    if (strcmp(pstrName, "inset") == 0) {
        // A malformed inset leaves the old one in place but still counts as handled.
        if (ParseUiRect(value, rc)) m_rcInset = rc;
        return true;
    }
    if (strcmp(pstrName, "childpadding") == 0) {
        // Anything that does not start as a number gives 0.
        m_iChildPadding = atoi(value.c_str());
        return true;
    }
    return CControlUI::SetAttribute(pstrName, value);
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent)
{
    CControlUI::SetManager(pManager, pParent);
    // Every child is relinked to this container, so a whole subtree moves to a new manager in one
    // call.
    for (CControlUI* item : m_items) item->SetManager(pManager, this);
}

RECT CContainerUI::InnerRect() const
{
    return {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
            m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
}

bool CContainerUI::PlaceFloating(CControlUI* pControl)
{
    if (!pControl->IsFloat()) return false;
    const RECT& f = pControl->GetFloatPos();
    // Offsets from the container's outer rectangle, not its inset area.
    RECT rc = {m_rcItem.left + f.left, m_rcItem.top + f.top, m_rcItem.left + f.right, m_rcItem.top + f.bottom};
    // An empty width or height in the float position falls back to the fixed size: container at
    // (100,50), pos (10,10,0,0), fixed 80x20 gives (110,60,190,80).
    if (f.right <= f.left) rc.right = rc.left + pControl->GetFixedWidth();
    if (f.bottom <= f.top) rc.bottom = rc.top + pControl->GetFixedHeight();
    pControl->SetPos(rc);
    return true;
}

void CContainerUI::SetPos(const RECT& rc)
{
    CControlUI::SetPos(rc);
    RECT inner = InnerRect();
    for (CControlUI* item : m_items) {
        // Hidden children are skipped and keep their old rectangle; floating ones are placed by
        // PlaceFloating instead.
        if (!item->IsVisible() || PlaceFloating(item)) continue;
        const RECT& p = item->GetPadding();
        item->SetPos({inner.left + p.left, inner.top + p.top, inner.right - p.right, inner.bottom - p.bottom});
    }
}

CControlUI* CContainerUI::FindControlAt(POINT pt)
{
    if (!IsVisible() || !PtInRect(&m_rcItem, pt)) return nullptr;
    // Later children are drawn on top, so they are hit first.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        CControlUI* hit = (*it)->FindControlAt(pt);
        if (hit) return hit;
    }
    return this;
}

CControlUI* CContainerUI::FindByName(const std::string& name)
{
    // Depth-first, parent before children, case-sensitive; the first match wins when names repeat.
    if (m_sName == name) return this;
    for (CControlUI* item : m_items) {
        CControlUI* found = item->FindByName(name);
        if (found) return found;
    }
    return nullptr;
}

void CContainerUI::ForEach(void (*fn)(CControlUI*, void*), void* data)
{
    fn(this, data);
    for (CControlUI* item : m_items) item->ForEach(fn, data);
}

void CContainerUI::PaintChildren(HDC hDC, const RECT& rcClip)
{
    // The clip is narrowed only for the children and restored afterwards, so the border painted
    // after them is not cut.
    int saved = SaveDC(hDC);
    IntersectClipRect(hDC, rcClip.left, rcClip.top, rcClip.right, rcClip.bottom);
    for (CControlUI* item : m_items)
        if (item->IsVisible()) item->DoPaint(hDC, rcClip);
    RestoreDC(hDC, saved);
}

void CContainerUI::LayoutInLine(bool vertical)
{
    RECT inner = InnerRect();
    std::vector<CControlUI*> flow;
    for (CControlUI* item : m_items)
        if (item->IsVisible() && !PlaceFloating(item)) flow.push_back(item);
    if (flow.empty()) return;
    int axis = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    // The gaps between items are taken off first: n items have n - 1 gaps.
    int available = axis - m_iChildPadding * static_cast<int>(flow.size() - 1);
    std::vector<int> fixed;
    for (CControlUI* item : flow) {
        const RECT& p = item->GetPadding();
        available -= vertical ? p.top + p.bottom : p.left + p.right;
        fixed.push_back(vertical ? item->GetFixedHeight() : item->GetFixedWidth());
    }
    // Example, vertical: inner height 200, three items with no padding, childpadding 5 and fixed
    // heights {40,0,0} leave 190, split {40,75,75}; tops then fall at 0, 45 and 125 from the inner
    // top.
    std::vector<int> lengths = UiDistributeLengths(available, fixed);
    int cursor = vertical ? inner.top : inner.left;
    for (size_t i = 0; i < flow.size(); ++i) {
        CControlUI* item = flow[i];
        const RECT& p = item->GetPadding();
        RECT rc;
        if (vertical) {
            int cross = item->GetFixedWidth();
            rc.left = inner.left + p.left;
            // On the cross axis a fixed size is kept; otherwise the item stretches to the inner
            // edge minus its padding.
            rc.right = cross > 0 ? rc.left + cross : inner.right - p.right;
            rc.top = cursor + p.top;
            rc.bottom = rc.top + lengths[i];
            cursor = rc.bottom + p.bottom + m_iChildPadding;
        } else {
            int cross = item->GetFixedHeight();
            rc.top = inner.top + p.top;
            rc.bottom = cross > 0 ? rc.top + cross : inner.bottom - p.bottom;
            rc.left = cursor + p.left;
            rc.right = rc.left + lengths[i];
            cursor = rc.right + p.right + m_iChildPadding;
        }
        item->SetPos(rc);
    }
}
