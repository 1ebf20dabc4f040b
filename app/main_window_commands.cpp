// CKRMainDlg: clicks, edit notifications, private messages, timers, the tray
// menu and keys. Every handler runs on the UI thread.
#include "main_window.h"

#include "ansi_text.h"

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

// Shown in the status label while a login or relogin runs; OnEditNotify leaves it in place for as
// long as loginRunning is set.
const char kLoggingInText[] = "正在登录，请稍候...";
// The grey hint the domain edit shows while it is empty and unfocused; on focus the text is
// compared with it, so typed text equal to the hint is cleared too.
const char kPlaceholder[] = "输入域名";

// Converts a UTF-8 literal to the text form the controls and message boxes take.
std::string Ansi(const char* utf8) { return UiText(utf8); }

std::string ProviderPage(const char* pathAndQuery) {
    return std::string("http://") + ProviderWebHost + pathAndQuery;
}

// One click, one command; "btn_close" and "btn_mini" are the base's (OnCloseClick).
const UiClickRoute<CKRMainDlg> kClickRoutes[] = {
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
    {"btn_layers", &CKRMainDlg::OnLayersClick},
    {"btn_layers_again", &CKRMainDlg::OnLayersAgainClick},
    {"btn_layers_fix", &CKRMainDlg::OnLayersFixClick},
    {"btn_report", &CKRMainDlg::StartSupportReport},
};

}  // namespace

// HandleCustomMessage searches this table linearly, and only the first matching row runs. A
// message with no row stays unhandled here, so a new handler needs a new row. Each handler sets
// bHandled itself when it takes the message.
const CKRMainDlg::MessageRoute CKRMainDlg::kMessageRoutes[] = {
    {WM_TRAY_CALLBACK, &CKRMainDlg::OnTrayCallback},
    {WM_COMMAND, &CKRMainDlg::OnCommand},
    {WM_TIMER, &CKRMainDlg::OnTimerMessage},
    {WM_SETKORVELDNSDONE, &CKRMainDlg::OnDnsChangeDoneMessage},
    {WM_PAINT, &CKRMainDlg::OnPaintMessage},
    {WM_STARTUP_PROBE, &CKRMainDlg::OnStartupProbe},
    {WM_FINISH_STARTUP, &CKRMainDlg::OnFinishStartupMessage},
    {WM_ASK_HOSTS_FIX, &CKRMainDlg::OnAskHostsFix},
    {WM_QUERYENDSESSION, &CKRMainDlg::OnQueryEndSession},
    {WM_ENDSESSION, &CKRMainDlg::OnEndSession},
};

// The tray menu: one item, one command.
const CKRMainDlg::TrayRoute CKRMainDlg::kTrayRoutes[] = {
    {ID_TRAY_SHOW, &CKRMainDlg::BringToFront},
    {ID_TRAY_REPORT, &CKRMainDlg::StartSupportReport},
    {ID_TRAY_AUTORUN, &CKRMainDlg::ToggleAutorun},
    {ID_TRAY_FLUSHDNS, &CKRMainDlg::ToggleFlushDns},
    {ID_TRAY_EXIT, &CKRMainDlg::ExitProgram},
};

// Every message ends with the record applied to the controls.
LRESULT CKRMainDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The base handles the message first, custom routes included; only then is the record applied,
    // so a handler's state changes reach the controls within the same message.
    const LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    // Skipped while the window is being destroyed or is gone, when its controls can no longer be
    // set.
    if (uMsg != WM_DESTROY && uMsg != WM_NCDESTROY && m_hWnd && ::IsWindow(m_hWnd)) ApplyState();
    return result;
}

void CKRMainDlg::Notify(TNotifyUI& msg) {
    // A click found in kClickRoutes runs its command and ends the routing there; any other
    // notification from the domain edit (text change, focus) goes to OnEditNotify. The base still
    // sees every notification afterwards, which is how btn_close and btn_mini reach it.
    if (!UiDispatchClick(this, kClickRoutes, msg) && msg.pSender && UiSameText(msg.pSender->GetName(), "edit_domain"))
        OnEditNotify(msg);
    WindowImplBase::Notify(msg);
}

