#include "main_window.h"

#include "ansi_text.h"
#include "app_globals.h"
#include "diag_log.h"
#include "dns_change.h"
#include "framework/popup_menu.h"
#include "registry_store.h"
#include "resource_ids.h"
#include "settings.h"
#include "startup_probe.h"
#include "startup_steps.h"
#include "uilib.h"

UINT g_uTaskbarCreatedMsg = 0;

CKRMainDlg::CKRMainDlg(const std::string& title) : m_strTitle(title) {}

CKRMainDlg::~CKRMainDlg() {
    m_cTray.DeleteTrayIcon();
    m_strDomain.clear();
    if (m_hIcon) DestroyIcon(m_hIcon);
}

void CKRMainDlg::OnInitWindow() {
    g_uTaskbarCreatedMsg = RegisterWindowMessageA("TaskbarCreated");
    if (CControlUI* title = FindControl("label_title")) title->SetText(m_strTitle);
    if (CControlUI* logo = FindControl("control_logo")) logo->SetBkImage(GetProgramDir() + "skin\\logo.png");

    // From the skin folder, not the current one: a start at log-on runs elsewhere.
    const std::string icon = CPaintManagerUI::GetResourcePath() + "logo.ico";
    m_hIcon = (HICON)LoadImageA(nullptr, icon.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
    if (m_hIcon) SetIcon(m_hIcon);
    AddIconToTray("m_cTray init success\n");
    MarkRunningCopy(m_hWnd);

    m_pSwitch1 = static_cast<CTabLayoutUI*>(FindControl("switch1"));
    if (m_pSwitch1) m_pSwitch1->SelectItem(0);
    m_pLabelMessage0 = static_cast<CLabelUI*>(FindControl("label_message0"));

    if (g_bOemVendor) {
        if (CControlUI* renew = FindControl("renew")) renew->SetVisible(false);
        if (auto* dns = static_cast<CButtonUI*>(FindControl("btn_korveldns"))) {
            dns->SetNormalImage("file='btn_commondns.png' source='0,0,215,53'");
            dns->SetHotImage("file='btn_commondns.png' source='215,0,430,53'");
            dns->SetPushedImage("file='btn_commondns.png' source='430,0,645,53'");
            dns->SetDisabledImage("file='btn_commondns.png' source='645,0,860,53'");
        }
        if (CControlUI* tandrix = FindControl("btn_tandrix")) tandrix->SetEnabled(false);
    } else if (CControlUI* renew = FindControl("renew")) {
        renew->SetVisible(true);
    }

    m_pSwitch0 = static_cast<CTabLayoutUI*>(FindControl("switch0"));
    if (m_pSwitch0) m_pSwitch0->SelectItem(0);
}

// Adds the tray icon with the title; logLine is written when that succeeds.
void CKRMainDlg::AddIconToTray(const char* logLine) {
    if (!m_cTray.AddTrayIcon(m_strTitle.c_str(), m_hWnd, m_hIcon)) return;
    WriteLog("%s", logLine);
    m_cTray.SetTrayTip(m_strTitle.c_str());
}

void CKRMainDlg::OnTaskbarCreated() {
    m_cTray.DeleteTrayIcon();
    AddIconToTray("m_cTray reinit success\n");
}

void CKRMainDlg::BringToFront() {
    ShowWindow(true, true);
    ::ShowWindow(m_hWnd, SW_RESTORE);
    SetForegroundWindow(m_hWnd);
}

void CKRMainDlg::HideToTray() {
    ShowWindow(false, true);
}

LRESULT CKRMainDlg::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideToTray();
        bHandled = true;
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

HMENU CKRMainDlg::LoadTrayMenu() {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_MENU));
    HMENU items = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!items) {
        if (menu) DestroyMenu(menu);
        return nullptr;
    }
    std::string flush;
    ReadRegistryString(kFixedProgramKey, "FlushDNS", flush);
    CheckMenuItem(items, ID_TRAY_AUTORUN, MF_BYCOMMAND | (IsAutorunEnabled() ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(items, ID_TRAY_FLUSHDNS, MF_BYCOMMAND | (flush == "1" ? MF_CHECKED : MF_UNCHECKED));
    return menu;
}

void CKRMainDlg::ToggleFlushDns() {
    std::string flush;
    ReadRegistryString(kFixedProgramKey, "FlushDNS", flush);
    WriteRegistryString(kFixedProgramKey, "FlushDNS", flush == "1" ? "0" : "1");
    ::SetTimer(m_hWnd, kTimerFlushDns, 60000, nullptr);
}

void CKRMainDlg::ExitProgram() {
    PostQuitMessage(1);
}

void CKRMainDlg::OnTrayCommand(UINT command) {
    switch (command) {
    case ID_TRAY_SHOW: BringToFront(); break;
    case ID_TRAY_AUTORUN: SetAutorun(!IsAutorunEnabled()); break;
    case ID_TRAY_FLUSHDNS: ToggleFlushDns(); break;
    case ID_TRAY_EXIT: ExitProgram(); break;
    }
}

LRESULT CKRMainDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (uMsg == g_uTaskbarCreatedMsg && g_uTaskbarCreatedMsg != 0) {
        OnTaskbarCreated();
        bHandled = true;
        return 0;
    }
    switch (uMsg) {
    case WM_TRAY_CALLBACK:
        if (LOWORD(lParam) == WM_LBUTTONDOWN) {
            BringToFront();
            bHandled = true;
        } else if (LOWORD(lParam) == WM_RBUTTONUP) {
            if (HMENU menu = LoadTrayMenu()) {
                CPopupMenu::ShowAtCursor(GetSubMenu(menu, 0), m_hWnd);
                DestroyMenu(menu);
            }
        }
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == ID_TRAY_SHOW || LOWORD(wParam) == ID_TRAY_AUTORUN ||
                                    LOWORD(wParam) == ID_TRAY_FLUSHDNS || LOWORD(wParam) == ID_TRAY_EXIT)) {
            OnTrayCommand(LOWORD(wParam));
            bHandled = true;
        }
        return 0;
    case WM_TIMER:
        if (wParam == kTimerFlushDns) {
            std::string flush;
            ReadRegistryString(kFixedProgramKey, "FlushDNS", flush);
            if (flush == "1")
                FlushDnsCache();
            else
                ::KillTimer(m_hWnd, kTimerFlushDns);
        }
        return 0;
    case WM_PAINT:
        NoteWindowPainted(m_hWnd);
        return 0;
    case WM_STARTUP_PROBE:
        HandleStartupProbeMessage();
        return 0;
    }
    return 0;
}

LRESULT CKRMainDlg::OnDefaultKey(WPARAM key) {
    return (key == VK_RETURN || key == VK_ESCAPE) ? 1 : 0;
}

void CKRMainDlg::Notify(TNotifyUI& msg) {
    if (UiSameText(msg.sType, UI_NOTIFY_CLICK) && msg.pSender &&
        UiSameText(msg.pSender->GetName(), "btn_close")) {
        HideToTray();
        return;
    }
    WindowImplBase::Notify(msg);
}
