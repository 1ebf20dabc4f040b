// CKRMainDlg: clicks, edit notifications, private messages, timers, the tray
// menu and keys. Every handler runs on the UI thread.
#include "main_window.h"

#include "ansi_text.h"

#include "account_state.h"
#include "app_globals.h"
#include "diag_log.h"
#include "dns_change.h"
#include "framework/popup_menu.h"
#include "message_box.h"
#include "provider_endpoints.h"
#include "registry_store.h"
#include "resource_ids.h"
#include "settings.h"
#include "startup_probe.h"
#include "uilib.h"

namespace {

typedef void (CKRMainDlg::*ClickHandler)();

struct ClickRoute {
    const char* control;
    ClickHandler handler;
};

const char kLoggingInText[] = "正在登录，请稍候...";
const char kApplyingText[] = "正在应用设置，请稍候";
const char kPlaceholder[] = "输入域名";

std::string Ansi(const char* utf8) { return UiText(utf8); }

std::string ProviderPage(const char* pathAndQuery) {
    return std::string("http://") + ProviderWebHost + pathAndQuery;
}

}  // namespace

// One click, one command; "btn_close" is handled before the table.
static const ClickRoute kClickRoutes[] = {
    {"btn_login", &CKRMainDlg::StartLogin},
    {"btn_changedomain", &CKRMainDlg::ChangeDomain},
    {"btn_checkall", &CKRMainDlg::OnCheckAllClick},
    {"btn_repaire", &CKRMainDlg::Repair},
    {"btn_recheck", &CKRMainDlg::OnRecheckClick},
    {"btn_tandrix", &CKRMainDlg::RemoteAssistance},
    {"renew", &CKRMainDlg::OnRenewClick},
    {"btn_uptovip", &CKRMainDlg::OnUpgradeClick},
    {"btn_check_link", &CKRMainDlg::OnLinkCheckPage},
    {"btn_change_dns", &CKRMainDlg::OnChangeDnsPage},
    {"btn_clean_dnscache", &CKRMainDlg::OnCleanDnsCachePage},
    {"btn_return", &CKRMainDlg::OnReturnClick},
    {"btn_checknetwork", &CKRMainDlg::StartLinkCheck},
    {"btn_cleardnscache", &CKRMainDlg::ClearDnsCacheNow},
    {"btn_googledns", &CKRMainDlg::StartPublicDns},
    {"btn_korveldns", &CKRMainDlg::OnKorvelDnsClick},
    {"btn_recoverdns", &CKRMainDlg::RecoverDns},
};

typedef void (CKRMainDlg::*MessageHandler)(WPARAM, LPARAM, bool&);

struct MessageRoute {
    UINT message;
    MessageHandler handler;
};

static const MessageRoute kMessageRoutes[] = {
    {WM_TRAY_CALLBACK, &CKRMainDlg::OnTrayCallback},
    {WM_COMMAND, &CKRMainDlg::OnCommand},
    {WM_TIMER, &CKRMainDlg::OnTimerMessage},
    {WM_SETKORVELDNSDONE, &CKRMainDlg::OnDnsChangeDoneMessage},
    {WM_PAINT, &CKRMainDlg::OnPaintMessage},
    {WM_STARTUP_PROBE, &CKRMainDlg::OnStartupProbe},
    {WM_PRELOAD_ANIMATIONS, &CKRMainDlg::OnPreloadAnimations},
};

void CKRMainDlg::Notify(TNotifyUI& msg) {
    if (!msg.pSender) return WindowImplBase::Notify(msg);
    const std::string& name = msg.pSender->GetName();
    if (UiSameText(msg.sType, UI_NOTIFY_CLICK)) {
        if (UiSameText(name, "btn_close")) return HideToTray();
        for (const ClickRoute& route : kClickRoutes)
            if (UiSameText(name, route.control)) {
                (this->*route.handler)();
                break;
            }
    } else if (UiSameText(name, "edit_domain")) {
        OnEditNotify(msg);
    }
    WindowImplBase::Notify(msg);
}

