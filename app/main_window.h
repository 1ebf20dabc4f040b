#pragma once
// CKRMainDlg: the program's one main window. Closing it only hides it; the
// tray icon brings it back and its menu ends the program.
//
// Files by role: main_window.cpp (model, initialisation, destructor),
// main_window_commands.cpp (clicks, edits, messages, timers, tray, keys),
// main_window_display.cpp (result presentation), main_window_workers.cpp
// (each worker's Start on the UI thread, body on its thread, Done back on the
// UI thread), main_window_state (which control is enabled and shown).
//
// Everything here runs on the UI thread. Workers reach the window only through
// their views, which hand every call to the UI thread (uilib's task path) and
// drop it once the window is gone.
// Winsock before windows.h.
#include "dns_config.h"
#include "icmp_echo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diag_views.h"
#include "dns_switch.h"
#include "login_view.h"
#include "main_window_state.h"
#include "system_tray.h"
#include "uilib.h"
#include "window_base.h"

class CTabLayoutUI;
class CLabelUI;
class CButtonUI;
class CGifUI;
class CNatFlag;
class CWorkerThread;
struct WindowLayout;

// Private messages and timers of the main window.
constexpr UINT WM_CHECKALL_DONE = 0x0602;
constexpr UINT WM_SETKORVELDNSDONE = 0x0604;
constexpr UINT WM_ADD_LIST_ROW = 0x0432;
// Posted to itself once the window is up: decodes the animations ahead of use.
constexpr UINT WM_PRELOAD_ANIMATIONS = WM_APP + 0x21;
constexpr UINT_PTR kTimerDnsSetPoll = 101;
constexpr UINT_PTR kTimerCheckAll = 102;
constexpr UINT_PTR kTimerRelogin = 106;
constexpr UINT_PTR kTimerFlushDns = 32780;

// lParam of WM_SETKORVELDNSDONE.
constexpr int kDnsModeRepair = 0;
constexpr int kDnsModeProviderSwitch = 1;

// Where the user's switches live whatever the configured program key is.
constexpr const char* kFixedProgramKey = "SOFTWARE\\Korvel\\Nimbex";

// The public resolver the public-DNS button switches to.
constexpr const char* kPublicDnsServer = "114.114.114.114";

extern UINT g_uTaskbarCreatedMsg;

// A typed or saved domain without its leading and trailing spaces; a text of
// spaces only stays as it is (the domain rules then refuse it).
std::string TrimDomainText(const std::string& text);
// Set on the UI thread when the public-DNS or restore worker has ended
// (timer 101 polls it); g_bDnsSetFailed tells that the change did not take.
extern bool g_bDnsSetDone;
extern bool g_bDnsSetFailed;

// The toolbox hook of the window (no toolbox window exists yet).
class CKRToolboxDlgCallback {
public:
    virtual void ReleaseToolbox() = 0;
    virtual void StartDnsChange(HWND hwnd, int mode) = 0;
};

class CKRMainDlg : public WindowImplBase, public CKRToolboxDlgCallback {
public:
    explicit CKRMainDlg(const std::string& title);
    ~CKRMainDlg() override;

    LPCSTR GetWindowClassName() const override { return "CKRMainDlg"; }
    std::string GetSkinFileName() override { return "main.xml"; }
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // A close from outside (a task manager, taskkill) ends the program as its
    // tray menu does: a destroyed window would leave it running unreachable.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnInitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnDefaultKey(WPARAM key) override;
    void Notify(TNotifyUI& msg) override;

    void ReleaseToolbox() override;
    void StartDnsChange(HWND hwnd, int mode) override;

    // Commands (main_window_commands.cpp, main_window_workers.cpp).
    void StartLogin();
    void Relogin();
    void ChangeDomain();
    void Repair();
    void RemoteAssistance();
    void ClearDnsCacheNow();
    void RecoverDns();
    void OnDnsChangeDone(WPARAM wParam, LPARAM lParam);
    void ExitProgram();
    void StartCheckAll();
    void StartDnsRepair(HWND hwnd, int mode);
    void StartLinkCheck();
    void StartPublicDns();
    // The tray menu with its items checked from the current state; the caller frees it.
    HMENU LoadTrayMenu();
    // Arms the relogin timer (the login's view calls it on this thread).
    void SetReloginTimer();

    // Display operations (main_window_display.cpp).
    void ShowCheckStage(int stage);
    void StartStageAnimation(int stageIndex);
    void AddListRow(const std::string& text, bool bHighlight);
    void ReportAnswer(AnswerSource source, const std::string& server, const std::string& address);
    void ShowLoginResult();
    void ShowLoginFailed(const std::string& text);
    void ShowSubnetConflict();
    void ShowDomainLine();
    void ShowLoginLayout();
    void ShowMainLayout();
    void ShowLinkCheckState(int mode, const std::string& text);

    bool IsNatFlagSet();
    void SetNatFlag(int value);
    std::string GetSavedDomain() const { return m_strSavedDomain; }
    std::string GetDomain() const { return m_strDomain; }
    const MainWindowState& State() const { return m_state; }
    // Sets every governed control from m_state.
    void ApplyControlStates();

