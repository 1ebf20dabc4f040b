#pragma once
// The DNS switch and repair workers: each changes the active connection's DNS
// servers (netsh.exe and the fixed waits, tens of seconds), then reads the
// active adapter's servers back. Blocking; run on a worker thread. They touch
// no UI: the caller turns the outcome into its message or done flag.
#include <string>
#include <vector>

enum class DnsChangeOutcome { Switched, NoProviderServer, Failed };

// Each worker reports Switched when the connection has what was asked: either
// nothing needed changing (decided from the servers in use, which may come
// from DHCP; a log line says why) or the change reads back from the adapter's
// static servers. Failed without an active adapter, for refused texts, and
// when the change did not take.

// Puts a usable provider DNS server first (FindProviderDnsServer with the
// program's key, taken before the worker starts); NoProviderServer when none
// was usable (nothing changed).
DnsChangeOutcome ProviderDnsWorker(const std::string& programKey);
// Puts server (a dotted IPv4 address) first.
DnsChangeOutcome PublicDnsWorker(const std::string& server);
// Brings back the servers saved at the first start: first may be "DHCP"
// (automatic again: no static servers read back), else both must be dotted
// IPv4 addresses (second may be empty). Any other text is refused with a log
// line and nothing run.
DnsChangeOutcome RestoreDnsWorker(const std::string& first, const std::string& second);

// The read-back: the active adapter's static DNS servers (its "NameServer"
// value, where the change lands). False without an active adapter (no
// default route, or no adapter in the gateway's subnet).
bool ReadActiveStaticServers(std::vector<std::string>& servers);

// Pure parts.
// The servers of a "NameServer" value: separated by commas or blanks.
std::vector<std::string> SplitNameServerValue(const std::string& value);
// Did the servers read back take the change to wantFirst (and wantSecond,
// when it is not empty)? An empty wantFirst asks for no static servers (DHCP).
bool ServersMatch(const std::vector<std::string>& servers, const std::string& wantFirst,
                  const std::string& wantSecond);
