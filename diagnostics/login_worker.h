#pragma once
// The login: the domain check, the account query and, for a NAT account, the
// virtual adapter and the tunnel connection, which the worker keeps up until
// its window stops it. What each step leads to is decided in
// login_decision.h; this file carries it out on the worker's thread.
#include <winsock2.h>  // before windows.h
#include <windows.h>

#include <functional>
#include <string>

#include "dns_config.h"
#include "domain_rules.h"
#include "login_decision.h"
#include "login_tunnel.h"
#include "login_view.h"

struct LoginSettings {
    DomainCheckSettings check;
    bool startedByAutorun = false;  // early failures then arm the relogin timer
};

// What logins share for as long as their window lives: the tunnel library
// and the restart flag that the library may write at any time (reset for each
// NAT login). One login runs at a time.
class CLoginSession {
public:
    CLoginSession() = default;
    CLoginSession(const CLoginSession&) = delete;
    CLoginSession& operator=(const CLoginSession&) = delete;

    // The window's own tunnel stops, on its thread: 3000 when the domain
    // changes (before the worker is ended), 100 at exit.
    void StopTunnel(LONG value) { m_cTunnel.Stop(value); }

    // Seams for tests; empty means the real operation.
    std::function<std::string(ILoginView*)> provisionAdapter;  // ProvisionVirtualAdapter
    std::function<bool()> hasSubnetConflict;            // HasVirtualAdapterSubnetConflict
    std::function<void(DWORD)> pause;                   // FixedWait

private:
    friend class CLoginRun;
    CTunnelLibrary m_cTunnel;
    volatile LONG m_nRestartFlag = 0;
};

// Runs one login for the view's domain on the calling (worker) thread. Ends
// after the result for free and paid accounts and on every failure; for a NAT
// account it lives as long as the tunnel, until the view asks it to stop or
// the window ends the thread.
void LoginWorker(ILoginView& view, CLoginSession& session, const LoginSettings& settings);

// How long a login waits for the start-up worker's server list before it
// fills the list itself.
constexpr DWORD kProviderServersWaitMs = 15000;

// Fills the provider server list (SetProviderServers) with the addresses of the provider's DDNS
// servers, in the order of their names, each name resolved by resolve
// (ResolveDomainCached unless a caller hands its own); empty answers are left
// out. The list is replaced at once when all names are resolved.
using ResolveNameFn = int (*)(const char* name, AddressList& list, bool clear);
void FillProviderServersWith(ResolveNameFn resolve);
void FillProviderServers();

// The tunnel values of a NAT domain on this machine; reads the machine
// identity first where a field is still empty.
TunnelKeys MachineTunnelKeys(const std::string& natDomain);
