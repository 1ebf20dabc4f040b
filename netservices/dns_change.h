#pragma once
// DNS configuration changes of the active connection, through the system's
// netsh.exe and ipconfig run hidden (not awaited) and the fixed waits after
// them: 10 s after each netsh.exe command, 1 s after the flush. Blocking;
// callers run them on worker threads.
#include <string>

#include "netsh_command.h"

// Sets first as the connection's first server and second (when not empty) as
// its second. False when the commands were refused and nothing ran.
bool SetStaticDns(const char* first, const char* name, const char* second);
// Hands the connection's servers back to DHCP; false when refused.
bool SetDnsToDhcp(const char* name);

// What a change of the active connection came to, for callers that report it.
enum class DnsChangeResult {
    Changed,           // the commands ran
    Unchanged,         // the connection already had what was asked
    NoAdapter,         // no active adapter (no default gateway matched)
    NoConnectionName,  // the active adapter has no connection name
    Refused,           // a server text that is not a dotted IPv4 address, or a
                       // connection name that netsh cannot take: nothing ran
};

// Puts newFirst first; the former first server becomes the second (or
// 114.114.114.114 when there was none). Nothing when it is already first.
DnsChangeResult SwitchDnsServers(const char* newFirst);
// SwitchDnsServers, always 0.
int SwitchDns(const char* newFirst);
// Brings back saved servers; first may be the word "DHCP" (upper case), an
// empty second leaves the connection one server. Nothing when first is empty
// or when nothing differs.
DnsChangeResult RestoreDnsServers(const char* first, const char* second);
void RestoreDns(const char* first, const char* second);
// Through the resolver library's DnsFlushResolverCache; false when it is missing.
bool FlushDnsCache();

// Decides a switch: false when newFirst is already the first server;
// otherwise second is the server that goes second (the current first one, or
// 114.114.114.114 when there is none).
bool PlanDnsSwitch(const char* currentFirst, const char* newFirst, std::string& second);

constexpr const char* kFallbackSecondDns = "114.114.114.114";
constexpr const char* kDhcpWord = "DHCP";

// FlushDnsCache through a named system library (tests use one that lacks the function).
bool FlushResolverCacheThrough(const char* library);
