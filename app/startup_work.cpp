#include "startup_work.h"

#include <mutex>

#include "account_state.h"
#include "diag_log.h"
#include "dns_config.h"
#include "host_list.h"
#include "main_window_state.h"
#include "registry_store.h"

// The backup comes first: the lookups may wait tens of seconds for a silent
// server, and nothing of ours may change the DNS before it is saved.
void RunStartupWork(const StartupWorkSettings& settings) {
    (settings.backup ? settings.backup : &BackupFirstDns)(settings.registryPath);
    FillProviderServersWith(settings.resolve ? settings.resolve : &ResolveDomainCached);
    MarkProviderServersDone();
    WriteLog("provider servers: %d\n", (int)ProviderServersCopy().size());
}

// One backup at a time: a DNS change takes the backup on its own worker
// before it changes anything, beside the start-up's.
void BackupFirstDns(const std::string& key) {
    static std::mutex backupLock;
    std::lock_guard<std::mutex> hold(backupLock);
    std::string notFirst;
    ReadRegistryString(key.c_str(), "NotFirstStart", notFirst);
    if (notFirst == "1") return;

    char first[kAddressTextSize] = {};
    char second[kAddressTextSize] = {};
    const std::string guid = GetActiveAdapterGuid(first, second);
    const bool active = !guid.empty();
    const bool automatic = active && IsActiveDnsAutomatic();
    const DnsBackup plan = PlanDnsBackup(active, automatic, first, second);
    if (!plan.write) {
        WriteLog("No active adapter with DNS servers, DNS backup postponed\n");
        return;
    }
    if (automatic)
        WriteLog("The DNS Server is DHCP\n");
    else
        WriteLog("Backup the DNS %s, %s\n", first, second);
    WriteRegistryString(key.c_str(), "FirstDNS", plan.first);
    if (plan.writeSecond) WriteRegistryString(key.c_str(), "SecondDNS", plan.second);
    WriteRegistryString(key.c_str(), "NotFirstStart", "1");
}
