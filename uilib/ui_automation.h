#pragma once
// Driving a skinned window the way a user would, at the library's level: by
// control name instead of pixel coordinates. For tests and tools; every call
// runs on the window's thread.
#include <windows.h>
#include <string>
#include "ui_paint_manager.h"

class CControlUI;

// The named control of the window, or nullptr.
CControlUI* UiFind(CPaintManagerUI& pm, const char* name);

// Moves the mouse onto the centre of the named control and presses and releases
// the left button there, through the window's own message handling. False when
// the control is missing, not shown, or covered by another control at that
// point. A disabled control receives the click and ignores it.
bool UiClick(CPaintManagerUI& pm, const char* name);
// The same for a control already found (one of several of the same name).
bool UiClickControl(CPaintManagerUI& pm, CControlUI* target);
// Gives the named control the keyboard focus (an edit opens its typing window).
bool UiFocus(CPaintManagerUI& pm, const char* name);
// Focuses the named edit and replaces its whole text as typing would (the edit
// sends "textchanged"). ANSI text. False when it is not an enabled edit.
bool UiTypeText(CPaintManagerUI& pm, const char* name, const std::string& text);
// Posts a key press to the window's focused window (its typing window or the
// window itself) and runs it through the library's message loop.
void UiPressKey(CPaintManagerUI& pm, UINT vk);
// Only posts it, for a caller inside the window's own message handling; with
// shift, the press comes between a Shift press and its release.
void UiPostKey(CPaintManagerUI& pm, UINT vk, bool shift = false);
// Posts typed characters (WM_CHAR, ANSI) to the focused window, as a keyboard would.
void UiPostChars(CPaintManagerUI& pm, const std::string& text);
// The name of the control with the keyboard focus ("" for none).
std::string UiFocusedName(CPaintManagerUI& pm);
// Runs the thread's pending messages through the library's pre-message filters
// and dispatches them; with waitMs > 0 keeps doing so for that long.
void UiPumpMessages(DWORD waitMs = 0);

// State of the named control; neutral values when it is missing.
std::string UiGetText(CPaintManagerUI& pm, const char* name);
bool UiIsVisible(CPaintManagerUI& pm, const char* name);   // its own flag
bool UiIsShown(CPaintManagerUI& pm, const char* name);     // it and every ancestor visible
bool UiIsEnabled(CPaintManagerUI& pm, const char* name);
bool UiIsFocused(CPaintManagerUI& pm, const char* name);
DWORD UiGetTextColor(CPaintManagerUI& pm, const char* name);
std::string UiGetBkImage(CPaintManagerUI& pm, const char* name);
// A button's image for its current state; a GIF control's running animation.
std::string UiGetStateImage(CPaintManagerUI& pm, const char* name);
std::string UiGetGifImage(CPaintManagerUI& pm, const char* name);
// The selected page of a tab layout, -1 when it is not one.
int UiGetCurSel(CPaintManagerUI& pm, const char* name);
// The control's rectangle after layout.
RECT UiGetPos(CPaintManagerUI& pm, const char* name);
