#pragma once
// KRSetupSkinDll: the skinned window of Nimbex's uninstaller. The uninstaller
// script loads the library and calls the two exports below from its own thread;
// the window runs on a UI thread of the library, with the skin "skin.zip" from
// the "skin" folder beside the library.
//
// Sequence: InitKRSkinEngine (blocks until the user decides); unless it
// answered "close", uninstall while sending "INSTALLPROGRESS" as often as
// wanted, then "INSTALLFINISH", which returns once the user closed the window.
// After "close" or "INSTALLFINISH" returned, no code of the library runs any
// more, so the script may unload it.
//
// Both use the standard Windows calling convention and ANSI texts; in the
// 32-bit build the names are exported undecorated.
#include <windows.h>

#ifdef KRSETUPSKIN_BUILDING
#define KRSETUPSKIN_API extern "C" __declspec(dllexport)
#else
#define KRSETUPSKIN_API extern "C" __declspec(dllimport)
#endif

// commandLine: the uninstaller's command line; "/S" in it (silent) returns at
// once, shows nothing and leaves *result untouched. installDir: the folder
// being removed; null or "" stands for the default folder. Otherwise shows the
// window and waits until the user pressed the uninstall button (the answer is
// the install directory) or gave up (the answer is "close"; the window and its
// thread are gone by then). When the window cannot be shown, the answer is the
// install directory at once: the uninstallation goes on without a window.
// result, when not null, receives 0. The answer points into the library's own
// data and stays valid while the library is loaded; the caller frees nothing.
typedef char*(WINAPI* InitKRSkinEngineFn)(const char* commandLine, const char* installDir, DWORD* result);
KRSETUPSKIN_API char* WINAPI InitKRSkinEngine(const char* commandLine, const char* installDir, DWORD* result);

// name "INSTALLPROGRESS": value is the progress (0 to 100) to show.
// name "INSTALLFINISH": shows the finished page and returns once the user
// closed it; a non-zero value says that files still in use are removed only
// at the next restart, and the page says so. Other names, and calls while no
// window is shown, do nothing.
// Always returns 0.
typedef int(WINAPI* KRSendMessageFn)(const char* name, int value);
KRSETUPSKIN_API int WINAPI KRSendMessage(const char* name, int value);
