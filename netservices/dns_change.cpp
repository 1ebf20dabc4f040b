#include "dns_change.h"

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "diag_log.h"
#include "dns_config.h"
#include "fixed_wait.h"
#include "library_loader.h"

namespace {

constexpr DWORD kNetshWaitMs = 10000;
constexpr DWORD kFlushWaitMs = 1000;

bool HasText(const char* text) { return text && text[0]; }

// Starts a command hidden, does not wait for it, then waits the fixed time.
void RunCommand(const std::string& command, DWORD waitMs) {
    WinExec(command.c_str(), SW_HIDE);
    FixedWait(waitMs);
}

// Runs the netsh commands one after another, then the cache flush; runs none
// of them when one was refused (""): a part of a change, flushed as if it were
// whole, would leave the connection half set.
bool RunNetshCommands(std::initializer_list<std::string> commands) {
    for (const std::string& command : commands)
        if (command.empty()) {
            WriteLog("DNS commands refused (connection name or server text unusable), nothing changed\n");
            return false;
        }
    for (const std::string& command : commands) RunCommand(command, kNetshWaitMs);
    RunCommand(kFlushDnsCommand, kFlushWaitMs);
    return true;
}

// The active adapter's connection name, or the reason there is none (Changed
// stands for "named"). first and second receive its servers when given.
DnsChangeResult ActiveConnectionName(char* first, char* second, std::string& name) {
    const std::string guid = GetActiveAdapterGuid(first, second);
    if (guid.empty()) return DnsChangeResult::NoAdapter;
    name = GetConnectionName(guid);
    if (!name.empty()) return DnsChangeResult::Changed;
    WriteLog("no connection name for adapter %s, DNS not changed\n", guid.c_str());
    return DnsChangeResult::NoConnectionName;
}

DnsChangeResult Ran(bool ran) { return ran ? DnsChangeResult::Changed : DnsChangeResult::Refused; }

}  // namespace

bool SetStaticDns(const char* first, const char* name, const char* second) {
    // An add command without a server is a malformed netsh call: one server is all there is.
    if (!HasText(second)) return RunNetshCommands({StaticDnsCommand(name, first)});
    return RunNetshCommands({StaticDnsCommand(name, first), SecondDnsCommand(name, second)});
}

bool SetDnsToDhcp(const char* name) { return RunNetshCommands({DhcpDnsCommand(name)}); }

bool PlanDnsSwitch(const char* currentFirst, const char* newFirst, std::string& second) {
    std::string current = currentFirst ? currentFirst : "";
    if (current == (newFirst ? newFirst : "")) return false;
    second = current.empty() ? kFallbackSecondDns : current;
    return true;
}

DnsChangeResult SwitchDnsServers(const char* newFirst) {
    char current[kAddressTextSize] = {};
    std::string name;
    DnsChangeResult named = ActiveConnectionName(current, nullptr, name);
    if (named == DnsChangeResult::NoAdapter) return named;
    std::string second;
    if (!PlanDnsSwitch(current, newFirst, second)) return DnsChangeResult::Unchanged;
    if (named != DnsChangeResult::Changed) return named;
    WriteLog("change local dns:%s %s %s\n", name.c_str(), newFirst ? newFirst : "", second.c_str());
    return Ran(SetStaticDns(newFirst, name.c_str(), second.c_str()));
}

int SwitchDns(const char* newFirst) {
    SwitchDnsServers(newFirst);
    return 0;
}

DnsChangeResult RestoreDnsServers(const char* first, const char* second) {
    if (!HasText(first)) {
        WriteLog("First DNS is empty");
        return DnsChangeResult::Refused;
    }
    std::string name;
    if (strcmp(first, kDhcpWord) == 0) {
        if (IsActiveDnsAutomatic()) return DnsChangeResult::Unchanged;
        DnsChangeResult named = ActiveConnectionName(nullptr, nullptr, name);
        if (named != DnsChangeResult::Changed) return named;
        return Ran(SetDnsToDhcp(name.c_str()));
    }
    char currentFirst[kAddressTextSize] = {};
    char currentSecond[kAddressTextSize] = {};
    DnsChangeResult named = ActiveConnectionName(currentFirst, currentSecond, name);
    if (named != DnsChangeResult::Changed) return named;
    if (strcmp(currentFirst, first) == 0 && strcmp(currentSecond, second ? second : "") == 0) {
        WriteLog("The DNS backup is the same with the DNS now\n");
        return DnsChangeResult::Unchanged;
    }
    return Ran(SetStaticDns(first, name.c_str(), second));
}

void RestoreDns(const char* first, const char* second) { RestoreDnsServers(first, second); }

bool FlushResolverCacheThrough(const char* library) {
    using FlushFunction = BOOL(WINAPI*)();
    CLibrary module = CLibrary::FromSystemDir(library);
    auto flush = module.Find<FlushFunction>("DnsFlushResolverCache");
    return flush ? flush() != FALSE : false;
}

bool FlushDnsCache() {
    return FlushResolverCacheThrough("dnsapi");
}