void CKRMainDlg::OnEditNotify(TNotifyUI& msg) {
    CControlUI* edit = msg.pSender;
    if (UiSameText(msg.sType, UI_NOTIFY_TEXTCHANGED)) {
        if (m_pLabelMessage0) m_pLabelMessage0->SetText("");
    } else if (UiSameText(msg.sType, UI_NOTIFY_KILLFOCUS)) {
        if (!edit->GetText().empty()) return;
        edit->SetText(Ansi(kPlaceholder));
        edit->SetTextColor(0xFFAAAAAA);
    } else if (UiSameText(msg.sType, UI_NOTIFY_SETFOCUS)) {
        if (edit->GetText() != Ansi(kPlaceholder)) return;
        edit->SetText("");
        edit->SetTextColor(0xFF000000);
    }
}

LRESULT CKRMainDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (uMsg == g_uTaskbarCreatedMsg && g_uTaskbarCreatedMsg != 0) {
        OnTaskbarCreated();
        bHandled = true;
        return 0;
    }
    for (const MessageRoute& route : kMessageRoutes)
        if (route.message == uMsg) {
            (this->*route.handler)(wParam, lParam, bHandled);
            break;
        }
    return 0;
}

LRESULT CKRMainDlg::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideToTray();
        bHandled = true;
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CKRMainDlg::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
    WriteLog("WM_CLOSE from outside, exiting\n");
    ExitProgram();
    bHandled = true;
    return 0;
}

LRESULT CKRMainDlg::OnDefaultKey(WPARAM key) {
    if (key == VK_RETURN && m_pSwitch0 && m_pSwitch0->GetCurSel() == 0) StartLogin();
    return (key == VK_RETURN || key == VK_ESCAPE) ? 1 : 0;
}

// --- messages ---------------------------------------------------------------

void CKRMainDlg::OnTrayCallback(WPARAM, LPARAM lParam, bool& bHandled) {
    if (LOWORD(lParam) == WM_LBUTTONDOWN) {
        BringToFront();
        bHandled = true;
    } else if (LOWORD(lParam) == WM_RBUTTONUP) {
        if (HMENU menu = LoadTrayMenu()) {
            CPopupMenu::ShowAtCursor(GetSubMenu(menu, 0), m_hWnd);
            DestroyMenu(menu);
        }
    }
}

void CKRMainDlg::OnCommand(WPARAM wParam, LPARAM, bool& bHandled) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) != 0) return;
    if (id != ID_TRAY_SHOW && id != ID_TRAY_AUTORUN && id != ID_TRAY_FLUSHDNS && id != ID_TRAY_EXIT) return;
    OnTrayCommand(id);
    bHandled = true;
}

// Control timers of the library arrive here too: they stay unhandled.
void CKRMainDlg::OnTimerMessage(WPARAM wParam, LPARAM, bool&) {
    switch (wParam) {
    case kTimerDnsSetPoll: OnDnsSetPoll(); break;
    case kTimerCheckAll:
        ::KillTimer(m_hWnd, kTimerCheckAll);
        StartCheckAll();
        break;
    case kTimerRelogin:
        ::KillTimer(m_hWnd, kTimerRelogin);
        if (m_strSavedDomain.empty())
            SelectPage(m_pSwitch0, 0);
        else
            Relogin();
        break;
    case kTimerFlushDns:
        if (IsPeriodicFlushOn())
            FlushDnsCache();
        else
            ::KillTimer(m_hWnd, kTimerFlushDns);
        break;
    }
}

void CKRMainDlg::OnDnsChangeDoneMessage(WPARAM wParam, LPARAM lParam, bool&) {
    OnDnsChangeDone(wParam, lParam);
}

void CKRMainDlg::OnPaintMessage(WPARAM, LPARAM, bool&) {
    NoteWindowPainted(m_hWnd);
}

