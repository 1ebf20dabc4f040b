// CKRMainDlg's workers, each in three parts: Start on the UI thread (state,
// the settings the body needs, then the thread: suspended, automatic deletion
// off, kept in its field), the body on the worker's thread (the diagnostics,
// reporting through a view that hands every call to the UI thread), and one
// Finish operation back on the UI thread with the body's result as a value,
// which runs only while the window exists.
#include "main_window.h"

#include "ansi_text.h"

#include <functional>
#include <memory>

#include "app_globals.h"
#include "diag_log.h"
#include "fixed_wait.h"
#include "framework/worker_thread.h"
#include "message_box.h"
#include "startup_steps.h"
#include "support_report_save.h"
#include "uilib.h"

namespace {

struct WorkerRun {
    std::function<void()> body;
    UiTaskOwnerRef owner;
    std::function<void()> done;
};

// The done step goes to the UI thread as a task; when the post fails (a full
// queue) it is handed over with a wait instead, so the window never stays
// "running" for a worker that has ended.
UINT RunWorker(LPVOID param) {
    std::unique_ptr<WorkerRun> run(static_cast<WorkerRun*>(param));
    run->body();
    if (!run->done || UiTaskPost(run->owner, run->done)) return 0;
    if (!run->owner.expired()) {
        WriteLog("worker done step not posted (%lu), handed over\n", GetLastError());
        UiTaskSend(run->owner, run->done);
    }
    return 0;
}

// Views: every call of a worker goes to the UI thread as a task of the
// window; once the window (or, for a login, the login itself) is gone the
// calls are dropped and ShouldStop answers true. The window's state is
// applied after each call.
class CViewBase {
protected:
    CViewBase(CKRMainDlg* window, UiTaskOwnerRef owner) : m_window(window), m_owner(std::move(owner)) {}
    void Post(std::function<void(CKRMainDlg*)> call) {
        CKRMainDlg* window = m_window;
        UiTaskPost(m_owner, [window, call]() {
            call(window);
            window->ApplyState();
        });
    }
    bool Send(std::function<void(CKRMainDlg*)> call) {
        CKRMainDlg* window = m_window;
        return UiTaskSend(m_owner, [window, &call]() {
            call(window);
            window->ApplyState();
        });
    }
    bool Gone() const { return m_owner.expired(); }

    CKRMainDlg* m_window;
    UiTaskOwnerRef m_owner;
};

class CCheckAllView : public ICheckAllView, CViewBase {
public:
    CCheckAllView(CKRMainDlg* window, UiTaskOwnerRef owner) : CViewBase(window, std::move(owner)) {}
    void StartStageAnimation(int index) override {
        Post([index](CKRMainDlg* w) { w->StartStageAnimation(index); });
    }
    void ShowCheckStage(int stage) override {
        Post([stage](CKRMainDlg* w) { w->ShowCheckStage(stage); });
    }
    void AddListRow(const std::string& text, bool highlight) override {
        Post([text, highlight](CKRMainDlg* w) { w->AddListRow(text, highlight); });
    }
    void ReportAnswer(AnswerSource source, const std::string& server, const std::string& address) override {
        Post([source, server, address](CKRMainDlg* w) { w->ReportAnswer(source, server, address); });
    }
    // The worker's end is the done step (FinishCheckAll); nothing more to tell.
    void CheckAllDone() override {}
    bool ShouldStop() override { return Gone(); }
};

class CLinkCheckView : public ILinkCheckView, CViewBase {
public:
    CLinkCheckView(CKRMainDlg* window, UiTaskOwnerRef owner) : CViewBase(window, std::move(owner)) {}
    void ShowLinkCheckState(LinkCheckMode mode, const std::string& text, LinkVerdict verdict) override {
        Post([mode, text, verdict](CKRMainDlg* w) { w->ShowLinkCheckState(mode, text, verdict); });
    }
    bool ShouldStop() override { return Gone(); }
};

class CLoginView : public ILoginView, CViewBase {
public:
    CLoginView(CKRMainDlg* window, UiTaskOwnerRef owner, std::string domain)
        : CViewBase(window, std::move(owner)), m_domain(std::move(domain)) {}
    std::string GetDomain() override { return m_domain; }
    void SetLoginKind(LoginKind kind) override {
        Post([kind](CKRMainDlg* w) { w->SetLoginKind(kind); });
    }
    void ShowLoginResult(const AccountTerms& terms) override {
        Post([terms](CKRMainDlg* w) { w->ShowLoginResult(terms); });
    }
    void ShowLoginFailed(const std::string& text) override {
        Post([text](CKRMainDlg* w) { w->ShowLoginFailed(text); });
    }
    void ShowSubnetConflict() override {
        Send([](CKRMainDlg* w) { w->ShowSubnetConflict(); });
    }
    bool ShowNotice(const std::string& text) override {
        bool confirmed = false;
        Send([&](CKRMainDlg* w) {
            confirmed = ShowMessageBox(text.c_str(), false, w->GetHWND(), false, "", "");
        });
        return confirmed;
    }
    void SetReloginTimer() override {
        Post([](CKRMainDlg* w) { w->SetReloginTimer(); });
    }
    bool IsNatFlagSet() override {
        bool set = false;
        Send([&set](CKRMainDlg* w) { set = w->IsNatFlagSet(); });
        return set;
    }
    void SetNatFlag(int value) override {
        Send([value](CKRMainDlg* w) { w->SetNatFlag(value); });
    }
    bool ShouldStop() override { return Gone(); }

private:
    std::string m_domain;
};

}  // namespace

