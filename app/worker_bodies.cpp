// What the main window's workers run in the program: the diagnostics, the
// login with its tunnel, and the remote-assistance launcher.
#include <string>

#include "worker_bodies.h"

#include "check_all.h"
#include "host_list.h"
#include "dns_switch.h"
#include "link_check.h"
#include "login_worker.h"
#include "main_window.h"
#include "tandrix_launcher.h"

namespace {

// The logins of the window share one session: the tunnel library and its restart flag.
CLoginSession& WindowLoginSession() {
    static CLoginSession session;
    return session;
}

void Login(ILoginView& view, const LoginSettings& settings) {
    LoginWorker(view, WindowLoginSession(), settings);
}

void StopTunnel(DWORD value) {
    WindowLoginSession().StopTunnel((LONG)value);
}

void RemoteAssistance(const std::string& vendorId) {
    StartTandrixLauncher(vendorId);
}

const MainWindowWorkers kProgramWorkers = {
    &CheckAllWorker, &LinkCheckWorker, &Login, &ProviderDnsWorker, &PublicDnsWorker, &RestoreDnsWorker,
    &StopTunnel, &RemoteAssistance, &ResolveDomainCached,
};

}  // namespace

const MainWindowWorkers& ProgramWorkers() {
    return kProgramWorkers;
}
