#pragma once
// CKRMainDlg: the program's one main window. Closing it only hides it; the
// tray icon brings it back and its menu ends the program.
//
// Files by role: main_window.cpp (initialisation, destructor),
// main_window_commands.cpp (clicks, edits, messages, timers, tray, keys),
// main_window_display.cpp (result presentation and applying the state),
// main_window_workers.cpp (each worker's Start on the UI thread, body on its
// thread, and one Finish operation back on the UI thread), main_window_state
// (the record of what the window shows, and what each control looks like).
//
// Everything here runs on the UI thread. Workers reach the window only through
// their views, which hand every call to the UI thread (uilib's task path) and
// drop it once the window is gone. The record is applied to the controls once
// after each window message and each task.
// Winsock before windows.h.
#include "dns_config.h"
#include "icmp_echo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diag_views.h"
#include "dns_switch.h"
#include "layers_read.h"
#include "login_view.h"
#include "login_worker.h"
#include "main_window_state.h"
#include "system_tray.h"
#include "uilib.h"
#include "window_base.h"

class CNatFlag;
class CWorkerThread;
struct WindowLayout;

// Private messages and timers of the main window.
constexpr UINT WM_CHECKALL_DONE = 0x0602;      // reserved; the check's end comes back as a task
constexpr UINT WM_SETKORVELDNSDONE = 0x0604;   // wParam 1 changed, 0 not; lParam a DnsChangeKind
constexpr UINT WM_ADD_LIST_ROW = 0x0432;
// Posted to itself to finish the start once the first frame is on the screen
// (wParam 1, from the end of the first paint) or, for a window that stays
// hidden, right after the initialisation (wParam 0; a shown window ignores it
// and waits for its first paint).
constexpr UINT WM_FINISH_STARTUP = WM_APP + 0x21;
// Posted by the fix button for a hosts line: asks the user once the click is
// done, then starts the fix.
constexpr UINT WM_ASK_HOSTS_FIX = WM_APP + 0x22;
constexpr UINT_PTR kTimerDnsSetPoll = 101;
constexpr UINT_PTR kTimerCheckAll = 102;
constexpr UINT_PTR kTimerRelogin = 106;
constexpr UINT_PTR kTimerFlushDns = 32780;
// Decodes one animation per tick after the start, while nothing else runs.
constexpr UINT_PTR kTimerPreloadAnimations = 32781;
// Finishes the start of a shown window whose first paint never came.
constexpr UINT_PTR kTimerFinishStartup = 32782;

// Where the user's switches live whatever the configured program key is.
constexpr const char* kFixedProgramKey = "SOFTWARE\\Korvel\\Nimbex";

// The public resolver the public-DNS button switches to.
constexpr const char* kPublicDnsServer = "114.114.114.114";

extern UINT g_uTaskbarCreatedMsg;

// A typed or saved domain without its leading and trailing spaces; a text of
// spaces only stays as it is (the domain rules then refuse it).
std::string TrimDomainText(const std::string& text);
// Cleared when the public-DNS or restore worker starts and set when its
// outcome has been shown; timer 101 polls it and ends once it is set.
extern bool g_bDnsSetDone;

// The bodies the window's workers run, each on the worker's own thread. The
// program hands the window its table (worker_bodies.h); tests hand their own
// to drive the window without network or netsh.
//
// Settings a body needs (the program's key, the OEM flag, the log-on start)
// are values taken on the UI thread when its worker starts.
struct MainWindowWorkers {
    void (*checkAll)(ICheckAllView& view, const CIcmpEcho& icmp, const std::string& domain,
                     const std::string& programKey);
    void (*linkCheck)(ILinkCheckView& view, const CIcmpEcho& icmp, const std::string& domain);
    // The settings were taken on the UI thread when the login started.
    void (*login)(ILoginView& view, const LoginSettings& settings);
    DnsChangeOutcome (*providerDns)(const std::string& programKey);
    DnsChangeOutcome (*publicDns)(const std::string& server);
    DnsChangeOutcome (*restoreDns)(const std::string& first, const std::string& second);
    // The NAT tunnel's stop (with its wait in ms) and the remote-assistance
    // launcher (with the vendor number); null while the program has none.
    void (*stopTunnel)(DWORD waitMs);
    void (*remoteAssistance)(const std::string& vendorId);
    // Name resolution of the provider's servers at start-up (ResolveDomainCached).
    int (*resolveName)(const char* name, AddressList& list, bool clear);
    // The resolution layers of a domain (ReadLayers) and the fix of the layer
    // a verdict names (FixStaleLayer).
    std::vector<LayerRow> (*readLayers)(const std::string& domain);
    LayerFixReport (*fixLayer)(const std::string& domain, const std::vector<LayerRow>& rows,
                               const LayersVerdict& verdict, const std::string& programKey);
    // The support report: its text for a domain ("" when none is logged in),
    // the window's last check and link check added (GatherSupportFacts and
    // SupportReportText), and where it was saved, "" when it was not
    // (SaveSupportReport).
    std::string (*supportReport)(const std::string& domain, const std::vector<std::string>& checkLines,
                                 const std::string& linkTranscript);
    std::string (*saveReport)(const std::string& text);
    // The first start's backup of the machine's DNS servers (BackupFirstDns):
    // every DNS change takes it first, so what it saves is never our own change.
    void (*backupFirstDns)(const std::string& programKey);
};