// The close button only hides to the tray; the tray menu's exit and an outside WM_CLOSE are what
// end the program.
void CKRMainDlg::OnCloseClick() {
    HideToTray();
}

void CKRMainDlg::OnEditNotify(TNotifyUI& msg) {
    CControlUI* edit = msg.pSender;
    if (UiSameText(msg.sType, UI_NOTIFY_TEXTCHANGED)) {
        // Typing clears an earlier status or error line.
        if (!m_state.loginRunning) SetLabel("label_message0", "");   // "logging in" stays while it runs
    } else if (UiSameText(msg.sType, UI_NOTIFY_KILLFOCUS)) {
        // Leaving an empty edit puts the grey placeholder in; an edit with text keeps it and its
        // colour.
        if (!edit->GetText().empty()) return;
        edit->SetText(Ansi(kPlaceholder));
        edit->SetTextColor(0xFFAAAAAA);
    } else if (UiSameText(msg.sType, UI_NOTIFY_SETFOCUS)) {
        // Entering the edit clears only the placeholder and restores black text; any other text
        // stays for editing.
        if (edit->GetText() != Ansi(kPlaceholder)) return;
        edit->SetText("");
        edit->SetTextColor(0xFF000000);
    }
}

LRESULT CKRMainDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // TaskbarCreated gets its number at run time, so it cannot be a row of the table. The zero
    // test keeps message 0 (WM_NULL) from being taken for it before registration or after a failed
    // one.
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
    // Returns 0 whatever the handler did; bHandled alone tells the base whether the message was
    // taken.
    return 0;
}

LRESULT CKRMainDlg::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // The system uses the low four bits of wParam, so they are masked before the comparison; the
    // system menu's Close and Alt+F4 arrive this way and only hide the window.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideToTray();
        bHandled = true;
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CKRMainDlg::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
    WriteLog("WM_CLOSE from outside, exiting\n");
    // ExitProgram posts the quit message; bHandled keeps the message from the base's default
    // handling, which would destroy the window first.
    ExitProgram();
    bHandled = true;
    return 0;
}

LRESULT CKRMainDlg::OnDefaultKey(WPARAM key) {
    // Enter logs in only while the login page is showing; Enter and Escape are both reported as
    // handled (1).
    if (key == VK_RETURN && CurrentPage("switch0") == kPageLogin) StartLogin();
    return (key == VK_RETURN || key == VK_ESCAPE) ? 1 : 0;
}

// --- messages ---------------------------------------------------------------

void CKRMainDlg::OnTrayCallback(WPARAM, LPARAM lParam, bool& bHandled) {
    // The tray reports the mouse event in the low word of lParam: a left press restores the
    // window, and a right release opens the menu.
    if (LOWORD(lParam) == WM_LBUTTONDOWN) {
        BringToFront();
        bHandled = true;
    } else if (LOWORD(lParam) == WM_RBUTTONUP) {
        // The menu is built again on each right-click so its checks follow the current state. The
        // modal tracking returns only when the menu closes, so the menu is destroyed after the
        // choice, whose WM_COMMAND comes later.
        if (HMENU menu = LoadTrayMenu()) {
            CPopupMenu::ShowAtCursor(GetSubMenu(menu, 0), m_hWnd);
            DestroyMenu(menu);
        }
    }
}

void CKRMainDlg::OnCommand(WPARAM wParam, LPARAM, bool& bHandled) {
    const UINT id = LOWORD(wParam);
    // A non-zero high word marks an accelerator or a control notification; only menu commands,
    // with a high word of 0, are looked up in the tray table.
    if (HIWORD(wParam) != 0) return;
    // An id not in kTrayRoutes leaves bHandled unset.
    for (const TrayRoute& route : kTrayRoutes)
        if (route.id == id) {
            (this->*route.handler)();
            bHandled = true;
            return;
        }
}

