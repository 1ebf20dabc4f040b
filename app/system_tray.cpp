/*
 * Shows the notification-area icon for an owner window. AddTrayIcon creates a hidden popup once,
 * fills the icon record and adds the icon. SetTrayTip and DeleteTrayIcon reuse that same record.
 * Every shell call goes through s_pfnNotifyIcon.
 */
#include "system_tray.h"

#include <cstring>

CSystemTray::NotifyIconFn CSystemTray::s_pfnNotifyIcon = &Shell_NotifyIconA;

namespace {

void CopyTip(NOTIFYICONDATAA& record, LPCSTR tip) {
    // The record holds 128 bytes: at most 127 characters and the terminator.
    lstrcpynA(record.szTip, tip ? tip : "", 128);
}

bool HasNotificationArea() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The low byte of GetVersion is the major version; a major version of 4 or later has a
    // notification area.
    return LOBYTE(LOWORD(GetVersion())) >= 4;
#pragma GCC diagnostic pop
}

}  // namespace

CSystemTray::CSystemTray() {
    memset(&m_IconRecord, 0, sizeof(m_IconRecord));
}

CSystemTray::~CSystemTray() {
    DeleteTrayIcon();
}

BOOL CSystemTray::AddTrayIcon(LPCSTR tip, HWND owner, HICON icon) {
    if (!HasNotificationArea()) {
        m_bIconShown = false;
        return FALSE;
    }
    // The hidden window is created only once and reused by later calls.
    if (!m_hWnd) CreateEx(0, "", WS_POPUP, 0, 0, 10, 10, nullptr);

    m_IconRecord.cbSize = sizeof(NOTIFYICONDATAA);
    // The icon's callbacks are addressed to owner with id 0, not to the hidden window.
    m_IconRecord.hWnd = owner;
    m_IconRecord.uID = 0;
    m_IconRecord.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_IconRecord.uCallbackMessage = WM_TRAY_CALLBACK;
    m_IconRecord.hIcon = icon;
    CopyTip(m_IconRecord, tip);
    m_bIconShown = s_pfnNotifyIcon(NIM_ADD, &m_IconRecord) != FALSE;
    return m_bIconShown;
}

BOOL CSystemTray::SetTrayTip(LPCSTR tip) {
    if (!m_bIconShown) return FALSE;
    // Only the tip changes; the icon and callback message stay as they were added.
    m_IconRecord.uFlags = NIF_TIP;
    CopyTip(m_IconRecord, tip);
    return s_pfnNotifyIcon(NIM_MODIFY, &m_IconRecord);
}

void CSystemTray::DeleteTrayIcon() {
    if (m_bIconShown) {
        // NIM_DELETE needs only the window and id already in the record.
        m_IconRecord.uFlags = 0;
        s_pfnNotifyIcon(NIM_DELETE, &m_IconRecord);
        m_bIconShown = false;
    }
    // Runs even when no icon was shown.
    DestroyWindow();
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Callback messages that reach the hidden window are passed on to the owner.
    if (message == m_IconRecord.uCallbackMessage && m_IconRecord.hWnd)
        return ::SendMessageA(m_IconRecord.hWnd, message, wParam, lParam);
    return CPlainWnd::WindowProc(message, wParam, lParam);
}