    CTabLayoutUI* m_pSwitch0 = nullptr;
    CTabLayoutUI* m_pSwitch1 = nullptr;
    CSystemTray m_cTray;
    CLabelUI* m_pLabelMessage0 = nullptr;
    CLabelUI* m_pLabelMessage2 = nullptr;
    CLabelUI* m_pDomainText = nullptr;
    CLabelUI* m_pDomainTime = nullptr;
    CControlUI* m_pHeadImage = nullptr;
    CButtonUI* m_pBtnUpToVip = nullptr;
    CControlUI* m_pRenew = nullptr;
    CButtonUI* m_pBtnLogin = nullptr;
    CButtonUI* m_pBtnChangeDomain = nullptr;
    CButtonUI* m_pBtnCheckAll = nullptr;
    CButtonUI* m_pBtnRepair = nullptr;
    CButtonUI* m_pBtnRecheck = nullptr;
    CButtonUI* m_pBtnTandrix = nullptr;
    CGifUI* m_pCheckGif = nullptr;
    std::string m_strTitle;
    HICON m_hIcon = nullptr;
    std::string m_strSavedDomain;
    int m_nFailedStage = 0;
    CIcmpEcho m_cIcmp;
    CWindowWnd* m_pToolboxWnd = nullptr;
    CWorkerThread* m_pLoginThread = nullptr;
    CWorkerThread* m_pCheckThread = nullptr;
    CWorkerThread* m_pDnsRepairThread = nullptr;
    CDialogBuilder m_cListBuilder;
    int m_nLoginKind = 0;
    std::string m_strDomain;
    CNatFlag* m_pNatFlag = nullptr;
    CWorkerThread* m_pLinkCheckThread = nullptr;
    CWorkerThread* m_pDnsSetThread = nullptr;
    CButtonUI* m_pBtnPublicDns = nullptr;
    CButtonUI* m_pBtnKorvelDns = nullptr;
    CButtonUI* m_pBtnRecoverDns = nullptr;
    CLabelUI* m_pChangeDnsMessage = nullptr;

    // Handlers the click and message tables route to.
    void OnCheckAllClick();
    void OnRecheckClick();
    void OnLinkCheckPage();
    void OnChangeDnsPage();
    void OnCleanDnsCachePage();
    void OnReturnClick();
    void OnUpgradeClick();
    void OnRenewClick();
    void OnKorvelDnsClick();
    void OnTrayCallback(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnCommand(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnTimerMessage(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnDnsChangeDoneMessage(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnPaintMessage(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnStartupProbe(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnPreloadAnimations(WPARAM wParam, LPARAM lParam, bool& bHandled);

private:
    // Initialisation steps.
    void CacheControls();
    void FillProviderServers();
    void BackupFirstDns();
    void ApplyVendorVariant();
    void OpenSavedDomain();
    // Commands.
    void OnEditNotify(TNotifyUI& msg);
    void OnTrayCommand(UINT command);
    void OnTaskbarCreated();
    void ToggleFlushDns();
    void StartPeriodicFlushIfOn();
    static bool IsPeriodicFlushOn();
    void AddIconToTray(const char* logLine);
    void BringToFront();
    void HideToTray();
    void OnDnsSetPoll();
    void BeginDnsChange();
    // Workers.
    bool IsLoginBusy() const;
    void LaunchLogin();
    void AbandonLogin();
    void LaunchPublicDns(const std::string& server);
    void LaunchRestoreDns(const std::string& first, const std::string& second);
    void LaunchDnsSet(std::function<DnsChangeOutcome()> change);
    void Retire(CWorkerThread*& thread);
    void StopWorkers();
    // Display helpers.
    void ApplyLayout(const WindowLayout& layout);
    void ClearCheckDetails();
    void SetLabel(const char* name, const std::string& text);
    void SetStill(const char* name, const char* image);
    void ShowStageResult(const char* label, bool passed);
    void SelectPage(CTabLayoutUI* tabs, int page);

    MainWindowState m_state;
    CUiTaskOwner m_cTaskOwner;                    // the window: its workers' reports
    std::unique_ptr<CUiTaskOwner> m_cLoginOwner;  // the running login, revoked when abandoned
    std::vector<CWorkerThread*> m_vecRetiredThreads;
    bool m_bCheckWorker = false;                  // the check-all worker runs (not only pending)
    bool m_bNatFlagOurs = false;                  // the NAT flag holds 1 because this program set it
};

// The bodies the window's workers run, each on the worker's own thread. The
// program defines the table with the diagnostics (worker_bodies.cpp); tests
// define their own to drive the window without network or netsh.
struct MainWindowWorkers {
    void (*checkAll)(ICheckAllView& view, const CIcmpEcho& icmp, const std::string& domain);
    void (*linkCheck)(ILinkCheckView& view, const CIcmpEcho& icmp, const std::string& domain);
    void (*login)(ILoginView& view);
    DnsChangeOutcome (*providerDns)();
    DnsChangeOutcome (*publicDns)(const std::string& server);
    DnsChangeOutcome (*restoreDns)(const std::string& first, const std::string& second);
    // The NAT tunnel's stop (with its wait in ms) and the remote-assistance
    // launcher (with the vendor number); null while the program has none.
    void (*stopTunnel)(DWORD waitMs);
    void (*remoteAssistance)(const std::string& vendorId);
    // Name resolution of the provider's servers at start-up (ResolveDomainCached).
    int (*resolveName)(const char* name, AddressList& list, bool clear);
};
extern const MainWindowWorkers g_mainWindowWorkers;
