/*
 * Carries out the login on a worker thread. CLoginRun walks the steps in order: domain check,
 * account query, NAT flag, NAT login start, then the tunnel loop. After each step it fills a
 * LoginFacts, lets DecideLoginStep choose, and follows the answer's next step, while Carry
 * performs each decision's display and release flags. The session holds the tunnel library and the
 * restart flag that the library may set from its own thread. When the session's pause, adapter and
 * subnet hooks are set, they replace the real waits and machine calls.
 */
#include "login_worker.h"

#include "account_query.h"
#include "account_state.h"
#include "ansi_text.h"
#include "diag_log.h"
#include "dns_config.h"
#include "fixed_wait.h"
#include "host_list.h"
#include "machine_identity.h"
#include "provider_endpoints.h"
#include "virtual_adapter.h"

class CLoginRun {
public:
    CLoginRun(ILoginView& view, CLoginSession& session, const LoginSettings& settings)
        : m_view(view), m_session(session), m_settings(settings) {}
    void Run();

private:
    // Each step starts from fresh facts holding only the step and the autorun setting, so no
    // finding carries over into a later step.
    LoginFacts Facts(LoginStep step) const {
        LoginFacts facts;
        facts.step = step;
        facts.startedByAutorun = m_settings.startedByAutorun;
        return facts;
    }
    // Decides the step and carries out what the window is shown and what is released.
    LoginDecision Carry(const LoginFacts& facts, const std::string& checkMessage = std::string());
    void Show(LoginShow show, const std::string& checkMessage);
    void StartNatLogin(const std::string& natDomain);
    void RunTunnelLoop(const TunnelKeys& keys);
    LoginDecision PollTunnel();
    void WaitForRestartIdle();
    void Pause(DWORD ms) {
        if (m_session.pause) m_session.pause(ms);
        else FixedWait(ms);
    }
    bool Stopping() { return m_view.ShouldStop(); }

    ILoginView& m_view;
    CLoginSession& m_session;
    const LoginSettings& m_settings;
    int m_nRank = -1;
    AccountTerms m_terms;   // taken on this thread right after the query that wrote them
    std::string m_strAdapterDesc;   // the virtual adapter's description, once provisioned
};

void CLoginRun::Show(LoginShow show, const std::string& checkMessage) {
    switch (show) {
    case LoginShow::Nothing: break;
    case LoginShow::CheckMessage: m_view.ShowLoginFailed(checkMessage); break;
    case LoginShow::QueryFailed: m_view.ShowLoginFailed(UiText(u8"查询失败")); break;
    case LoginShow::Result: m_view.ShowLoginResult(m_terms); break;
    case LoginShow::NatHeldNotice:
        m_view.ShowNotice(UiText(u8"动态域名客户端与Nimbex不能在同一台电脑上同时登录NAT版帐号，请退出任一程序并重新登录"));
        // The notice waits for the user, and then the failure is reported with an empty text.
        m_view.ShowLoginFailed("");
        break;
    case LoginShow::TunnelFailed: m_view.ShowLoginFailed(UiText(u8"登录失败")); break;
    case LoginShow::SubnetConflict: m_view.ShowSubnetConflict(); break;
    }
}

LoginDecision CLoginRun::Carry(const LoginFacts& facts, const std::string& checkMessage) {
    // The default decision's next is End, so every caller returns at once.
    if (Stopping()) return LoginDecision();  // the window is going away: nothing more to show
    LoginDecision decision = DecideLoginStep(facts);
    // The rank here is 0, 1 or 2, because storeRank is never set for -1. These match LoginKind's
    // values.
    if (decision.storeRank) m_view.SetLoginKind(static_cast<LoginKind>(m_nRank));
    Show(decision.show, checkMessage);
    if (decision.stopTunnel) m_session.m_cTunnel.Stop(0);
    if (decision.clearNatFlag) m_view.SetNatFlag(0);
    if (decision.armRelogin) {
        WriteLog("enter SetReloginTimer\n");
        m_view.SetReloginTimer();
    }
    return decision;
}

void CLoginRun::Run() {
    // The list comes from the start-up worker; after a start before the
    // network was up (or one whose lookups are still waiting) it is filled here.
    if (!WaitForProviderServers(kProviderServersWaitMs)) WriteLog("provider servers not ready, login fills them\n");
    if (ProviderServersCopy().empty()) FillProviderServers();
    const std::string domain = m_view.GetDomain();

    LoginFacts facts = Facts(LoginStep::DomainChecked);
    std::string message;
    facts.checkPassed = CheckDomainResolution(domain, &m_view, message, m_settings.check);
    if (Carry(facts, message).next == LoginNext::End) return;

    std::string natDomain;
    facts = Facts(LoginStep::AccountQueried);
    facts.rank = m_nRank = QueryUserRank(domain, natDomain);
    // The query leaves the account's terms in globals. They are copied right away so that Show
    // reads this query's values.
    m_terms = {g_nUserRank, g_szServiceStart, g_szServiceEnd};
    if (facts.rank == -1) WriteLog("QueryUserRank failed\n");
    if (Carry(facts).next == LoginNext::End) return;

    facts = Facts(LoginStep::NatFlagRead);
    facts.natFlagHeld = m_view.IsNatFlagSet();
    if (Carry(facts).next == LoginNext::End) return;
    StartNatLogin(natDomain);
}

