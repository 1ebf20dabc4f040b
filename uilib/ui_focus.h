#pragma once
// Keyboard use of a skinned window: the tab order, where the focus starts on a
// page, the keys the library answers itself and the focus ring.
//
// Tab stops are the shown, enabled controls that can act (buttons, options,
// edits, lists with rows), in the order of the skin file. Keys (UiHandleKey):
//   Tab, Shift+Tab   the next or previous tab stop, wrapping around
//   Return, Space    press the focused button or option, or the current row of
//                    the focused list (Space types in an edit; Return in an edit
//                    goes on to the window's own OnDefaultKey)
//   Up, Down, Home, End, Page Up, Page Down   move in the focused list
//   Escape           press the shown, enabled control marked cancel="true"
//                    (a page's back button); without one the window's
//                    OnDefaultKey decides, as before
// A page's first focus is its first shown tab stop marked autofocus="true",
// else its first tab stop.
#include <windows.h>
#include <vector>

class CControlUI;
class CPaintManagerUI;

bool UiIsTabStop(CControlUI* control);
std::vector<CControlUI*> UiTabStops(CControlUI* root);
// The stop after (or before) current in skin order, wrapping; current need not
// be a stop itself (nullptr: the first or the last stop). nullptr without stops.
CControlUI* UiNextTabStop(CControlUI* root, CControlUI* current, bool backward);
CControlUI* UiFirstFocus(CControlUI* subtree);
// The shown, enabled control marked cancel="true" under root, or nullptr.
CControlUI* UiCancelControl(CControlUI* root);

// One key press that reached the window (or its typing window) through the
// library's message loop; true when the library consumed it.
bool UiHandleKey(CPaintManagerUI& pm, UINT message, WPARAM vk, LPARAM lParam);
// Draws the focus ring in the window's accent colour over what was painted,
// while the window (or its typing window) has the keyboard.
void UiPaintFocusRing(HDC hdc, CPaintManagerUI& pm);
// The rectangle the ring goes round: the control, or a focused list's current row.
RECT UiFocusRingRect(CControlUI* focus);
