/*
 * Drives a skinned window by control name for tests and tools, turning each request into the same
 * window messages real input would produce. Clicks and key presses are sent or posted to the paint
 * window (or to its focused child), so they pass through the paint manager's own hit testing and
 * pre-translation. Most calls refresh the layout before reading a control's rectangle so positions
 * are current. Posted input only takes effect once UiPumpMessages or the thread's own loop runs
 * it. State queries look a control up by name and return a neutral value when it is missing or of
 * the wrong kind.
 */
#include "ui_automation.h"
#include "ui_button.h"
#include "ui_control.h"
#include "ui_edit.h"
#include "ui_gif.h"
#include "ui_tab_layout.h"

namespace {

// True when target is hit itself or one of hit's ancestors, i.e. the topmost control at a point
// belongs to target's subtree; a null hit gives false.
bool IsInside(CControlUI* hit, CControlUI* target)
{
    for (CControlUI* c = hit; c; c = c->GetParent())
        if (c == target) return true;
    return false;
}

}  // namespace

CControlUI* UiFind(CPaintManagerUI& pm, const char* name) { return pm.FindControl(name); }

bool UiClick(CPaintManagerUI& pm, const char* name) { return UiClickControl(pm, pm.FindControl(name)); }

bool UiClickControl(CPaintManagerUI& pm, CControlUI* target)
{
    HWND hwnd = pm.GetPaintWindow();
    if (!target || !hwnd || !target->IsShown()) return false;
    // Layout first so GetPos is the rectangle the control has now, not a stale one from before a
    // pending change.
    pm.UpdateLayout();
    const RECT& rc = target->GetPos();
    // Centre of the control: a rectangle (10,20,110,60) gives the point (60,40).
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // Refuses when something else lies on top at that point, so the messages would reach a
    // different control.
    if (!IsInside(pm.FindControl(pt), target)) return false;
    LPARAM at = MAKELPARAM(pt.x, pt.y);
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, at);
    // The move comes first so the window sees the pointer arrive before the press, as a real mouse
    // would deliver it.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(hwnd, WM_LBUTTONUP, 0, at);
    return true;
}

bool UiFocus(CPaintManagerUI& pm, const char* name)
{
    CControlUI* target = pm.FindControl(name);
    if (!target || !target->IsFocusable() || !target->IsShown()) return false;
    pm.UpdateLayout();
    pm.SetFocus(target);
    // SetFocus can decline, so the result is whether the focus really landed on the control.
    return pm.GetFocus() == target;
}

bool UiTypeText(CPaintManagerUI& pm, const char* name, const std::string& text)
{
    CControlUI* target = pm.FindControl(name);
    // GetInterface("Edit") is non-null only for edit controls, so anything else ends as a null
    // edit here.
    CEditUI* edit = target ? static_cast<CEditUI*>(target->GetInterface("Edit")) : nullptr;
    // Focusing has to come first: the edit's native typing window is only there once it has the
    // focus, which is why it is checked right after.
    if (!edit || !edit->IsEnabled() || !UiFocus(pm, name)) return false;
    HWND native = edit->GetNativeWindow();
    if (!native) return false;
    // Selects everything so the following replacement overwrites the whole text instead of
    // inserting at the caret.
    SendMessageA(native, EM_SETSEL, 0, -1);
    SendMessageA(native, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
}

void UiPressKey(CPaintManagerUI& pm, UINT vk)
{
    // Posted rather than sent so the key passes through the library's pre-translation in the pump,
    // exactly as a real keystroke would.
    UiPostKey(pm, vk);
    UiPumpMessages();
}

namespace {

HWND KeyTarget(CPaintManagerUI& pm)
{
    HWND hwnd = pm.GetPaintWindow();
    HWND focus = GetFocus();
    // Uses the Win32 focus only when it is the paint window or one of its children, such as an
    // edit's typing window; otherwise keys go to the paint window itself.
    return (focus && (focus == hwnd || IsChild(hwnd, focus))) ? focus : hwnd;
}

void PostKeyEvent(HWND target, UINT vk, bool down)
{
    UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    // Keyboard lParam: repeat count 1, scan code in bits 16 to 23, and for a release bits 30 and
    // 31 set (key was down, now going up).
    LPARAM flags = down ? static_cast<LPARAM>(1 | (scan << 16)) : static_cast<LPARAM>(1 | (scan << 16) | (3u << 30));
    PostMessageA(target, down ? WM_KEYDOWN : WM_KEYUP, vk, flags);
}

}  // namespace

void UiPostKey(CPaintManagerUI& pm, UINT vk, bool shift)
{
    HWND target = KeyTarget(pm);
    if (shift) PostKeyEvent(target, VK_SHIFT, true);
    PostKeyEvent(target, vk, true);
    PostKeyEvent(target, vk, false);
    if (shift) PostKeyEvent(target, VK_SHIFT, false);
}

void UiPostChars(CPaintManagerUI& pm, const std::string& text)
{
    HWND target = KeyTarget(pm);
    // One WM_CHAR per byte with repeat count 1, so a multibyte character arrives as separate
    // bytes.
    for (unsigned char c : text) PostMessageA(target, WM_CHAR, c, 1);
}

std::string UiFocusedName(CPaintManagerUI& pm)
{
    CControlUI* focus = pm.GetFocus();
    return focus ? focus->GetName() : std::string();
}

void UiPumpMessages(DWORD waitMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is posted again so the thread's real message loop still sees it and ends.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // The paint manager gets first look; a message it reports as handled is neither
            // translated nor dispatched.
            if (!CPaintManagerUI::TranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        // Unsigned subtraction keeps the elapsed time right across a tick-count wrap; with waitMs
        // 0 the queue is drained once and the call returns.
        if (GetTickCount() - start >= waitMs) return;
        // Sleeps up to 10 ms, waking early on any new message, instead of spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::string UiGetText(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    return c ? c->GetText() : std::string();
}

bool UiIsVisible(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    return c && c->IsVisible();
}

bool UiIsShown(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    return c && c->IsShown();
}

bool UiIsEnabled(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    return c && c->IsEnabled();
}

bool UiIsFocused(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    return c && pm.GetFocus() == c;
}

DWORD UiGetTextColor(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    return c ? c->GetTextColor() : 0;
}

std::string UiGetBkImage(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    return c ? c->GetBkImage() : std::string();
}

std::string UiGetStateImage(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    CButtonUI* button = c ? static_cast<CButtonUI*>(c->GetInterface("Button")) : nullptr;
    return button ? button->CurrentStateImage() : std::string();
}

std::string UiGetGifImage(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    CGifUI* gif = c ? static_cast<CGifUI*>(c->GetInterface("GifAnim")) : nullptr;
    return gif ? gif->GetGifImage() : std::string();
}

int UiGetCurSel(CPaintManagerUI& pm, const char* name)
{
    CControlUI* c = pm.FindControl(name);
    CTabLayoutUI* tab = c ? static_cast<CTabLayoutUI*>(c->GetInterface("TabLayout")) : nullptr;
    // -1 when the control is missing or is not a tab layout.
    return tab ? tab->GetCurSel() : -1;
}

RECT UiGetPos(CPaintManagerUI& pm, const char* name)
{
    // Layout is brought up to date before the rectangle is read, as in UiClickControl.
    pm.UpdateLayout();
    CControlUI* c = pm.FindControl(name);
    return c ? c->GetPos() : RECT{0, 0, 0, 0};
}
