#pragma once
// The notification-area icon. Its clicks reach the owner window as
// WM_TRAY_CALLBACK (icon id 0 in wParam, the mouse message in lParam). All
// calls happen on the UI thread.
#include <windows.h>
#include <shellapi.h>

#include "framework/plain_wnd.h"

constexpr UINT WM_TRAY_CALLBACK = 0x0601;

class CSystemTray : public CPlainWnd {
public:
    CSystemTray();
    ~CSystemTray() override;

    // Adds the icon with tip (cut to 127 characters) for owner; false when the
    // platform has no notification area or the shell refuses.
    BOOL AddTrayIcon(LPCSTR tip, HWND owner, HICON icon);
    // Changes the tip of a shown icon; false when no icon is shown.
    BOOL SetTrayTip(LPCSTR tip);
    // Removes a shown icon and destroys the hidden window.
    void DeleteTrayIcon();

    bool m_bIconShown = false;
    NOTIFYICONDATAA m_IconRecord;

    // Seam for tests: every Shell_NotifyIcon call goes through it.
    using NotifyIconFn = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAA record);
    static NotifyIconFn s_pfnNotifyIcon;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

#if defined(__i386__)
static_assert(sizeof(NOTIFYICONDATAA) == 508, "notify-icon record of the 32-bit platform");
#endif
