#pragma once
// Screen readers (MSAA). A skinned window answers WM_GETOBJECT for its client
// area with an IAccessible tree built from its controls, presses a control
// when a reader asks for its default action, and raises the WinEvents readers
// listen to (focus, name changes of live texts, alerts).
//
// The tree: the client object (role client, named by the window title) holds
// the shown controls that mean something to a user; other containers are
// transparent, and hidden controls are left out:
//   Button: push button; Option: radio button in a group, else check button;
//   Edit: editable text (value: its text); List: list, its rows list items;
//   Progress: progress bar (value: percent); Label, Text with a text: static
//   text; GifAnim, Control with an accname: animation, graphic; a container
//   with an accname: grouping.
// Name: the text, else the skin's accname, else the tooltip (an edit: accname,
// else its placeholder). The default action does what a click does; it is
// posted, so a message box it opens does not hold the reader.
// Child ids: a node's children are 1..n (AccessibleChildren); the client
// object also knows every control as kUiAccIdBase + its number, which is what
// WinEvents carry (AccessibleObjectFromEvent). Objects hold the window and the
// number only: a control that went away answers CO_E_OBJNOTCONNECTED.
// Threads: requests run on the window's thread, which the library joins to a
// single-threaded COM apartment at the first request; a call that arrives on
// another thread fails (RPC_E_WRONG_THREAD).
#include <windows.h>
#include <string>
#include <vector>

class CControlUI;
class CPaintManagerUI;

constexpr LONG kUiAccIdBase = 0x10000;

// The role (ROLE_SYSTEM_...) a control shows readers; 0 when it is left out.
long UiAccessibleRole(CControlUI* control);
std::string UiAccessibleName(CControlUI* control);   // ANSI
// The controls under node that a reader sees as its children, in skin order.
std::vector<CControlUI*> UiAccessibleChildren(CControlUI* node);
long UiAccessibleState(CPaintManagerUI& pm, CControlUI* control);

// The number readers know a control by in its window (given at first use).
LONG UiAccessibleChildId(CPaintManagerUI& pm, CControlUI* control);
// NotifyWinEvent for a control of the window (OBJID_CLIENT, its child id).
void UiRaiseWinEvent(CPaintManagerUI& pm, DWORD event, CControlUI* control);

// The paint manager's share of the window procedure: WM_GETOBJECT and the
// posted default actions. True when the message was answered (lRes).
bool UiAccessibleMessage(CPaintManagerUI& pm, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
