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
    std::string guid;
    // A failed read of the list stops here with nothing printed. A read that matches no adapter
    // still prints every line, with an empty guid, and then fails below.
    if (!ReadActiveAdapterGuid(guid, first, second)) return PrintError("the adapter list cannot be read");
    const std::string connection = GetConnectionName(guid);
    const std::string nameServer = GetAdapterNameServer(guid);
    PrintText("gateway: %s\n", gateway);
    PrintText("adapter: %s\n", guid.c_str());
    PrintText("first dns: %s\n", first);
    PrintText("second dns: %s\n", second);
    PrintText("connection: %s\n", connection.c_str());
    // An empty name-server setting for the adapter shows as DHCP. Any value shows as static.
    PrintText("dns: %s\n", nameServer.empty() ? "DHCP" : "static");
    // Exit code 1 comes only after all the lines have been printed.
    if (guid.empty()) return PrintError("no active adapter (no default gateway matched)");
    return 0;
}