// Starts body on a new worker thread; done then runs on this thread (followed
// by the state's application) while owner lives. Nullptr when no thread started.
CWorkerThread* CKRMainDlg::StartWorker(const UiTaskOwnerRef& owner, std::function<void()> body,
                                       std::function<void()> done) {
    auto finish = [this, done]() {
        done();
        ApplyState();
    };
    auto* run = new WorkerRun{std::move(body), owner, finish};
    CWorkerThread* thread = CWorkerThread::Start(&RunWorker, run);
    if (!thread) {
        WriteLog("worker thread not started (%lu)\n", GetLastError());
        delete run;
    }
    return thread;
}

// A finished worker's object is freed; one whose thread has not quite ended
// yet waits among the retired ones (its thread still reads the object).
void CKRMainDlg::Retire(CWorkerThread*& thread) {
    if (!thread) return;
    if (thread->HasEnded())
        delete thread;
    else
        m_vecRetiredThreads.push_back(thread);
    thread = nullptr;
}

// --- login ------------------------------------------------------------------

// An abandoned login still ending does not hold up the next one: that one
// waits for it on its own thread (WaitForEarlierLogin).
bool CKRMainDlg::IsLoginBusy() const {
    return m_state.loginRunning || (m_pLoginThread && !m_bLoginAbandoned && !m_pLoginThread->HasEnded());
}

namespace {

// The logins share one session record and the machine identity: a login
// starts only once the one before it (abandoned, told to stop) has ended.
// False when this login was itself abandoned meanwhile.
bool WaitForEarlierLogin(HANDLE earlier, ILoginView& view) {
    if (!earlier) return true;
    DWORD waited;
    while ((waited = WaitForSingleObject(earlier, 100)) == WAIT_TIMEOUT && !view.ShouldStop()) {
    }
    CloseHandle(earlier);
    return waited != WAIT_TIMEOUT;
}

HANDLE DuplicateIfRunning(const CWorkerThread* thread) {
    HANDLE copy = nullptr;
    if (thread && !thread->HasEnded())
        DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
    return copy;
}

}  // namespace

void CKRMainDlg::LaunchLogin() {
    HANDLE earlier = DuplicateIfRunning(m_pLoginThread);
    Retire(m_pLoginThread);
    m_bLoginAbandoned = false;
    m_cLoginOwner = std::make_unique<CUiTaskOwner>();
    auto view = std::make_shared<CLoginView>(this, m_cLoginOwner->Ref(), m_strDomain);
    LoginSettings settings;
    settings.check.registryPath = g_strRegistryPath;
    settings.check.oemVendor = g_bOemVendor;
    settings.startedByAutorun = g_bStartedByAutorun;
    auto login = m_workers.login;
    m_pLoginThread = StartWorker(
        m_cLoginOwner->Ref(),
        [view, login, settings, earlier]() {
            if (WaitForEarlierLogin(earlier, *view)) login(*view, settings);
        },
        [this]() { FinishLogin(); });
    if (m_pLoginThread) return;
    if (earlier) CloseHandle(earlier);
    ShowLoginFailed(UiText("登录失败"));
}

// A login that ended without a result (its view dropped the calls) lets the
// button go again.
void CKRMainDlg::FinishLogin() {
    m_state.loginRunning = false;
}

