/*
 * Routes each main-window worker slot to the matching std::function in the global g_fakeWorkers,
 * so each window test decides what a worker does. Several bodies first record their arguments
 * (program key, login settings, report parts) for the test to inspect. An empty slot gives a
 * default: Switched for DNS changes, no rows, an empty fix report or saved path, one loopback
 * address for a lookup. kFakeWorkers gathers the bodies' addresses and FakeWorkerTable hands them
 * out.
 */
#include "fake_workers.h"

FakeWorkers g_fakeWorkers;

namespace {

// The echo argument is ignored; the key is stored before the test's body runs, so it is recorded
// even when checkAll is empty.
void CheckAll(ICheckAllView& view, const CIcmpEcho&, const std::string& domain, const std::string& programKey) {
    g_fakeWorkers.programKey = programKey;
    if (g_fakeWorkers.checkAll) g_fakeWorkers.checkAll(view, domain);
}
void LinkCheck(ILinkCheckView& view, const CIcmpEcho&, const std::string& domain) {
    if (g_fakeWorkers.linkCheck) g_fakeWorkers.linkCheck(view, domain);
}
void Login(ILoginView& view, const LoginSettings& settings) {
    g_fakeWorkers.loginSettings = settings;
    if (g_fakeWorkers.login) g_fakeWorkers.login(view);
}
DnsChangeOutcome ProviderDns(const std::string& programKey) {
    g_fakeWorkers.programKey = programKey;
    return g_fakeWorkers.providerDns ? g_fakeWorkers.providerDns() : DnsChangeOutcome::Switched;
}
DnsChangeOutcome PublicDns(const std::string& server) {
    return g_fakeWorkers.publicDns ? g_fakeWorkers.publicDns(server) : DnsChangeOutcome::Switched;
}
DnsChangeOutcome RestoreDns(const std::string& first, const std::string& second) {
    return g_fakeWorkers.restoreDns ? g_fakeWorkers.restoreDns(first, second) : DnsChangeOutcome::Switched;
}
// No name leaves the test: every provider server resolves to one loopback address.
int ResolveName(const char* name, AddressList& list, bool clear) {
    if (clear) list.clear();
    if (g_fakeWorkers.resolve) return g_fakeWorkers.resolve(name, list);
    list.push_back("127.0.0.1");
    return 1;
}
void StopTunnel(DWORD waitMs) {
    if (g_fakeWorkers.stopTunnel) g_fakeWorkers.stopTunnel(waitMs);
}

std::vector<LayerRow> ReadLayers(const std::string& domain) {
    return g_fakeWorkers.readLayers ? g_fakeWorkers.readLayers(domain) : std::vector<LayerRow>();
}
LayerFixReport FixLayer(const std::string&, const std::vector<LayerRow>& rows, const LayersVerdict& verdict,
                        const std::string& programKey) {
    g_fakeWorkers.programKey = programKey;
    return g_fakeWorkers.fixLayer ? g_fakeWorkers.fixLayer(rows, verdict) : LayerFixReport();
}
std::string SupportReport(const std::string& domain, const std::vector<std::string>& checkLines,
                          const std::string& transcript) {
    g_fakeWorkers.reportDomain = domain;
    g_fakeWorkers.reportCheckLines = checkLines;
    g_fakeWorkers.reportTranscript = transcript;
    // The transcript is recorded but left out of the text: domain "a.net" with lines "x" and "y"
    // gives "a.net\r\nx\r\ny\r\n".
    std::string text = domain + "\r\n";
    for (const std::string& line : checkLines) text += line + "\r\n";
    return text;
}
std::string SaveReport(const std::string& text) {
    return g_fakeWorkers.saveReport ? g_fakeWorkers.saveReport(text) : std::string();
}
void BackupFirstDns(const std::string& programKey) {
    if (g_fakeWorkers.backupFirstDns) g_fakeWorkers.backupFirstDns(programKey);
}

// Aggregate initialisation is positional, so this order has to follow MainWindowWorkers' members;
// the eighth slot stays null.
const MainWindowWorkers kFakeWorkers = {&CheckAll,   &LinkCheck,  &Login,     &ProviderDns,   &PublicDns,
                                        &RestoreDns, &StopTunnel, nullptr,    &ResolveName,   &ReadLayers,
                                        &FixLayer,   &SupportReport, &SaveReport, &BackupFirstDns};

}  // namespace

const MainWindowWorkers& FakeWorkerTable() {
    return kFakeWorkers;
}
