// nxdiag nslookup SERVER NAME: the A records one server gives.
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_lookup.h"
#include "nxdiag_commands.h"

const char kNsLookupUsage[] = "SERVER NAME";

void PrintAddressList(const std::vector<std::string>& list) {
    // One address per line and nothing else.
    for (const std::string& address : list) PrintText("%s\n", address.c_str());
}

int RunNsLookup(int argc, char** argv) {
    if (argc != 3) return PrintUsage({"nslookup", kNsLookupUsage, RunNsLookup});
    // The server is checked only as a name of 1 to 253 characters, not as an address. Bad
    // arguments here exit 1 after a refusal line.
    if (!CheckNameArgument(argv[1], "server") || !CheckNameArgument(argv[2])) return 1;
    AddressList list;
    NsLookup(list, argv[1], argv[2], true);
    // Success is judged only by whether the list came back with addresses.
    if (list.empty()) return PrintError("no address for %s from server %s", argv[2], argv[1]);
    PrintAddressList(list);
    return 0;
}
