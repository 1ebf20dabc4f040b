#pragma once
// The main window's worker bodies in the window tests: each runs what the
// test put in its slot (on the worker's thread), or returns at once.
#include <functional>
#include <string>

#include "main_window.h"

struct FakeWorkers {
    std::function<void(ICheckAllView&, const std::string& domain)> checkAll;
    std::function<void(ILinkCheckView&, const std::string& domain)> linkCheck;
    std::function<void(ILoginView&)> login;
    LoginSettings loginSettings;   // what the last login was started with
    std::function<DnsChangeOutcome()> providerDns;
    std::function<DnsChangeOutcome(const std::string&)> publicDns;
    std::function<DnsChangeOutcome(const std::string&, const std::string&)> restoreDns;
    std::function<void(DWORD)> stopTunnel;
    std::function<std::vector<LayerRow>(const std::string& domain)> readLayers;
    std::function<LayerFixReport(const std::vector<LayerRow>&, const LayersVerdict&)> fixLayer;
    // The program key the last check, provider switch or layer fix was given.
    std::string programKey;
    // What the last report was made of; the report's text is its domain and
    // lines, one a line. Saved nowhere unless saveReport says where.
    std::string reportDomain;
    std::vector<std::string> reportCheckLines;
    std::string reportTranscript;
    std::function<std::string(const std::string& text)> saveReport;
    // The provider servers' lookups at start-up (on the start-up worker);
    // empty: every name gives 127.0.0.1.
    std::function<int(const char* name, AddressList& list)> resolve;
    // The first start's DNS backup (on the start-up worker and before each DNS change).
    std::function<void(const std::string& programKey)> backupFirstDns;
};

// Cleared by each window test's set-up.
extern FakeWorkers g_fakeWorkers;

// The table that hands each body to its slot of g_fakeWorkers.
const MainWindowWorkers& FakeWorkerTable();