void CKRMainDlg::OnStartupProbe(WPARAM, LPARAM, bool&) {
    HandleStartupProbeMessage();
}

// Decoding an animation takes tens of ms: done once here, while nothing runs,
// not in the middle of a check.
void CKRMainDlg::OnPreloadAnimations(WPARAM, LPARAM, bool& bHandled) {
    for (const char* gif : {"det_checking.gif", "net.gif", "dns.gif", "dns-cache.gif", "checknetwork.gif",
                            "dns_clear.gif"})
        m_PaintManager.GetGif(gif);
    bHandled = true;
}

void CKRMainDlg::OnDnsSetPoll() {
    if (!g_bDnsSetDone) return;
    ::KillTimer(m_hWnd, kTimerDnsSetPoll);
    m_state.dnsRunning = false;
    SetLabel("label_change_dns_message", Ansi(g_bDnsSetFailed ? "网络出错，设置失败" : "应用设置完成"));
    ApplyControlStates();
}

void CKRMainDlg::OnDnsChangeDone(WPARAM wParam, LPARAM lParam) {
    if (lParam == kDnsModeProviderSwitch) {
        m_state.dnsRunning = false;
        if (wParam == 1) SetLabel("label_change_dns_message", Ansi("应用设置完成"));
        if (wParam == 0) SetLabel("label_change_dns_message", Ansi("网络出错，设置失败"));
    } else if (lParam == kDnsModeRepair) {
        m_state.dnsRunning = false;
        const bool repaired = wParam == 1;
        if (wParam <= 1) {
            SetLabel("text_check_message3", Ansi(repaired ? "修复完成!" : "修复失败!"));
            SetStill("control_gif", repaired ? "det_ok.png" : "det_failed.png");
        }
        m_state.repairing = false;
        m_state.repairShown = false;
        m_state.recheckShown = true;
        ApplyControlStates();
        if (repaired) ShowMessageBox(Ansi("修复完成，请重新检测").c_str(), false, m_hWnd, false, "", "");
        return;
    }
    ApplyControlStates();
}

// --- tray -------------------------------------------------------------------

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

