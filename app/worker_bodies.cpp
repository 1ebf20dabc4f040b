// What the main window's workers run in the program: the diagnostics, the
// login with its tunnel, and the remote-assistance launcher.
#include <string>

#include "worker_bodies.h"

#include "check_all.h"
#include "host_list.h"
#include "dns_switch.h"
#include "link_check.h"
#include "layers_read.h"
#include "login_worker.h"
#include "main_window.h"
#include "startup_work.h"
#include "support_report_save.h"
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

std::vector<LayerRow> Layers(const std::string& domain) {
    return ReadLayers(domain);
}

std::string SupportReport(const std::string& domain, const std::vector<std::string>& checkLines,
                          const std::string& linkTranscript) {
    SupportFacts facts = GatherSupportFacts(domain);
    facts.checkLines = checkLines;
    facts.linkTranscript = linkTranscript;
    return SupportReportText(facts);
}

const MainWindowWorkers kProgramWorkers = {
    &CheckAllWorker, &LinkCheckWorker, &Login, &ProviderDnsWorker, &PublicDnsWorker, &RestoreDnsWorker,
    &StopTunnel, &RemoteAssistance, &ResolveDomainCached, &Layers, &FixStaleLayer, &SupportReport,
    &SaveSupportReport, &BackupFirstDns,
};

}  // namespace

const MainWindowWorkers& ProgramWorkers() {
    return kProgramWorkers;
}
