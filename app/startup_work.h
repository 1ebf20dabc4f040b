#pragma once
// What the window's initialisation starts on a worker rather than waiting for
// on the UI thread: the provider's server list (name lookups, which wait for
// the resolver's whole time-out when the network is not up) and the first
// start's DNS backup (the adapter list and the registry). Both run on one
// worker.
//
// Contract: the settings are values taken on the UI thread when the worker
// starts; the worker touches no control and reports nothing to the window.
// The server list is marked pending before the thread starts and done when
// the list is set, so a login that needs it waits for it (login_worker.h).
// The backup runs first.
#include <string>

#include "login_worker.h"

struct StartupWorkSettings {
    std::string registryPath;        // the program key, for the DNS backup
    ResolveNameFn resolve = nullptr; // name resolution of the provider's servers
    void (*backup)(const std::string& key) = nullptr;   // BackupFirstDns when null
};

// The worker's body: the backup, then the server list.
void RunStartupWork(const StartupWorkSettings& settings);

// The machine's DNS servers, saved once under key (NotFirstStart, FirstDNS,
// SecondDNS) for a later restore. Only an active adapter has servers worth
// keeping: without one (an offline start at log-on) nothing is written and
// the next start tries again. Every DNS change of the window calls it first
// (it is quick once done), so a start before the network was up still saves
// the servers the user had, not the ones we set. Safe from any thread.
void BackupFirstDns(const std::string& key);
