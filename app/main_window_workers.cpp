// CKRMainDlg's workers, each in three parts: Start on the UI thread (state,
// then the thread: suspended, automatic deletion off, kept in its field), the
// body on the worker's thread (the diagnostics, reporting through a view that
// hands every call to the UI thread), and Done back on the UI thread, which
// runs only while the window exists.
#include "main_window.h"

#include "ansi_text.h"

#include <functional>
#include <memory>

#include "diag_log.h"
#include "fixed_wait.h"
#include "framework/worker_thread.h"
#include "message_box.h"
#include "uilib.h"

namespace {

// How long the exit waits for a started DNS change: its netsh commands and
// fixed waits take tens of seconds.
constexpr DWORD kDnsChangeExitWaitMs = 60000;

struct WorkerRun {
    std::function<void()> body;
    UiTaskOwnerRef owner;
    std::function<void()> done;
};

UINT RunWorker(LPVOID param) {
    std::unique_ptr<WorkerRun> run(static_cast<WorkerRun*>(param));
    run->body();
    if (run->done) UiTaskPost(run->owner, std::move(run->done));
    return 0;
}

CWorkerThread* StartWorker(const UiTaskOwnerRef& owner, std::function<void()> body, std::function<void()> done) {
    auto* run = new WorkerRun{std::move(body), owner, std::move(done)};
    CWorkerThread* thread = CWorkerThread::Start(&RunWorker, run);
    if (!thread) {
        WriteLog("worker thread not started (%lu)\n", GetLastError());
        delete run;
    }
    return thread;
}

// Views: every call of a worker goes to the UI thread as a task of the
// window; once the window (or, for a login, the login itself) is gone the
// calls are dropped and ShouldStop answers true.
class CViewBase {
protected:
    CViewBase(CKRMainDlg* window, UiTaskOwnerRef owner) : m_window(window), m_owner(std::move(owner)) {}
    void Post(std::function<void(CKRMainDlg*)> call) {
        CKRMainDlg* window = m_window;
        UiTaskPost(m_owner, [window, call]() { call(window); });
    }
    bool Send(std::function<void(CKRMainDlg*)> call) {
        CKRMainDlg* window = m_window;
        return UiTaskSend(m_owner, [window, &call]() { call(window); });
    }
    bool Gone() const { return m_owner.expired(); }