HMENU CKRMainDlg::LoadTrayMenu() {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_MENU));
    HMENU items = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!items) {
        if (menu) DestroyMenu(menu);
        return nullptr;
    }
    CheckMenuItem(items, ID_TRAY_AUTORUN, MF_BYCOMMAND | (IsAutorunEnabled() ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(items, ID_TRAY_FLUSHDNS, MF_BYCOMMAND | (IsPeriodicFlushOn() ? MF_CHECKED : MF_UNCHECKED));
    return menu;
}

bool CKRMainDlg::IsPeriodicFlushOn() {
    std::string flush;
    ReadRegistryString(kFixedProgramKey, "FlushDNS", flush);
    return flush == "1";
}

void CKRMainDlg::ToggleFlushDns() {
    WriteRegistryString(kFixedProgramKey, "FlushDNS", IsPeriodicFlushOn() ? "0" : "1");
    ::SetTimer(m_hWnd, kTimerFlushDns, 60000, nullptr);
}

// The periodic flush chosen in an earlier run goes on from the start.
void CKRMainDlg::StartPeriodicFlushIfOn() {
    if (IsPeriodicFlushOn()) ::SetTimer(m_hWnd, kTimerFlushDns, 60000, nullptr);
}

void CKRMainDlg::OnTrayCommand(UINT command) {
    switch (command) {
    case ID_TRAY_SHOW: BringToFront(); break;
    case ID_TRAY_AUTORUN: SetAutorun(!IsAutorunEnabled()); break;
    case ID_TRAY_FLUSHDNS: ToggleFlushDns(); break;
    case ID_TRAY_EXIT: ExitProgram(); break;
    }
}

void CKRMainDlg::ExitProgram() {
    if (m_nLoginKind == 2 && g_mainWindowWorkers.stopTunnel) g_mainWindowWorkers.stopTunnel(100);
    if (m_pToolboxWnd) m_pToolboxWnd->Close();
    SetNatFlag(0);
    PostQuitMessage(1);
}

// --- clicks -----------------------------------------------------------------

void CKRMainDlg::SelectPage(CTabLayoutUI* tabs, int page) {
    if (tabs) tabs->SelectItem(page);
}

void CKRMainDlg::OnCheckAllClick() {
    if (!CheckMayStart(m_state)) return;
    ShowCheckStage(0);
    SelectPage(m_pSwitch1, 1);
    m_state.checkRunning = true;   // pending until timer 102 starts the worker
    ApplyControlStates();
    ::SetTimer(m_hWnd, kTimerCheckAll, 500, nullptr);
}

void CKRMainDlg::OnRecheckClick() {
    if (!CheckMayStart(m_state)) return;
    ShowCheckStage(0);
    StartCheckAll();
}

void CKRMainDlg::OnRenewClick() {
    CKRMessageBoxDlg::s_pfnOpenUrl(ProviderPage("/user/groupUserNimbex.php"));
}

void CKRMainDlg::OnUpgradeClick() {
    switch (g_nUserRank) {
    case 0:
        ShowMessageBox(Ansi("如果您是企业用户，建议选择商业版，如果您是个人用户，建议选择VIP版。").c_str(), true, m_hWnd,
                       true, Ansi("升级VIP版").c_str(), ProviderPage("/user/nimbexVIP.php?type=1").c_str());
        break;
    case 1: CKRMessageBoxDlg::s_pfnOpenUrl(ProviderPage("/user/nimbexVIP.php?type=2")); break;
    case 2: CKRMessageBoxDlg::s_pfnOpenUrl(ProviderPage("/user/nimbex.php?type=2")); break;
    }
}

void CKRMainDlg::OnLinkCheckPage() {
    if (!m_state.linkCheckRunning) {
        m_state.linkPhase = LinkCheckPhase::Ready;
        SetLabel("text_checknatwork_end2", "");
        SetLabel("text_checknatwork_result", "");
        ApplyControlStates();
    }
    SelectPage(m_pSwitch1, 2);
}

void CKRMainDlg::OnChangeDnsPage() {
    SelectPage(m_pSwitch1, 3);
}

void CKRMainDlg::OnCleanDnsCachePage() {
    SetLabel("label_cleardnscache_message1", "");
    SelectPage(m_pSwitch1, 4);
}

void CKRMainDlg::OnReturnClick() {
    SelectPage(m_pSwitch1, 0);
}

void CKRMainDlg::RemoteAssistance() {
    if (g_bOemVendor) return;
    if (m_nLoginKind == 0) {
        std::string tip = ReadSetting("Text", "TandrixBtnTip", Ansi("非付费域名不能使用此服务").c_str());
        std::string caption = ReadSetting("Text", "TandrixMsgBoxText", Ansi("关于“Tandrix”远程协助").c_str());
        std::string url = ReadSetting("URL", "TandrixUrl", "http://www.tandrix.com");
        ShowMessageBox(tip.c_str(), false, m_hWnd, true, caption.c_str(), url.c_str());
    } else if (m_nLoginKind == 1 || m_nLoginKind == 2) {
        std::string vendor = ReadSetting("VendorInfo", "VendorID", "18");
        if (g_mainWindowWorkers.remoteAssistance) g_mainWindowWorkers.remoteAssistance(vendor);
    }
}

void CKRMainDlg::ClearDnsCacheNow() {
    CControlUI* picture = FindControl("cleardns_gif");
    auto* gif = picture ? static_cast<CGifUI*>(picture->GetInterface("GifAnim")) : nullptr;
    if (gif) gif->SetGifImage("dns_clear.gif");
    if (picture) picture->SetBkImage("");
    const bool flushed = FlushDnsCache();
    if (picture) picture->SetBkImage("dns_clear.png");
    if (gif) gif->SetGifImage("");
    SetLabel("label_cleardnscache_message1", Ansi(flushed ? "成功清除DNS缓存" : "清除DNS缓存失败"));
}

// --- commands that start or stop work ---------------------------------------

void CKRMainDlg::StartLogin() {
    CControlUI* edit = FindControl("edit_domain");
    if (!edit) return;
    std::string domain = TrimDomainText(edit->GetText());
    if (domain.empty() || IsLoginBusy()) return;
    ::KillTimer(m_hWnd, kTimerRelogin);
    m_state.loginRunning = true;
    if (m_pLabelMessage0) m_pLabelMessage0->SetText(Ansi(kLoggingInText));
    m_strDomain = domain;
    ApplyControlStates();
    LaunchLogin();
}

void CKRMainDlg::Relogin() {
    if (IsLoginBusy()) return;
    SelectPage(m_pSwitch0, 1);
    ShowDomainLine();
    m_strDomain = m_strSavedDomain;
    m_state.reloginRunning = true;
    m_state.loginRunning = true;
    if (m_pLabelMessage2) m_pLabelMessage2->SetText(Ansi(kLoggingInText));
    ApplyControlStates();
    LaunchLogin();
}

void CKRMainDlg::ChangeDomain() {
    SelectPage(m_pSwitch0, 0);
    if (m_nLoginKind == 2 && g_mainWindowWorkers.stopTunnel) g_mainWindowWorkers.stopTunnel(3000);
    AbandonLogin();
    ::KillTimer(m_hWnd, kTimerRelogin);
    SetNatFlag(0);
    ShowLoginLayout();
}

void CKRMainDlg::Repair() {
    if (m_state.dnsRunning || m_state.checkRunning || m_state.repairing) return;
    m_state.repairing = true;
    SetLabel("text_check_message3", Ansi("正在修复..."));
    ApplyControlStates();
    if (m_nFailedStage == 2) {
        StartDnsRepair(m_hWnd, kDnsModeRepair);
        return;
    }
    // The cache is flushed; a failed network is simply checked again.
    if (m_nFailedStage == 3) FlushDnsCache();
    m_state.repairing = false;
    ShowCheckStage(0);
    StartCheckAll();
}

void CKRMainDlg::OnKorvelDnsClick() {
    if (m_state.dnsRunning) return;
    BeginDnsChange();
    StartDnsChange(m_hWnd, kDnsModeProviderSwitch);
}

void CKRMainDlg::StartPublicDns() {
    if (m_state.dnsRunning) return;
    g_bDnsSetDone = false;
    g_bDnsSetFailed = false;
    BeginDnsChange();
    LaunchPublicDns(kPublicDnsServer);
    ::SetTimer(m_hWnd, kTimerDnsSetPoll, 50, nullptr);
}

void CKRMainDlg::RecoverDns() {
    if (m_state.dnsRunning) return;
    std::string first, second;
    ReadRegistryString(g_strRegistryPath.c_str(), "FirstDNS", first);
    ReadRegistryString(g_strRegistryPath.c_str(), "SecondDNS", second);
    WriteLog("Recover DNS to %s, %s\n", first.c_str(), second.c_str());
    if (first.empty()) {
        WriteLog("First DNS is empty,stop recovering DNS\n");
        SetLabel("label_change_dns_message", Ansi("没有保存的DNS设置，无法恢复"));
        return;
    }
    g_bDnsSetDone = false;
    g_bDnsSetFailed = false;
    BeginDnsChange();
    LaunchRestoreDns(first, second);
    ::SetTimer(m_hWnd, kTimerDnsSetPoll, 50, nullptr);
}

void CKRMainDlg::BeginDnsChange() {
    m_state.dnsRunning = true;
    SetLabel("label_change_dns_message", Ansi(kApplyingText));
    ApplyControlStates();
}