// The login is left to end on its own: what it still reports is dropped,
// and it learns to stop through its view. Its thread stays known, so that
// the next login waits for its end.
void CKRMainDlg::AbandonLogin() {
    if (m_cLoginOwner) m_cLoginOwner->Revoke();
    m_bLoginAbandoned = true;
    m_state.loginRunning = false;
}

void CKRMainDlg::SetReloginTimer() {
    ::SetTimer(m_hWnd, kTimerRelogin, FixedTimerMs(60000), nullptr);
}

// --- check and link check -----------------------------------------------------

const CIcmpEcho& CKRMainDlg::Icmp() {
    if (!m_pIcmp) m_pIcmp.reset(new CIcmpEcho());
    return *m_pIcmp;
}

void CKRMainDlg::StartCheckAll() {
    if (m_state.checkPhase == CheckPhase::Running || m_state.linkCheckRunning) return;
    Retire(m_pCheckThread);
    m_state.checkPhase = CheckPhase::Running;
    auto view = std::make_shared<CCheckAllView>(this, m_cTaskOwner.Ref());
    const std::string domain = m_strSavedDomain;
    m_strCheckDomain = domain;
    const std::string programKey = g_strRegistryPath;
    const CIcmpEcho* icmp = &Icmp();
    auto checkAll = m_workers.checkAll;
    m_pCheckThread = StartWorker(
        m_cTaskOwner.Ref(),
        [view, icmp, domain, programKey, checkAll]() { checkAll(*view, *icmp, domain, programKey); },
        [this]() { FinishCheckAll(); });
    if (!m_pCheckThread) FinishCheckAll();
}

void CKRMainDlg::FinishCheckAll() {
    m_state.checkPhase = CheckPhase::Idle;
}

void CKRMainDlg::StartLinkCheck() {
    if (m_state.linkCheckRunning || m_state.CheckBusy()) return;
    Retire(m_pLinkCheckThread);
    m_state.linkCheckRunning = true;
    auto view = std::make_shared<CLinkCheckView>(this, m_cTaskOwner.Ref());
    const std::string domain = m_strSavedDomain;
    m_strLinkDomain = domain;
    const CIcmpEcho* icmp = &Icmp();
    auto linkCheck = m_workers.linkCheck;
    m_pLinkCheckThread = StartWorker(
        m_cTaskOwner.Ref(), [view, icmp, domain, linkCheck]() { linkCheck(*view, *icmp, domain); },
        [this]() { FinishLinkCheck(); });
    if (!m_pLinkCheckThread) FinishLinkCheck();
}

void CKRMainDlg::FinishLinkCheck() {
    m_state.linkCheckRunning = false;
}

// --- DNS changes --------------------------------------------------------------

void CKRMainDlg::StartDnsChange(HWND, int mode) {
    if (!DnsChangeMayStart(m_state)) return;
    StartDnsRepair(mode == static_cast<int>(DnsChangeKind::ProviderSwitch) ? DnsChangeKind::ProviderSwitch
                                                                           : DnsChangeKind::Repair);
}

std::function<void()> CKRMainDlg::DnsBackupStep() const {
    auto backup = m_workers.backupFirstDns;
    const std::string programKey = g_strRegistryPath;
    return [backup, programKey]() {
        if (backup) backup(programKey);
    };
}

// The provider-DNS switch and the repair run the same worker.
void CKRMainDlg::StartDnsRepair(DnsChangeKind kind) {
    Retire(m_pDnsRepairThread);
    m_state.dnsRunning = true;
    auto outcome = std::make_shared<DnsChangeOutcome>(DnsChangeOutcome::Failed);
    const std::string programKey = g_strRegistryPath;
    auto providerDns = m_workers.providerDns;
    auto backup = DnsBackupStep();
    m_pDnsRepairThread = StartWorker(
        m_cTaskOwner.Ref(),
        [outcome, backup, programKey, providerDns]() {
            backup();
            *outcome = providerDns(programKey);
        },
        [this, kind, outcome]() { FinishDnsChange(kind, *outcome); });
    if (!m_pDnsRepairThread) FinishDnsChange(kind, DnsChangeOutcome::Failed);
}

