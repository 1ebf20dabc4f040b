/*
 * Keyboard handling for a paint manager's window. Each helper walks the control tree with ForEach,
 * which visits parents before children, so skin order is tree order; tab stops are the controls
 * that are focusable, enabled and shown. UiHandleKey answers Tab, Return, Space, Escape and the
 * list movement keys for the focused control, and UiPaintFocusRing draws around that control over
 * the painted window.
 */
#include "ui_focus.h"

#include "ui_control.h"
#include "ui_list.h"
#include "ui_paint_manager.h"
#include "ui_render.h"

namespace {

// Shift as the key messages told it: a posted Shift (the test driver's) does
// not reach GetKeyState.
thread_local bool t_shiftSeen = false;

void Collect(CControlUI* c, void* data)
{
    if (UiIsTabStop(c)) static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
}

struct Ordered {
    std::vector<CControlUI*> all;
};

void CollectAll(CControlUI* c, void* data) { static_cast<Ordered*>(data)->all.push_back(c); }

bool IsEdit(CControlUI* c) { return c && c->GetInterface("Edit"); }

// Bit 30 of a key message's lParam is set when the key was already down, which marks an
// auto-repeat.
bool IsRepeat(LPARAM lParam) { return (lParam & (1L << 30)) != 0; }

bool MoveInList(CControlUI* focus, WPARAM vk)
{
    CListUI* list = focus ? static_cast<CListUI*>(focus->GetInterface("List")) : nullptr;
    if (!list) return false;
    // Page Up and Page Down move five rows; Home and End step by the full row count.
    const int page = 5;
    switch (vk) {
    case VK_UP: list->MoveCurrentRow(-1); return true;
    case VK_DOWN: list->MoveCurrentRow(1); return true;
    case VK_PRIOR: list->MoveCurrentRow(-page); return true;
    case VK_NEXT: list->MoveCurrentRow(page); return true;
    case VK_HOME: list->MoveCurrentRow(-list->GetCount()); return true;
    case VK_END: list->MoveCurrentRow(list->GetCount()); return true;
    default: return false;
    }
}

}  // namespace

bool UiIsTabStop(CControlUI* control)
{
    return control && control->IsFocusable() && control->IsEnabled() && control->IsShown();
}

std::vector<CControlUI*> UiTabStops(CControlUI* root)
{
    std::vector<CControlUI*> stops;
    if (root) root->ForEach(&Collect, &stops);
    return stops;
}

CControlUI* UiNextTabStop(CControlUI* root, CControlUI* current, bool backward)
{
    if (!root) return nullptr;
    // All controls are collected, not only stops, so a current that is not a stop still has a
    // place to count from.
    Ordered ordered;
    root->ForEach(&CollectAll, &ordered);
    const std::vector<CControlUI*>& all = ordered.all;
    const size_t n = all.size();
    size_t at = n;   // position of current; n: none
    for (size_t i = 0; i < n; ++i)
        if (all[i] == current) at = i;
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        // Example with five controls: from position 2, forward tries 3, 4, 0, 1 and then 2 itself,
        // and backward tries 1, 0, 4, 3, 2. With no current, forward starts at 0 and backward at
        // 4.
        if (at == n) i = backward ? n - step : step - 1;
        else i = backward ? (at + n - step) % n : (at + step) % n;
        if (UiIsTabStop(all[i])) return all[i];
    }
    return nullptr;
}

CControlUI* UiFirstFocus(CControlUI* subtree)
{
    std::vector<CControlUI*> stops = UiTabStops(subtree);
    for (CControlUI* c : stops)
        if (c->IsAutoFocus()) return c;
    // An autofocus control that is not a tab stop is never chosen, since only the stops are
    // searched.
    return stops.empty() ? nullptr : stops.front();
}

CControlUI* UiCancelControl(CControlUI* root)
{
    struct Search {
        CControlUI* found = nullptr;
    } search;
    if (root)
        root->ForEach(
            [](CControlUI* c, void* data) {
                auto* s = static_cast<Search*>(data);
                // The first match in skin order wins; later ones are ignored.
                if (!s->found && c->IsCancel() && c->IsEnabled() && c->IsShown()) s->found = c;
            },
            &search);
    return search.found;
}

bool UiHandleKey(CPaintManagerUI& pm, UINT message, WPARAM vk, LPARAM lParam)
{
    if (vk == VK_SHIFT) {
        // Shift is only recorded and never consumed, so the message still goes on.
        if (message == WM_KEYDOWN) t_shiftSeen = true;
        if (message == WM_KEYUP) t_shiftSeen = false;
        return false;
    }
    if (message != WM_KEYDOWN) return false;
    CControlUI* focus = pm.GetFocus();
    switch (vk) {
    case VK_TAB: {
        const bool backward = t_shiftSeen || GetKeyState(VK_SHIFT) < 0;
        CControlUI* next = UiNextTabStop(pm.GetRoot(), focus, backward);
        if (next) pm.SetFocus(next);
        // Tab is consumed even when there is no stop to move to.
        return true;
    }
    case VK_SPACE:
    case VK_RETURN:
        // Edits keep Space and Return for typing and for the window, and a focused control that is
        // no longer a tab stop is not pressed.
        if (!focus || IsEdit(focus) || !UiIsTabStop(focus)) return false;
        // A held key presses once. The press may close the window: nothing after it.
        return IsRepeat(lParam) || focus->PressByKey();
    case VK_ESCAPE: {
        CControlUI* cancel = UiCancelControl(pm.GetRoot());
        return cancel && (IsRepeat(lParam) || cancel->PressByKey());
    }
    default:
        return MoveInList(focus, vk);
    }
}

RECT UiFocusRingRect(CControlUI* focus)
{
    RECT rc = focus->GetPos();
    CListUI* list = static_cast<CListUI*>(focus->GetInterface("List"));
    // For a focused list the ring shrinks to the part of the list's rectangle shared with the
    // current row.
    if (CControlUI* row = list ? list->GetCurrentRow() : nullptr) IntersectRect(&rc, &rc, &row->GetPos());
    return rc;
}

void UiPaintFocusRing(HDC hdc, CPaintManagerUI& pm)
{
    CControlUI* focus = pm.GetFocus();
    if (!focus || !pm.ShowsFocusRing() || !focus->IsShown()) return;
    // Only the window the keys go to shows where they go (not one behind a message box).
    HWND window = pm.GetPaintWindow(), keys = ::GetFocus();
    if (!keys || (keys != window && !IsChild(window, keys))) return;
    RECT rc = UiFocusRingRect(focus);
    // A ring rectangle under 4 pixels wide or high, including an empty intersection, draws
    // nothing.
    if (rc.right - rc.left < 4 || rc.bottom - rc.top < 4) return;
    // Just outside the control, so a button in the accent colour still shows it.
    InflateRect(&rc, 3, 3);
    UiDrawBorder(hdc, rc, pm.GetAccentColor(), 2, 6);
}
