// nxdiag switch-dns SERVER: SERVER first, the former first server second.
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_change.h"
#include "dns_config.h"
#include "nxdiag_commands.h"

const char kSwitchDnsUsage[] = "SERVER";

int RunSwitchDns(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) return PrintUsage({"switch-dns", kSwitchDnsUsage, RunSwitchDns});
    if (!IsDnsServerWord(argv[1])) {
        fprintf(stderr, "nxdiag: '%s' is not a server address\n", argv[1]);
        return 1;
    }
    const char* active = GetActiveAdapterGuid(nullptr, nullptr);
    if (!active || !active[0]) {
        fprintf(stderr, "nxdiag: no active adapter (no default gateway matched)\n");
        return 1;
    }
    SwitchDns(argv[1]);
    return 0;
}
