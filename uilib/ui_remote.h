#pragma once
// The remote side of the test driver (ui_automation), for driving a running
// program from another process: a tour or an end-to-end test.
//
// Off unless the environment variable NIMBEX_UI_REMOTE is "1" when the window
// is created, so no user reaches it by accident. While on, every skinned
// window answers WM_COPYDATA with dwData kUiRemoteTag; the data is one request
// "VERB\tNAME[\tARGUMENT]" in ANSI text:
//   click NAME          UiClick on the shown control of that name (pages may
//                       repeat a name), else on the first
//   type NAME TEXT      UiTypeText
//   key NAME VK         posts a key press (decimal virtual-key code, "shift+"
//                       before it for Shift held) to the focused window; NAME
//                       is ignored
//   chars NAME TEXT     posts TEXT as typed characters to the focused window;
//                       NAME is ignored
//   focus NAME          the name of the focused control (NAME is ignored)
//   text, shown, enabled, visible, bkimage, gifimage, cursel NAME
//   texts NAME          the texts of the control and everything inside it, one a line
// The message's result is 1 when the request was done (for a query: when the
// control exists) and 0 otherwise. A query's answer goes back to the sending
// window (wParam) as a WM_COPYDATA with dwData kUiRemoteTag before the
// message returns.
#include <windows.h>
#include <string>

class CPaintManagerUI;

constexpr ULONG_PTR kUiRemoteTag = 0x4E585552;   // "NXUR"
constexpr const char* kUiRemoteVariable = "NIMBEX_UI_REMOTE";

bool UiRemoteEnabled();
// Runs one request on the window's thread; the WM_COPYDATA result.
LRESULT UiRemoteAnswer(CPaintManagerUI& pm, HWND sender, const COPYDATASTRUCT& request);
// The parts of a request (pure, for the tests): verb, name, argument.
bool UiRemoteParse(const std::string& request, std::string& verb, std::string& name, std::string& argument);
