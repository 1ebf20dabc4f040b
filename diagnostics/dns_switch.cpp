/*
 * Changes the active connection's DNS servers, then judges the change by reading the active
 * adapter's static servers back. Each worker first checks its input: a provider server found
 * through FindProviderDnsServer, or dotted IPv4 text. It then calls a switch or restore routine
 * and passes that routine's result to Conclude. Conclude reads the servers back through
 * ReadActiveStaticServers and compares them with ServersMatch. SplitNameServerValue turns the
 * adapter's NameServer text into the list those two compare.
 */
#include "dns_switch.h"

#include <winsock2.h>
#include <windows.h>

#include "check_all.h"
#include "diag_log.h"
#include "dns_change.h"
#include "dns_config.h"

namespace {

// What a change came to. Nothing needed changing is a success; otherwise the
// active adapter's static servers, where the change lands, must read back as
// asked (none at all for DHCP). why says why nothing was changed.
DnsChangeOutcome Conclude(DnsChangeResult result, const std::string& wantFirst, const std::string& wantSecond,
                          const std::string& why) {
    std::vector<std::string> servers;
    // The read-back comes first, so even an Unchanged result counts as Failed when no active
    // adapter can be found.
    if (result == DnsChangeResult::NoAdapter || !ReadActiveStaticServers(servers)) {
        WriteLog("DNS change failed: no active adapter\n");
        return DnsChangeOutcome::Failed;
    }
    if (result == DnsChangeResult::Unchanged) {
        WriteLog("DNS not changed: %s\n", why.c_str());
        return DnsChangeOutcome::Switched;
    }
    if (result != DnsChangeResult::Changed) return DnsChangeOutcome::Failed;  // logged where refused
    // For a restore to DHCP wantFirst is empty, so only an empty list read back counts as
    // Switched.
    if (ServersMatch(servers, wantFirst, wantSecond)) return DnsChangeOutcome::Switched;
    WriteLog("DNS change failed: the adapter still has \"%s\"\n",
             servers.empty() ? "DHCP" : servers.front().c_str());
    return DnsChangeOutcome::Failed;
}

DnsChangeOutcome SwitchFirst(const std::string& server) {
    return Conclude(SwitchDnsServers(server.c_str()), server, "",
                    server + " is already the first DNS server in use");
}

bool RefuseUnlessIpv4(const char* what, const std::string& text) {
    if (IsDottedIpv4(text)) return false;
    WriteLog("%s is not an IPv4 address, nothing changed: %s\n", what, text.c_str());
    return true;
}

}  // namespace

std::vector<std::string> SplitNameServerValue(const std::string& value) {
    std::vector<std::string> servers;
    std::string piece;
    // The appended comma flushes the last piece, and runs of separators add nothing, so "a, b" and
    // ",a,,b " both give {a, b}.
    for (char c : value + ",") {
        if (c == ',' || c == ' ') {
            if (!piece.empty()) servers.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return servers;
}

bool ServersMatch(const std::vector<std::string>& servers, const std::string& wantFirst,
                  const std::string& wantSecond) {
    if (wantFirst.empty()) return servers.empty();
    if (servers.empty() || servers[0] != wantFirst) return false;
    // An empty wantSecond accepts any second server; when wanting a and b, {a} fails and {a, b, c}
    // passes.
    return wantSecond.empty() || (servers.size() > 1 && servers[1] == wantSecond);
}

bool ReadActiveStaticServers(std::vector<std::string>& servers) {
    servers.clear();
    char gateway[kAddressTextSize] = {};
    if (GetDefaultGateway(gateway) != 0 || !gateway[0]) return false;
    const std::string guid = GetActiveAdapterGuid(nullptr, nullptr);
    if (guid.empty()) return false;
    servers = SplitNameServerValue(GetAdapterNameServer(guid));
    // This is true with an empty list as well, which is how an adapter with no static servers
    // reads back.
    return true;
}

DnsChangeOutcome ProviderDnsWorker(const std::string& programKey) {
    std::string server;
    ProviderDnsOutcome found = FindProviderDnsServer(programKey, server);
    // Only a saved usable or discovered server is switched to; otherwise nothing is run.
    if (found == ProviderDnsOutcome::NoneUsable || found == ProviderDnsOutcome::NoCandidates)
        return DnsChangeOutcome::NoProviderServer;
    return SwitchFirst(server);
}

DnsChangeOutcome PublicDnsWorker(const std::string& server) {
    if (RefuseUnlessIpv4("The public DNS server", server)) return DnsChangeOutcome::Failed;
    return SwitchFirst(server);
}

DnsChangeOutcome RestoreDnsWorker(const std::string& first, const std::string& second) {
    if (first == kDhcpWord)
        return Conclude(RestoreDnsServers(kDhcpWord, ""), "", "",
                        "the connection already takes its DNS servers from DHCP");
    if (RefuseUnlessIpv4("FirstDNS", first)) return DnsChangeOutcome::Failed;
    if (!second.empty() && RefuseUnlessIpv4("SecondDNS", second)) return DnsChangeOutcome::Failed;
    return Conclude(RestoreDnsServers(first.c_str(), second.c_str()), first, second,
                    "the saved servers are already the servers in use");
}