// The public-DNS and restore workers; timer 101 ends once g_bDnsSetDone is set.
void CKRMainDlg::StartDnsSet(DnsChangeKind kind, std::function<DnsChangeOutcome()> change) {
    Retire(m_pDnsSetThread);
    g_bDnsSetDone = false;
    BeginDnsChange();
    ::SetTimer(m_hWnd, kTimerDnsSetPoll, 50, nullptr);
    auto outcome = std::make_shared<DnsChangeOutcome>(DnsChangeOutcome::Failed);
    auto backup = DnsBackupStep();
    m_pDnsSetThread = StartWorker(
        m_cTaskOwner.Ref(),
        [outcome, backup, change]() {
            backup();
            *outcome = change();
        },
        [this, kind, outcome]() { FinishDnsChange(kind, *outcome); });
    if (!m_pDnsSetThread) FinishDnsChange(kind, DnsChangeOutcome::Failed);
}

void CKRMainDlg::BeginDnsChange() {
    m_state.dnsRunning = true;
    m_state.dnsMessage = DnsMessage::Applying;
}

// Every DNS change ends here: the repair, the provider switch (also when
// WM_SETKORVELDNSDONE arrives) and the public and restore switches.
void CKRMainDlg::FinishDnsChange(DnsChangeKind kind, DnsChangeOutcome outcome) {
    const bool changed = outcome == DnsChangeOutcome::Switched;
    if (changed && (kind == DnsChangeKind::Repair || kind == DnsChangeKind::ProviderSwitch))
        WriteLog("WM_SETKORVELDNSDONE[%d]\n", static_cast<int>(kind));
    NoteDnsChangeDone(m_state, kind, changed);
    if (kind == DnsChangeKind::PublicSwitch || kind == DnsChangeKind::Restore) g_bDnsSetDone = true;
    if (kind != DnsChangeKind::Repair) return;
    SetStill("control_gif", changed ? "det_ok.png" : "det_failed.png");
    if (!changed) return;
    ApplyState();   // the page shows the outcome behind the notice
    ShowMessageBox(UiText("修复完成，请重新检测").c_str(), false, m_hWnd, false, "", "", MessageBoxKind::Notice);
}

// --- layers and the support report --------------------------------------------

// The logged-in domain: what the layers and the report are about.
void CKRMainDlg::StartReadLayers() {
    if (!LayersReadMayStart(m_state) || m_strSavedDomain.empty()) return;
    Retire(m_pLayersThread);
    m_state.layersPhase = LayersPhase::Reading;
    m_state.layersMessage.clear();
    auto rows = std::make_shared<std::vector<LayerRow>>();
    const std::string domain = m_strSavedDomain;
    auto readLayers = m_workers.readLayers;
    m_pLayersThread = StartWorker(
        m_cTaskOwner.Ref(), [rows, domain, readLayers]() { *rows = readLayers(domain); },
        [this, rows]() { FinishLayers(*rows, std::string()); });
    if (!m_pLayersThread) FinishLayers({}, std::string());
}

// The fix of the layer the last reading named, then a new reading, on one worker.
void CKRMainDlg::StartLayerFix() {
    if (!LayerFixMayStart(m_state)) return;
    Retire(m_pLayersThread);
    m_state.layersPhase = LayersPhase::Fixing;
    m_state.layersMessage.clear();
    struct Result {
        std::vector<LayerRow> rows;
        std::string text;
    };
    auto result = std::make_shared<Result>();
    const std::string domain = m_strSavedDomain;
    const std::vector<LayerRow> rows = m_vecLayers;
    const std::string programKey = g_strRegistryPath;
    auto fixLayer = m_workers.fixLayer;
    auto readLayers = m_workers.readLayers;
    auto backup = DnsBackupStep();
    m_pLayersThread = StartWorker(
        m_cTaskOwner.Ref(),
        [result, domain, rows, programKey, fixLayer, readLayers, backup]() {
            backup();
            result->text = fixLayer(domain, rows, DecideVerdict(rows), programKey).text;
            result->rows = readLayers(domain);
        },
        [this, result]() { FinishLayers(result->rows, result->text); });
    if (!m_pLayersThread) FinishLayers(m_vecLayers, UiText("修复未能开始"));
}

void CKRMainDlg::FinishLayers(const std::vector<LayerRow>& rows, const std::string& fixText) {
    m_vecLayers = rows;
    const LayersVerdict verdict = DecideVerdict(rows);
    m_state.layersPhase = LayersPhase::Read;
    m_state.staleLayer = verdict.layer;
    m_state.layersVerdict = VerdictText(m_strSavedDomain, rows, verdict);
    m_state.layersMessage = fixText;
    ShowLayers(rows);
}