    CKRMainDlg* m_window;
    UiTaskOwnerRef m_owner;
};

class CCheckAllView : public ICheckAllView, CViewBase {
public:
    CCheckAllView(CKRMainDlg* window, UiTaskOwnerRef owner, HWND hwnd)
        : CViewBase(window, std::move(owner)), m_hwnd(hwnd) {}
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
    void CheckAllDone() override {
        if (!Gone()) ::PostMessageA(m_hwnd, WM_CHECKALL_DONE, 0, 0);
    }
    bool ShouldStop() override { return Gone(); }

private:
    HWND m_hwnd;
};

class CLinkCheckView : public ILinkCheckView, CViewBase {
public:
    CLinkCheckView(CKRMainDlg* window, UiTaskOwnerRef owner) : CViewBase(window, std::move(owner)) {}
    void ShowLinkCheckState(int mode, const std::string& text) override {
        Post([mode, text](CKRMainDlg* w) { w->ShowLinkCheckState(mode, text); });
    }
    bool ShouldStop() override { return Gone(); }
};

class CLoginView : public ILoginView, CViewBase {
public:
    CLoginView(CKRMainDlg* window, UiTaskOwnerRef owner, std::string domain)
        : CViewBase(window, std::move(owner)), m_domain(std::move(domain)) {}
    std::string GetDomain() override { return m_domain; }
    void SetLoginKind(int rank) override {
        Post([rank](CKRMainDlg* w) { w->m_nLoginKind = rank; });
    }
    void ShowLoginResult() override {
        Post([](CKRMainDlg* w) { w->ShowLoginResult(); });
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

bool CKRMainDlg::IsLoginBusy() const {
    return m_state.loginRunning || (m_pLoginThread && !m_pLoginThread->HasEnded());
}

void CKRMainDlg::LaunchLogin() {
    Retire(m_pLoginThread);
    m_cLoginOwner = std::make_unique<CUiTaskOwner>();
    auto view = std::make_shared<CLoginView>(this, m_cLoginOwner->Ref(), m_strDomain);
    m_pLoginThread = StartWorker(
        m_cLoginOwner->Ref(), [view]() { g_mainWindowWorkers.login(*view); },
        [this]() {
            if (!m_state.loginRunning) return;
            m_state.loginRunning = false;
            ApplyControlStates();
        });
    if (!m_pLoginThread) ShowLoginFailed(UiText("登录失败"));
}

// The login is left to end on its own: what it still reports is dropped,
// and it learns to stop through its view.
void CKRMainDlg::AbandonLogin() {
    if (m_cLoginOwner) m_cLoginOwner->Revoke();
    Retire(m_pLoginThread);
    m_state.loginRunning = false;
    ApplyControlStates();
}

void CKRMainDlg::SetReloginTimer() {
    ::SetTimer(m_hWnd, kTimerRelogin, FixedTimerMs(60000), nullptr);
}

void CKRMainDlg::StartCheckAll() {
    if (m_bCheckWorker || m_state.linkCheckRunning) return;
    Retire(m_pCheckThread);
    m_state.checkRunning = true;
    m_bCheckWorker = true;
    ApplyControlStates();
    auto view = std::make_shared<CCheckAllView>(this, m_cTaskOwner.Ref(), m_hWnd);
    const std::string domain = m_strSavedDomain;
    const CIcmpEcho* icmp = &m_cIcmp;
    m_pCheckThread = StartWorker(
        m_cTaskOwner.Ref(), [view, icmp, domain]() { g_mainWindowWorkers.checkAll(*view, *icmp, domain); },
        [this]() {
            m_bCheckWorker = false;
            m_state.checkRunning = false;
            ApplyControlStates();
        });
    if (!m_pCheckThread) {
        m_bCheckWorker = false;
        m_state.checkRunning = false;
        ApplyControlStates();
    }
}

void CKRMainDlg::StartLinkCheck() {
    if (m_state.linkCheckRunning || m_state.checkRunning) return;
    Retire(m_pLinkCheckThread);
    m_state.linkCheckRunning = true;
    ApplyControlStates();
    auto view = std::make_shared<CLinkCheckView>(this, m_cTaskOwner.Ref());
    const std::string domain = m_strSavedDomain;
    const CIcmpEcho* icmp = &m_cIcmp;
    m_pLinkCheckThread = StartWorker(
        m_cTaskOwner.Ref(), [view, icmp, domain]() { g_mainWindowWorkers.linkCheck(*view, *icmp, domain); },
        [this]() {
            m_state.linkCheckRunning = false;
            ApplyControlStates();
        });
    if (!m_pLinkCheckThread) {
        m_state.linkCheckRunning = false;
        ApplyControlStates();
    }
}

void CKRMainDlg::StartDnsChange(HWND hwnd, int mode) {
    StartDnsRepair(hwnd, mode);
}

// The provider-DNS switch (mode 1) and the repair (mode 0): the outcome comes
// back as WM_SETKORVELDNSDONE, 1 only when the change took.
void CKRMainDlg::StartDnsRepair(HWND hwnd, int mode) {
    Retire(m_pDnsRepairThread);
    m_state.dnsRunning = true;
    ApplyControlStates();
    auto outcome = std::make_shared<DnsChangeOutcome>(DnsChangeOutcome::Failed);
    m_pDnsRepairThread = StartWorker(
        m_cTaskOwner.Ref(), [outcome]() { *outcome = g_mainWindowWorkers.providerDns(); },
        [hwnd, mode, outcome]() {
            if (*outcome == DnsChangeOutcome::Switched) WriteLog("WM_SETKORVELDNSDONE[%d]\n", mode);
            ::PostMessageA(hwnd, WM_SETKORVELDNSDONE, *outcome == DnsChangeOutcome::Switched ? 1 : 0, mode);
        });
    if (!m_pDnsRepairThread) ::PostMessageA(hwnd, WM_SETKORVELDNSDONE, 0, mode);
}

// The public-DNS and restore workers end by setting the done flag (and the
// failed flag when the change did not take), which timer 101 shows.
void CKRMainDlg::LaunchDnsSet(std::function<DnsChangeOutcome()> change) {
    Retire(m_pDnsSetThread);
    auto outcome = std::make_shared<DnsChangeOutcome>(DnsChangeOutcome::Failed);
    m_pDnsSetThread = StartWorker(
        m_cTaskOwner.Ref(), [outcome, change]() { *outcome = change(); },
        [outcome]() {
            g_bDnsSetFailed = *outcome != DnsChangeOutcome::Switched;
            g_bDnsSetDone = true;
        });
    if (!m_pDnsSetThread) {
        g_bDnsSetFailed = true;
        g_bDnsSetDone = true;
    }
}

void CKRMainDlg::LaunchPublicDns(const std::string& server) {
    LaunchDnsSet([server]() { return g_mainWindowWorkers.publicDns(server); });
}

void CKRMainDlg::LaunchRestoreDns(const std::string& first, const std::string& second) {
    LaunchDnsSet([first, second]() { return g_mainWindowWorkers.restoreDns(first, second); });
}

// Every worker ends with the window: what is still on its way to the UI
// thread is dropped, each worker is told to stop and gets a moment to do so;
// one still in a long pause is then ended by force.
void CKRMainDlg::StopWorkers() {
    m_cTaskOwner.Revoke();
    if (m_cLoginOwner) m_cLoginOwner->Revoke();
    // A DNS change cut between its netsh commands would leave the connection
    // with one server: it may end its command sequence first (bounded).
    for (CWorkerThread* dns : {m_pDnsRepairThread, m_pDnsSetThread})
        if (dns && !dns->Wait(kDnsChangeExitWaitMs)) WriteLog("DNS change still running at exit\n");
    for (CWorkerThread** thread : {&m_pLoginThread, &m_pCheckThread, &m_pDnsRepairThread, &m_pLinkCheckThread,
                                   &m_pDnsSetThread})
        if (*thread) m_vecRetiredThreads.push_back(*thread), *thread = nullptr;
    const DWORD deadline = GetTickCount() + 200;
    for (CWorkerThread* thread : m_vecRetiredThreads) {
        const DWORD now = GetTickCount();
        if (!thread->Wait(now < deadline ? deadline - now : 0)) TerminateThread(thread->m_hThread, 0);
        delete thread;
    }
    m_vecRetiredThreads.clear();
}