void CLoginRun::StartNatLogin(const std::string& natDomain) {
    // The flag is set before the adapter is provisioned. A failed library load, a give-up while
    // polling or a subnet conflict clears it through Carry.
    m_view.SetNatFlag(1);
    if (Stopping()) return;
    m_strAdapterDesc = m_session.provisionAdapter ? m_session.provisionAdapter(&m_view)
                                                  : ProvisionVirtualAdapter(&m_view);
    if (Stopping()) return;  // abandoned during the adapter notice or its programs
    const TunnelKeys keys = MachineTunnelKeys(natDomain);
    // The flag is cleared before the first start so that WaitForRestartIdle does not wait on a
    // request left over from an earlier run.
    m_session.m_nRestartFlag = 0;

    LoginFacts facts = Facts(LoginStep::TunnelLoaded);
    facts.tunnelLoaded = m_session.m_cTunnel.Load();
    if (Carry(facts).next == LoginNext::End) return;
    RunTunnelLoop(keys);
}

// The library asked for a restart: wait until it is idle, then stop it.
void CLoginRun::WaitForRestartIdle() {
    // Returns at once when no restart was asked for. Otherwise it checks every 5 s, and only an
    // idle library (state 6) is stopped with 3000, the restart code, after which the flag is
    // cleared so the next start goes ahead.
    while (m_session.m_nRestartFlag != 0 && !Stopping()) {
        if (m_session.m_cTunnel.State() == kTunnelIdle) {
            m_session.m_cTunnel.Stop(3000);
            m_session.m_nRestartFlag = 0;
            return;
        }
        Pause(kRestartPollMs);
    }
}

LoginDecision CLoginRun::PollTunnel() {
    LoginFacts facts = Facts(LoginStep::TunnelPolled);
    // pollsLeft counts down from 75: the first poll reports 74 and the 75th reports 0, at which
    // point a login still in progress is given up. With 800 ms pauses that comes to about 60 s.
    for (int pollsLeft = kTunnelPollLimit; !Stopping();) {
        facts.tunnelState = m_session.m_cTunnel.State();
        facts.pollsLeft = --pollsLeft;
        LoginDecision decision = Carry(facts);
        if (decision.next != LoginNext::PollTunnel) return decision;
        Pause(kTunnelPollMs);
    }
    // Reached only when stopping; its next is End.
    return LoginDecision();
}

void CLoginRun::RunTunnelLoop(const TunnelKeys& keys) {
    int quickPasses = 0;
    while (!Stopping()) {
        WaitForRestartIdle();
        if (DWORD pause = TunnelPauseMs(quickPasses)) {
            WriteLog("TunnelStart came back at once %d times, waiting %lu ms\n", quickPasses,
                     (unsigned long)pause);
            Pause(pause);
        }
        if (Stopping()) return;
        DWORD begin = GetTickCount();
        LoginFacts facts = Facts(LoginStep::TunnelStarted);
        facts.startResult = m_session.m_cTunnel.Start(keys, &m_session.m_nRestartFlag);
        // DWORD subtraction stays correct across a tick-count wrap. A start that comes back in
        // under 1 s adds one to the count, and a longer one resets it. After three quick passes,
        // the next start waits 2000 ms.
        quickPasses = GetTickCount() - begin < kQuickPassMs ? quickPasses + 1 : 0;
        if (Stopping()) return;  // stopped from the window while inside the library

        LoginDecision decision = Carry(facts);
        if (decision.next == LoginNext::PollTunnel) decision = PollTunnel();
        // Anything but TestSubnet ends the loop. A subnet test without conflict yields
        // StartTunnel, and the loop begins its next pass.
        if (decision.next != LoginNext::TestSubnet) return;
        facts = Facts(LoginStep::SubnetTested);
        facts.subnetConflict = m_session.hasSubnetConflict ? m_session.hasSubnetConflict()
                                                           : HasVirtualAdapterSubnetConflict(m_strAdapterDesc);
        if (Carry(facts).next == LoginNext::End) return;
    }
}

void LoginWorker(ILoginView& view, CLoginSession& session, const LoginSettings& settings) {
    CLoginRun(view, session, settings).Run();
}

void FillProviderServersWith(ResolveNameFn resolve) {
    std::vector<std::string> servers;
    // Empty addresses are dropped, and the list is replaced even when every lookup found nothing.
    for (const char* name : ProviderDdnsServerNames) {
        AddressList list;
        resolve(name, list, true);
        for (const std::string& address : list)
            if (!address.empty()) servers.push_back(address);
    }
    SetProviderServers(servers);
}

void FillProviderServers() {
    FillProviderServersWith(&ResolveDomainCached);
}

TunnelKeys MachineTunnelKeys(const std::string& natDomain) {
    // Each part of the identity is read only while its field is still empty, so later calls reuse
    // what was read before.
    if (!g_machineIdentity.szDiskSerial[0]) ReadDiskIdentity();
    std::string serial = g_machineIdentity.szDiskSerial;
    if (!g_machineIdentity.szDiskModel[0]) ReadDiskIdentity();
    std::string model = g_machineIdentity.szDiskModel;
    if (!g_machineIdentity.szAdapterAddresses[0]) ReadAdapterAddresses();
    return BuildTunnelKeys(natDomain, serial, model, g_machineIdentity.szAdapterAddresses);
}
