// nxdiag restore-dns FIRST [SECOND]: bring back saved servers (FIRST may be DHCP).
#include <cstring>
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_change.h"
#include "nxdiag_commands.h"

const char kRestoreDnsUsage[] = "FIRST [SECOND]  (FIRST may be DHCP)";

int RunRestoreDns(int argc, char** argv) {
    if (argc != 2 && argc != 3) return PrintUsage({"restore-dns", kRestoreDnsUsage, RunRestoreDns});
    const bool dhcp = strcmp(argv[1], kDhcpWord) == 0;
    if (!dhcp && !CheckServerArgument(argv[1])) return 1;
    if (dhcp && argc == 3) return PrintError("with %s the servers come from DHCP: no SECOND", kDhcpWord);
    // A given SECOND must be a server; without one the connection keeps FIRST alone.
    if (argc == 3 && !CheckServerArgument(argv[2])) return 1;
    return ReportDnsChange(RestoreDnsServers(argv[1], argc == 3 ? argv[2] : ""));
}
