#include "startup_work.h"

#include "account_state.h"
#include "diag_log.h"
#include "dns_config.h"
#include "host_list.h"
#include "main_window_state.h"
#include "registry_store.h"

void RunStartupWork(const StartupWorkSettings& settings) {
    FillProviderServersWith(settings.resolve ? settings.resolve : &ResolveDomainCached);
    MarkProviderServersDone();
    WriteLog("provider servers: %d\n", (int)ProviderServersCopy().size());
    BackupFirstDns(settings.registryPath);
}

void BackupFirstDns(const std::string& key) {
    std::string notFirst;
    ReadRegistryString(key.c_str(), "NotFirstStart", notFirst);
    if (notFirst == "1") return;

    char first[kAddressTextSize] = {};
    char second[kAddressTextSize] = {};
    const char* guid = GetActiveAdapterGuid(first, second);
    const bool active = guid && *guid;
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
