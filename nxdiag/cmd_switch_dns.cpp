// nxdiag switch-dns SERVER: SERVER first, the former first server second.
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_change.h"
#include "nxdiag_commands.h"

const char kSwitchDnsUsage[] = "SERVER";

int RunSwitchDns(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) return PrintUsage({"switch-dns", kSwitchDnsUsage, RunSwitchDns});
    if (!CheckServerArgument(argv[1])) return 1;
    return ReportDnsChange(SwitchDnsServers(argv[1]));
}
