#include "dns_switch.h"

#include <winsock2.h>
#include <windows.h>

#include <utility>

#include "check_all.h"
#include "diag_log.h"
#include "dns_change.h"
#include "dns_config.h"

namespace {

DWORD WINAPI FindProviderServerThread(LPVOID parameter) {
    auto* found = static_cast<std::pair<ProviderDnsOutcome, std::string>*>(parameter);
    found->first = FindProviderDnsServer(found->second);
    return 0;
}

// The lookups run on a short thread of their own: Wine keeps an explicit
// query's server as the querying thread's configured servers, which the switch
// would then take for the adapter's current first server.
ProviderDnsOutcome FindProviderServerApart(std::string& server) {
    std::pair<ProviderDnsOutcome, std::string> found(ProviderDnsOutcome::NoCandidates, "");
    HANDLE thread = CreateThread(nullptr, 0, FindProviderServerThread, &found, 0, nullptr);
    if (!thread) {
        found.first = FindProviderDnsServer(found.second);
    } else {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    server = found.second;
    return found.first;
}

DnsChangeOutcome ReadBack(const std::string& wantFirst, const std::string& wantSecond) {
    std::vector<std::string> servers;
    if (!ReadActiveStaticServers(servers)) {
        WriteLog("DNS change failed: no active adapter\n");
        return DnsChangeOutcome::Failed;
    }
    if (ServersMatch(servers, wantFirst, wantSecond)) return DnsChangeOutcome::Switched;
    WriteLog("DNS change failed: the adapter still has \"%s\"\n",
             servers.empty() ? "DHCP" : servers.front().c_str());
    return DnsChangeOutcome::Failed;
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
    return wantSecond.empty() || (servers.size() > 1 && servers[1] == wantSecond);
}

bool ReadActiveStaticServers(std::vector<std::string>& servers) {
    servers.clear();
    char gateway[kAddressTextSize] = {};
    if (GetDefaultGateway(gateway) != 0 || !gateway[0]) return false;
    const char* guid = GetActiveAdapterGuid(nullptr, nullptr);
    if (!guid || !guid[0]) return false;
    servers = SplitNameServerValue(GetAdapterNameServer(guid));
    return true;
}

DnsChangeOutcome ProviderDnsWorker() {
    std::string server;
    ProviderDnsOutcome found = FindProviderServerApart(server);
    if (found == ProviderDnsOutcome::NoneUsable || found == ProviderDnsOutcome::NoCandidates)
        return DnsChangeOutcome::NoProviderServer;
    SwitchDns(server.c_str());
    return ReadBack(server, "");
}

DnsChangeOutcome PublicDnsWorker(const std::string& server) {
    if (RefuseUnlessIpv4("The public DNS server", server)) return DnsChangeOutcome::Failed;
    SwitchDns(server.c_str());
    return ReadBack(server, "");
}

DnsChangeOutcome RestoreDnsWorker(const std::string& first, const std::string& second) {
    if (first == kDhcpWord) {
        RestoreDns(kDhcpWord, "");
        return ReadBack("", "");
    }
    if (RefuseUnlessIpv4("FirstDNS", first)) return DnsChangeOutcome::Failed;
    if (!second.empty() && RefuseUnlessIpv4("SecondDNS", second)) return DnsChangeOutcome::Failed;
    RestoreDns(first.c_str(), second.c_str());
    return ReadBack(first, second);
}
