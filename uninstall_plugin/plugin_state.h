#pragma once
// Process-wide state of the plug-in, shared by its exports (the script's
// thread) and its window (the UI thread). They meet at g_hUninstallEvent,
// which the UI thread sets once the user has decided; g_szInstallDir is
// written before the event is set and read after it, so no lock is needed.
#include <windows.h>

class CInstallMainWnd;

extern HMODULE g_hPluginModule;
extern char g_szInstallDir[264];   // the folder, or "close" once the user gave up
extern char g_szSkinPath[264];     // the plug-in's folder followed by "skin"
extern char g_szSkinZip[260];      // "skin.zip"
extern HANDLE g_hUninstallEvent;   // manual reset
extern HANDLE g_hUiThread;
extern CInstallMainWnd* g_pMainWnd;   // null until the UI thread made the window

constexpr const char* kDefaultInstallDir = "C:\\Program Files\\Korvel\\Nimbex";
constexpr const char* kGiveUpAnswer = "close";
