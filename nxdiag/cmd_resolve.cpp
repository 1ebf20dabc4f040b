// nxdiag resolve NAME: the machine's servers, then the provider's, then host.ini.
#include <string>
#include <vector>

#include "cmd_network.h"
#include "host_list.h"
#include "nxdiag_commands.h"

const char kResolveUsage[] = "NAME";

int RunResolve(int argc, char** argv) {
    if (argc != 2) return PrintUsage({"resolve", kResolveUsage, RunResolve});
    if (!CheckNameArgument(argv[1])) return 1;
    AddressList list;
    ResolveDomainCached(argv[1], list, true);
    if (list.empty()) return PrintError("no address found for %s", argv[1]);
    PrintAddressList(list);
    return 0;
}