// Control timers of the library arrive here too: they stay unhandled.
void CKRMainDlg::OnTimerMessage(WPARAM wParam, LPARAM, bool&) {
    switch (wParam) {
    case kTimerDnsSetPoll: OnDnsSetPoll(); break;
    case kTimerCheckAll:
        ::KillTimer(m_hWnd, kTimerCheckAll);
        StartCheckAll();
        break;
    case kTimerRelogin: OnReloginTimer(); break;
    case kTimerFlushDns: OnFlushDnsTimer(); break;
    case kTimerPreloadAnimations: PreloadNextAnimation(); break;
    case kTimerFinishStartup: FinishStartup(); break;
    }
}

void CKRMainDlg::OnReloginTimer() {
    ::KillTimer(m_hWnd, kTimerRelogin);
    if (m_strSavedDomain.empty())
        SelectPage("switch0", kPageLogin);
    else
        Relogin();
}

void CKRMainDlg::OnFlushDnsTimer() {
    // The timer is still running after the switch is turned off in the tray; the next tick finds
    // FlushDNS not "1", flushes nothing and stops it.
    if (IsPeriodicFlushOn())
        FlushDnsCache();
    else
        ::KillTimer(m_hWnd, kTimerFlushDns);
}

// The outcome of a provider switch or a repair in the message's form (wParam 1
// changed; lParam the kind): the same end as the worker's own.
void CKRMainDlg::OnDnsChangeDoneMessage(WPARAM wParam, LPARAM lParam, bool&) {
    // Any wParam other than 1 counts as failed; an lParam that names neither kind is ignored.
    const DnsChangeOutcome outcome = wParam == 1 ? DnsChangeOutcome::Switched : DnsChangeOutcome::Failed;
    if (lParam == static_cast<LPARAM>(DnsChangeKind::Repair)) FinishDnsChange(DnsChangeKind::Repair, outcome);
    if (lParam == static_cast<LPARAM>(DnsChangeKind::ProviderSwitch))
        FinishDnsChange(DnsChangeKind::ProviderSwitch, outcome);
}


// The probe's message goes first: the first frame is measured before the
// rest of the start runs.
void CKRMainDlg::OnPaintMessage(WPARAM, LPARAM, bool&) {
    // Recorded before the finishing message is posted, so the probe measures the first frame and
    // not the start-up work after it.
    NoteWindowPainted(m_hWnd);
    // Every paint until the start has finished posts another message; FinishStartup's flag makes
    // the extra ones do nothing.
    if (!m_bStartupFinished) ::PostMessageA(m_hWnd, WM_FINISH_STARTUP, 1, 0);
}

void CKRMainDlg::OnStartupProbe(WPARAM, LPARAM, bool&) {
    HandleStartupProbeMessage();
}

void CKRMainDlg::OnFinishStartupMessage(WPARAM fromPaint, LPARAM, bool& bHandled) {
    bHandled = true;
    // wParam 0 comes from OnInitWindow. A visible window ignores it and waits for the paint's
    // message (wParam 1) or the fallback timer; a hidden window, which may never paint, finishes
    // at once.
    if (!fromPaint && ::IsWindowVisible(m_hWnd)) return;   // its first paint comes
    FinishStartup();
}

// Decoding an animation takes tens of ms: one per timer tick (timers wait for
// input and paints), ahead of the check that shows them.
void CKRMainDlg::PreloadNextAnimation() {
    // Decoded in this order, one per tick; GetGif is called for the decoding alone and its result
    // is dropped.
    static const char* const kAnimations[] = {"det_checking.gif", "net.gif", "dns.gif", "dns-cache.gif",
                                              "checknetwork.gif", "dns_clear.gif"};
    // With six names, ticks one to six each decode one, and the seventh tick stops the timer.
    if (m_nNextPreload < sizeof(kAnimations) / sizeof(kAnimations[0]))
        m_PaintManager.GetGif(kAnimations[m_nNextPreload++]);
    else
        ::KillTimer(m_hWnd, kTimerPreloadAnimations);
}

