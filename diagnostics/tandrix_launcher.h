#pragma once
// Starts the provider's remote-assistance product through its starter
// library beside the program, TandrixStarterDll.dll:
//   void StartTandrixClient(const char* vendorId)   (cdecl, by name)
// on a thread of its own, so a slow start never blocks the window. Failures
// are told in the platform's plain message box with the program's title.
#include <windows.h>

#include <string>

// Starts the launcher on its own thread with its own copy of the vendor
// number. False when the thread cannot start.
bool StartTandrixLauncher(const std::string& vendorId);

// The launcher's work on the calling thread: load, call, wait, unload.
void TandrixLauncher(const char* vendorId);

// Seam for tests: the message box (nullptr: MessageBoxA).
using LauncherMessageBox = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
void SetLauncherMessageBoxForTest(LauncherMessageBox box);

constexpr const char* kTandrixStarterName = "TandrixStarterDll.dll";