// Gathered and saved on a worker; the clipboard belongs to this thread.
void CKRMainDlg::StartSupportReport() {
    if (!ReportMayStart(m_state)) return;
    Retire(m_pReportThread);
    m_state.reportRunning = true;
    struct Result {
        std::string text;
        std::string path;
    };
    auto result = std::make_shared<Result>();
    const std::string domain = m_state.mainLayout ? m_strSavedDomain : std::string();
    // Each section belongs to the domain the report names.
    const std::vector<std::string> checkLines =
        m_strCheckDomain == domain ? m_vecCheckLines : std::vector<std::string>();
    const std::string transcript = m_strLinkDomain == domain ? m_strLinkTranscript : std::string();
    auto supportReport = m_workers.supportReport;
    auto saveReport = m_workers.saveReport;
    m_pReportThread = StartWorker(
        m_cTaskOwner.Ref(),
        [result, domain, checkLines, transcript, supportReport, saveReport]() {
            result->text = supportReport(domain, checkLines, transcript);
            result->path = saveReport(result->text);
        },
        [this, result]() { FinishSupportReport(result->text, result->path); });
    if (!m_pReportThread) FinishSupportReport(std::string(), std::string());
}

void CKRMainDlg::FinishSupportReport(const std::string& text, const std::string& path) {
    m_state.reportRunning = false;
    const bool copied = !text.empty() && CopyTextToClipboard(m_hWnd, text);
    WriteLog("support report saved to \"%s\", %s the clipboard\n", path.c_str(), copied ? "on" : "not on");
    ApplyState();
    ShowMessageBox(SupportReportNotice(path, copied).c_str(), false, m_hWnd, false, "", "",
                   MessageBoxKind::Notice);
}

// --- the end ----------------------------------------------------------------

// A DNS change cut between its netsh commands would leave the connection with
// one server: whatever ends the program lets it end its command sequence
// first (bounded). True when none runs any more.
bool CKRMainDlg::WaitForDnsChanges(const char* why) {
    CWorkerThread* layerFix = m_state.layersPhase == LayersPhase::Fixing ? m_pLayersThread : nullptr;
    bool ended = true;
    for (CWorkerThread* dns : {m_pDnsRepairThread, m_pDnsSetThread, layerFix})
        if (dns && !dns->Wait(kExitDnsChangeWaitMs)) {
            WriteLog("DNS change still running at %s\n", why);
            ended = false;
        }
    return ended;
}

// The session ends (log-off, shut-down): the process is ended once
// WM_ENDSESSION returns, so a DNS change under way finishes here, with the
// session's end held and the reason shown while it runs.
void CKRMainDlg::OnQueryEndSession(WPARAM, LPARAM, bool&) {
    if (!m_state.DnsChanging()) return;
    WriteLog("session ending during a DNS change\n");
    // The one text the system shows in its own (Unicode) screen.
    ShutdownBlockReasonCreate(m_hWnd, L"正在修改DNS设置，完成后即可注销或关机");
}

void CKRMainDlg::OnEndSession(WPARAM ending, LPARAM, bool&) {
    if (ending && m_state.DnsChanging() && WaitForDnsChanges("session end"))
        WriteLog("DNS change finished before the session ended\n");
    ShutdownBlockReasonDestroy(m_hWnd);
}

// Every worker ends with the window: what is still on its way to the UI
// thread is dropped, each worker is told to stop and gets a moment to do so;
// one still in a long pause is then ended by force.
void CKRMainDlg::StopWorkers() {
    m_cTaskOwner.Revoke();
    if (m_cLoginOwner) m_cLoginOwner->Revoke();
    WaitForDnsChanges("exit");
    for (CWorkerThread** thread : {&m_pLoginThread, &m_pCheckThread, &m_pDnsRepairThread, &m_pLinkCheckThread,
                                   &m_pDnsSetThread, &m_pLayersThread, &m_pReportThread, &m_pStartupThread})
        if (*thread) m_vecRetiredThreads.push_back(*thread), *thread = nullptr;
    const DWORD deadline = GetTickCount() + 200;
    for (CWorkerThread* thread : m_vecRetiredThreads) {
        const DWORD now = GetTickCount();
        if (!thread->Wait(now < deadline ? deadline - now : 0)) TerminateThread(thread->m_hThread, 0);
        delete thread;
    }
    m_vecRetiredThreads.clear();
}
