#pragma once
// Drives the uninstaller's window from outside its thread (or process) the way
// a user would: the control's centre is found by name on a shadow copy of the
// window built here from the same skin, and the real window gets the mouse
// messages of a click there.
#include <windows.h>

#include <string>

// Points this process's UI library at dist/<arch>/skin.
void UseShippedSkin();

// The centre of a named control on one page of the window, in client
// coordinates; {-1, -1} when the skin lacks it.
POINT UninstallControlCentre(int page, const char* name);

// The shown uninstall window, waiting up to timeoutMs for it; nullptr if none.
HWND FindUninstallWindow(DWORD timeoutMs = 0);
// Mouse move, press and release at a client point.
void PostClick(HWND window, POINT at);
// Alt+F4 as the keyboard sends it.
void PostAltF4(HWND window);