// The toolbox hook of the window (no toolbox window exists yet).
class CKRToolboxDlgCallback {
public:
    virtual void ReleaseToolbox() = 0;
    virtual void StartDnsChange(HWND hwnd, int mode) = 0;
};

class CKRMainDlg : public WindowImplBase, public CKRToolboxDlgCallback {
public:
    CKRMainDlg(const std::string& title, const MainWindowWorkers& workers);
    ~CKRMainDlg() override;

    LPCSTR GetWindowClassName() const override { return "CKRMainDlg"; }
    static constexpr const char* kSkinFile = "main.xml";
    std::string GetSkinFileName() override { return kSkinFile; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // A close from outside (a task manager, taskkill) ends the program as its
    // tray menu does: a destroyed window would leave it running unreachable.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnInitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnDefaultKey(WPARAM key) override;
    void OnCloseClick() override;
    void Notify(TNotifyUI& msg) override;

    void ReleaseToolbox() override;
    void StartDnsChange(HWND hwnd, int mode) override;

    // Commands: each click of the table, and what timers and tests start.
    void StartLogin();
    void Relogin();
    void ChangeDomain();
    void Repair();
    void RemoteAssistance();
    void ClearDnsCacheNow();
    void RecoverDns();
    void ExitProgram();
    const CIcmpEcho& Icmp();
    void StartCheckAll();
    void StartLinkCheck();
    void StartPublicDns();
    void OnCheckAllClick();
    void OnRecheckClick();
    void OnLinkCheckPage();
    void OnChangeDnsPage();
    void OnCleanDnsCachePage();
    void OnReturnClick();
    void OnUpgradeClick();
    void OnRenewClick();
    void OnKorvelDnsClick();
    void OnLayersClick();
    void OnLayersAgainClick();
    void OnLayersFixClick();
    void StartSupportReport();
    // The tray menu with its items checked from the current state; the caller frees it.
    HMENU LoadTrayMenu();
    // Arms the relogin timer (the login's view calls it on this thread).
    void SetReloginTimer();

    // Display operations: what the workers' views hand to this thread.
    void ShowCheckStage(int stage);
    void StartStageAnimation(int stageIndex);
    void AddListRow(const std::string& text, bool bHighlight);
    void ReportAnswer(AnswerSource source, const std::string& server, const std::string& address);
    void SetLoginKind(LoginKind kind);
    void ShowLoginResult(const AccountTerms& terms);
    void ShowLoginFailed(const std::string& text);
    void ShowSubnetConflict();
    void ShowLinkCheckState(LinkCheckMode mode, const std::string& transcript, LinkVerdict verdict);
    void ShowLayers(const std::vector<LayerRow>& rows);
    bool IsNatFlagSet();
    void SetNatFlag(int value);

    // What tests and the benchmark read or set.
    std::string GetSavedDomain() const { return m_strSavedDomain; }
    void SetSavedDomain(const std::string& domain) { m_strSavedDomain = domain; }
    std::string GetDomain() const { return m_strDomain; }
    const MainWindowState& State() const { return m_state; }
    // Sets every governed control from the record (after each message and task).
    void ApplyState();

private:
    typedef void (CKRMainDlg::*MessageHandler)(WPARAM, LPARAM, bool&);
    struct MessageRoute {
        UINT message;
        MessageHandler handler;
    };
    static const MessageRoute kMessageRoutes[];
    struct TrayRoute {
        UINT id;
        void (CKRMainDlg::*handler)();
    };
    static const TrayRoute kTrayRoutes[];

    // Initialisation steps.
    void StartStartupWork();
    void LoadWindowIcon();
    void ApplyVendorVariant();
    void OpenSavedDomain();
    // Messages.
    void OnTrayCallback(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnCommand(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnTimerMessage(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnDnsChangeDoneMessage(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnPaintMessage(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnStartupProbe(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnAskHostsFix(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnFinishStartupMessage(WPARAM wParam, LPARAM lParam, bool& bHandled);
    // What the first frame does not need, once: the tray icon with the
    // running-copy marker (a second start hands over only to a copy whose
    // icon exists), the common controls, then the animations on a timer.
    // Also run before a login result is shown, which may come first.
    void FinishStartup();
    void PreloadNextAnimation();
    void OnEditNotify(TNotifyUI& msg);
    void OnTaskbarCreated();
    void OnReloginTimer();
    void OnFlushDnsTimer();
    void OnDnsSetPoll();
    // Tray.
    void ToggleAutorun();
    void ToggleFlushDns();
    void StartPeriodicFlushIfOn();
    static bool IsPeriodicFlushOn();
    void AddIconToTray(const char* logLine);
    void BringToFront();
    void HideToTray();
    // Workers: Start (UI thread) and the one Finish of each (UI thread).
    bool IsLoginBusy() const;
    void LaunchLogin();
    void AbandonLogin();
    void StartDnsRepair(DnsChangeKind kind);
    void StartDnsSet(DnsChangeKind kind, std::function<DnsChangeOutcome()> change);
    // What every DNS change's body runs first: the first start's backup.
    std::function<void()> DnsBackupStep() const;
    void BeginDnsChange();
    void FinishLogin();
    void FinishCheckAll();
    void FinishLinkCheck();
    void FinishDnsChange(DnsChangeKind kind, DnsChangeOutcome outcome);
    void StartReadLayers();
    void StartLayerFix();
    void FinishLayers(const std::vector<LayerRow>& rows, const std::string& fixText);
    void FinishSupportReport(const std::string& text, const std::string& path);
    CWorkerThread* StartWorker(const UiTaskOwnerRef& owner, std::function<void()> body, std::function<void()> done);
    void Retire(CWorkerThread*& thread);
    void StopWorkers();
    bool WaitForDnsChanges(const char* why);
    void OnQueryEndSession(WPARAM wParam, LPARAM lParam, bool& bHandled);
    void OnEndSession(WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Display helpers.
    void ShowDomainLine();
    void ShowLoginLayout();
    void ShowMainLayout();
    void ApplyLayout(const WindowLayout& layout);
    void ResetCheckPage();
    void ClearCheckDetails();
    void SetLabel(const char* name, const std::string& text);
    void SetStill(const char* name, const char* image);
    void ShowStageResult(const char* label, bool passed);
    void AddLayerRow(const LayerRow& row, const std::vector<std::string>& reference);
    void SelectPage(const char* tabs, int page);
    int CurrentPage(const char* tabs);

    const MainWindowWorkers& m_workers;
    std::string m_strTitle;
    HICON m_hIcon = nullptr;
    CSystemTray m_cTray;
    std::string m_strSavedDomain;   // the domain of the last successful login (registry DefaultDomain)
    std::string m_strDomain;        // the domain the running or last login is for
    // Made at the first check: loading the ICMP and socket libraries is no part of the first frame.
    std::unique_ptr<CIcmpEcho> m_pIcmp;
    CWindowWnd* m_pToolboxWnd = nullptr;
    CDialogBuilder m_cListBuilder;
    CNatFlag* m_pNatFlag = nullptr;
    bool m_bNatFlagOurs = false;    // the NAT flag holds 1 because this program set it

    std::vector<std::string> m_vecCheckLines;   // the last check's stages and rows, for the report
    std::string m_strCheckDomain;               // the domain they are about
    std::string m_strLinkTranscript;            // the last link check's transcript, for the report
    std::string m_strLinkDomain;                // the domain it is about
    std::vector<LayerRow> m_vecLayers;          // the last reading of the layers
    CDialogBuilder m_cLayerRowBuilder;

    MainWindowState m_state;
    CUiTaskOwner m_cTaskOwner;                    // the window: its workers' reports
    std::unique_ptr<CUiTaskOwner> m_cLoginOwner;  // the running login, revoked when abandoned
    CWorkerThread* m_pLoginThread = nullptr;
    bool m_bLoginAbandoned = false;   // its thread may still be ending: the next login waits for it
    CWorkerThread* m_pCheckThread = nullptr;
    CWorkerThread* m_pDnsRepairThread = nullptr;
    CWorkerThread* m_pLinkCheckThread = nullptr;
    CWorkerThread* m_pDnsSetThread = nullptr;
    CWorkerThread* m_pLayersThread = nullptr;
    CWorkerThread* m_pReportThread = nullptr;
    CWorkerThread* m_pStartupThread = nullptr;   // the server list and the DNS backup
    std::vector<CWorkerThread*> m_vecRetiredThreads;
    bool m_bStartupFinished = false;
    size_t m_nNextPreload = 0;
};
