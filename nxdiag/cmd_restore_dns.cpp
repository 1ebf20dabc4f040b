// nxdiag restore-dns FIRST [SECOND]: bring back saved servers (FIRST may be DHCP).
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_change.h"
#include "dns_config.h"
#include "nxdiag_commands.h"

const char kRestoreDnsUsage[] = "FIRST [SECOND]  (FIRST may be DHCP)";

int RunRestoreDns(int argc, char** argv) {
    if (argc != 2 && argc != 3) return PrintUsage({"restore-dns", kRestoreDnsUsage, RunRestoreDns});
    if (!argv[1][0]) {
        fprintf(stderr, "nxdiag: the first server is empty\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        if (!IsDnsServerWord(argv[i])) {
            fprintf(stderr, "nxdiag: '%s' is not a server address\n", argv[i]);
            return 1;
        }
    const char* active = GetActiveAdapterGuid(nullptr, nullptr);
    if (!active || !active[0]) {
        fprintf(stderr, "nxdiag: no active adapter (no default gateway matched)\n");
        return 1;
    }
    RestoreDns(argv[1], argc == 3 ? argv[2] : "");
    return 0;
}
