// nxdiag dns-config: the active adapter and its DNS configuration.
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_config.h"
#include "nxdiag_commands.h"

int RunDnsConfig(int argc, char**) {
    if (argc != 1) return PrintUsage({"dns-config", "", RunDnsConfig});
    char first[kAddressTextSize] = {};
    char second[kAddressTextSize] = {};
    char gateway[kAddressTextSize] = {};
    GetDefaultGateway(gateway);
    const char* active = GetActiveAdapterGuid(first, second);
    if (!active) return PrintError("the adapter list cannot be read");
    std::string guid = active;
    std::string connection = GetConnectionName(guid.c_str());
    std::string nameServer = GetAdapterNameServer(guid.c_str());
    PrintText("gateway: %s\n", gateway);
    PrintText("adapter: %s\n", guid.c_str());
    PrintText("first dns: %s\n", first);
    PrintText("second dns: %s\n", second);
    PrintText("connection: %s\n", connection.c_str());
    PrintText("dns: %s\n", nameServer.empty() ? "DHCP" : "static");
    if (guid.empty()) return PrintError("no active adapter (no default gateway matched)");
    return 0;
}