// Timer 101: the public or restore switch has shown its outcome.
void CKRMainDlg::OnDnsSetPoll() {
    // g_bDnsSetDone is set elsewhere once the outcome is shown; this tick only ends the polling.
    if (g_bDnsSetDone) ::KillTimer(m_hWnd, kTimerDnsSetPoll);
}

// --- tray -------------------------------------------------------------------

void CKRMainDlg::AddIconToTray(const char* logLine) {
    // A failed add writes no log line and sets no tooltip. The caller passes the log text, so the
    // first add and the re-add after the taskbar is recreated can be told apart.
    if (!m_cTray.AddTrayIcon(m_strTitle.c_str(), m_hWnd, m_hIcon)) return;
    WriteLog("%s", logLine);
    m_cTray.SetTrayTip(m_strTitle.c_str());
}

// Before the first frame has finished there is no icon yet: the end of the
// start adds it, with its image, once.
void CKRMainDlg::OnTaskbarCreated() {
    if (!m_bStartupFinished) return;
    // The taskbar comes back without the icon: deleting first clears the tray object's old icon
    // before it is added again.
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
    // Each call loads its own copy of the menu; the caller destroys the whole menu, which also
    // frees the sub-menu.
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_MENU));
    HMENU items = menu ? GetSubMenu(menu, 0) : nullptr;
    // Without a first sub-menu the result is nullptr, and the loaded menu is freed so nothing is
    // left behind.
    if (!items) {
        if (menu) DestroyMenu(menu);
        return nullptr;
    }
    // The check and enable state of each item comes from TrayItemStatesFor, with autorun and the
    // flush read afresh from the registry each time the menu opens.
    for (const TrayItemState& item : TrayItemStatesFor(m_state, IsAutorunEnabled(), IsPeriodicFlushOn())) {
        CheckMenuItem(items, item.id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(items, item.id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
    }
    return menu;
}

// Static: it reads only the fixed key, whatever Registry/RegistryPath is configured. Only the
// exact text "1" counts as on, so an empty value counts as off.
bool CKRMainDlg::IsPeriodicFlushOn() {
    std::string flush;
    ReadRegistryString(kFixedProgramKey, "FlushDNS", flush);
    return flush == "1";
}

void CKRMainDlg::ToggleFlushDns() {
    // Writes the opposite of the stored value, then arms the one-minute timer either way; once
    // turned off, the next tick sees the new value and stops the timer.
    WriteRegistryString(kFixedProgramKey, "FlushDNS", IsPeriodicFlushOn() ? "0" : "1");
    ::SetTimer(m_hWnd, kTimerFlushDns, 60000, nullptr);
}

// The periodic flush chosen in an earlier run goes on from the start.
void CKRMainDlg::StartPeriodicFlushIfOn() {
    // The 60000 ms interval is the flush period; the timer is armed only when the saved switch
    // reads "1" at start.
    if (IsPeriodicFlushOn()) ::SetTimer(m_hWnd, kTimerFlushDns, 60000, nullptr);
}

void CKRMainDlg::ToggleAutorun() {
    // Reads the current autorun state and writes its opposite.
    SetAutorun(!IsAutorunEnabled());
}

void CKRMainDlg::ExitProgram() {
    // At exit the NAT tunnel is stopped with a short 100 ms wait; a domain change waits up to 3000
    // ms.
    if (m_state.loginKind == LoginKind::Nat && m_workers.stopTunnel) m_workers.stopTunnel(100);
    if (m_pToolboxWnd) m_pToolboxWnd->Close();
    // Clears the shared flag only when this program set it (m_bNatFlagOurs).
    SetNatFlag(0);
    // Exit code 1 goes out through the quit message; the window's own cleanup runs later, in its
    // destructor.
    PostQuitMessage(1);
}

// --- clicks -----------------------------------------------------------------

void CKRMainDlg::SelectPage(const char* tabs, int page) {
    // A missing tab layout leaves the page as it is.
    if (auto* layout = static_cast<CTabLayoutUI*>(FindControl(tabs))) layout->SelectItem(page);
}

int CKRMainDlg::CurrentPage(const char* tabs) {
    auto* layout = static_cast<CTabLayoutUI*>(FindControl(tabs));
    // -1 when the tab layout is missing.
    return layout ? layout->GetCurSel() : -1;
}

void CKRMainDlg::OnCheckAllClick() {
    // CheckMayStart decides from the record whether a check may start; a refused click does
    // nothing.
    if (!CheckMayStart(m_state)) return;
    ShowCheckStage(kStageReset);
    SelectPage("switch1", kPageCheck);
    // The reset page is drawn first, and timer 102 starts the worker half a second later.
    m_state.checkPhase = CheckPhase::Pending;   // until timer 102 starts the worker
    ::SetTimer(m_hWnd, kTimerCheckAll, 500, nullptr);
}

void CKRMainDlg::OnRecheckClick() {
    if (!CheckMayStart(m_state)) return;
    ShowCheckStage(kStageReset);
    // Unlike the first click, a recheck starts at once, because the check page is already showing.
    StartCheckAll();
}

void CKRMainDlg::OnRenewClick() {
    // Opens the renewal page through CKRMessageBoxDlg's URL opener.
    CKRMessageBoxDlg::s_pfnOpenUrl(ProviderPage("/user/groupUserNimbex.php"));
}

void CKRMainDlg::OnUpgradeClick() {
    // Rank 0 gets a notice that links to the VIP page (type=1); ranks 1 and 2 open their own pages
    // directly; any other rank does nothing.
    switch (m_state.userRank) {
    case 0:
        ShowMessageBox(Ansi("如果您是企业用户，建议选择商业版，如果您是个人用户，建议选择VIP版。").c_str(), true, m_hWnd,
                       true, Ansi("升级VIP版").c_str(), ProviderPage("/user/nimbexVIP.php?type=1").c_str(),
                       MessageBoxKind::Notice);
        break;
    case 1: CKRMessageBoxDlg::s_pfnOpenUrl(ProviderPage("/user/nimbexVIP.php?type=2")); break;
    case 2: CKRMessageBoxDlg::s_pfnOpenUrl(ProviderPage("/user/nimbex.php?type=2")); break;
    }
}

void CKRMainDlg::OnLinkCheckPage() {
    // A link check that is still running keeps its phase and its last line; otherwise the page
    // opens in the ready state with the old end line cleared.
    if (!m_state.linkCheckRunning) {
        m_state.linkPhase = LinkCheckPhase::Ready;
        SetLabel("text_checknatwork_end2", "");
    }
    SelectPage("switch1", kPageLinkCheck);
}

void CKRMainDlg::OnChangeDnsPage() {
    SelectPage("switch1", kPageChangeDns);
}

void CKRMainDlg::OnCleanDnsCachePage() {
    // Clears the previous flush result before the page shows.
    SetLabel("label_cleardnscache_message1", "");
    SelectPage("switch1", kPageClearCache);
}

// The layers page's back button returns to the check it was opened from.
void CKRMainDlg::OnReturnClick() {
    // From the layers page, the back button returns to the check page; from any other page it
    // returns home.
    SelectPage("switch1", CurrentPage("switch1") == kPageLayers ? kPageCheck : kPageHome);
}

void CKRMainDlg::OnLayersClick() {
    // A new reading starts each time the page opens.
    SelectPage("switch1", kPageLayers);
    StartReadLayers();
}

void CKRMainDlg::OnLayersAgainClick() {
    StartReadLayers();
}

// A hosts line is changed only after the user agreed (asked once the click
// is done); the other fixes are the switch and the flush the window offers
// elsewhere without asking.
void CKRMainDlg::OnLayersFixClick() {
    // LayerFixMayStart gates both paths. The hosts path asks first, through a posted message, so
    // the box opens only after the click's notification has returned.
    if (!LayerFixMayStart(m_state)) return;
    if (m_state.staleLayer == StaleLayer::HostsFile)
        ::PostMessageA(m_hWnd, WM_ASK_HOSTS_FIX, 0, 0);
    else
        StartLayerFix();
}

void CKRMainDlg::OnAskHostsFix(WPARAM, LPARAM, bool& bHandled) {
    bHandled = true;
    // Names every line the fix will change, as the table shows them.
    const std::vector<HostsLine> lines = StaleHostsLines(m_vecLayers);
    // Everything is checked again because things may change between the click and this message:
    // the fix must be allowed, the verdict must still name the hosts file, and there must be lines
    // to name.
    if (!LayerFixMayStart(m_state) || DecideVerdict(m_vecLayers).layer != StaleLayer::HostsFile || lines.empty())
        return;
    std::string numbers, texts;
    for (const HostsLine& line : lines) {
        numbers += (numbers.empty() ? "" : ",") + std::to_string(line.number);
        texts += "\r\n" + line.text;
    }
    const std::string question = UiText(("将注释掉hosts文件第" + numbers + "行：").c_str()) + texts + "\r\n" +
                                 UiText("修改前会在原文件旁边备份hosts文件。是否继续？");
    // If the user refuses, nothing changes.
    if (!ShowMessageBox(question.c_str(), false, m_hWnd, false, "", "")) return;
    // A reading that ended while the box was open shows other lines: those
    // were not asked about.
    if (StaleHostsLines(m_vecLayers) != lines) return;
    StartLayerFix();   // refuses when something started while the box was open
}

void CKRMainDlg::RemoteAssistance() {
    // OEM builds offer no remote assistance, so the click does nothing.
    if (m_state.oemVendor) return;
    if (m_state.loginKind == LoginKind::Free) {
        // A free domain gets only a notice and the service's page; the notice's text, caption and
        // address come from settings, with built-in defaults.
        std::string tip = ReadSetting("Text", "TandrixBtnTip", Ansi("非付费域名不能使用此服务").c_str());
        std::string caption = ReadSetting("Text", "TandrixMsgBoxText", Ansi("关于“Tandrix”远程协助").c_str());
        std::string url = ReadSetting("URL", "TandrixUrl", "http://www.tandrix.com");
        ShowMessageBox(tip.c_str(), false, m_hWnd, true, caption.c_str(), url.c_str(), MessageBoxKind::Notice);
    } else {
        // Any other login kind starts the launcher with the vendor number from settings, "18" by
        // default; nothing happens when the table has no launcher.
        std::string vendor = ReadSetting("VendorInfo", "VendorID", "18");
        if (m_workers.remoteAssistance) m_workers.remoteAssistance(vendor);
    }
}

void CKRMainDlg::ClearDnsCacheNow() {
    CControlUI* picture = FindControl("cleardns_gif");
    // Either control may be missing, so each step checks for it.
    auto* gif = picture ? static_cast<CGifUI*>(picture->GetInterface("GifAnim")) : nullptr;
    if (gif) gif->SetGifImage("dns_clear.gif");
    if (picture) picture->SetBkImage("");
    // The animation plays only while this flush runs on the UI thread; the still image is removed
    // during it and put back afterwards.
    const bool flushed = FlushDnsCache();
    if (picture) picture->SetBkImage("dns_clear.png");
    if (gif) gif->SetGifImage("");
    SetLabel("label_cleardnscache_message1", Ansi(flushed ? "成功清除DNS缓存" : "清除DNS缓存失败"));
}

// --- commands that start or stop work ---------------------------------------

void CKRMainDlg::StartLogin() {
    CControlUI* edit = FindControl("edit_domain");
    if (!edit) return;
    // Surrounding spaces are trimmed first; an empty edit or a login that is still busy makes the
    // click do nothing.
    std::string domain = TrimDomainText(edit->GetText());
    if (domain.empty() || IsLoginBusy()) return;
    ::KillTimer(m_hWnd, kTimerRelogin);
    // While loginRunning is set, edits do not clear the status label (OnEditNotify).
    m_state.loginRunning = true;
    SetLabel("label_message0", Ansi(kLoggingInText));
    // Set before LaunchLogin, so the login is for this domain and not for the saved one.
    m_strDomain = domain;
    LaunchLogin();
}

void CKRMainDlg::Relogin() {
    if (IsLoginBusy()) return;
    // A relogin uses the saved domain, not the edit, and shows the logged-in page with its own
    // status label.
    SelectPage("switch0", kPageLoggedIn);
    ShowDomainLine();
    m_strDomain = m_strSavedDomain;
    // reloginRunning marks this login as a relogin; loginRunning is set as for a typed login.
    m_state.reloginRunning = true;
    m_state.loginRunning = true;
    SetLabel("label_message2", Ansi(kLoggingInText));
    LaunchLogin();
}

void CKRMainDlg::ChangeDomain() {
    SelectPage("switch0", kPageLogin);
    // The tunnel is stopped, with a wait of up to 3000 ms, before the running login is dropped.
    if (m_state.loginKind == LoginKind::Nat && m_workers.stopTunnel) m_workers.stopTunnel(3000);
    AbandonLogin();
    ::KillTimer(m_hWnd, kTimerRelogin);
    SetNatFlag(0);
    ShowLoginLayout();
}

// A failed DNS stage is repaired by the provider switch; after a failed cache
// the cache is flushed, and a failed network is simply checked again.
void CKRMainDlg::Repair() {
    if (!DnsChangeMayStart(m_state)) return;
    // Only a failed DNS stage needs a worker; the repair phase shows it as running until the
    // change finishes.
    if (m_state.failedStage == FailedStage::Dns) {
        m_state.repair = RepairPhase::Running;
        StartDnsRepair(DnsChangeKind::Repair);
        return;
    }
    // A failed cache is flushed at once, on this thread, before the check runs again; any other
    // failed stage goes straight to the recheck.
    if (m_state.failedStage == FailedStage::DnsCache) FlushDnsCache();
    ShowCheckStage(kStageReset);
    StartCheckAll();
}

void CKRMainDlg::OnKorvelDnsClick() {
    if (!DnsChangeMayStart(m_state)) return;
    // The provider switch shares the repair's worker path; BeginDnsChange runs first, and only for
    // this click.
    BeginDnsChange();
    StartDnsRepair(DnsChangeKind::ProviderSwitch);
}

void CKRMainDlg::StartPublicDns() {
    if (!DnsChangeMayStart(m_state)) return;
    // The body gets its own copy of the function pointer and the server, so on its thread it needs
    // nothing from the window.
    auto publicDns = m_workers.publicDns;
    StartDnsSet(DnsChangeKind::PublicSwitch, [publicDns]() { return publicDns(kPublicDnsServer); });
}

void CKRMainDlg::RecoverDns() {
    if (!DnsChangeMayStart(m_state)) return;
    std::string first, second;
    // These are the servers the first start's backup saved. An empty FirstDNS stops here with the
    // NothingSaved message, while an empty SecondDNS is passed on as it is.
    ReadRegistryString(g_strRegistryPath.c_str(), "FirstDNS", first);
    ReadRegistryString(g_strRegistryPath.c_str(), "SecondDNS", second);
    WriteLog("Recover DNS to %s, %s\n", first.c_str(), second.c_str());
    if (first.empty()) {
        WriteLog("First DNS is empty,stop recovering DNS\n");
        m_state.dnsMessage = DnsMessage::NothingSaved;
        return;
    }
    auto restoreDns = m_workers.restoreDns;
    // The body gets its own copies of first and second, which were read on this thread.
    StartDnsSet(DnsChangeKind::Restore, [restoreDns, first, second]() { return restoreDns(first, second); });
}
