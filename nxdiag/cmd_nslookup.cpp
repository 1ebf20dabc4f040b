// nxdiag nslookup SERVER NAME: the A records one server gives.
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_lookup.h"
#include "nxdiag_commands.h"

const char kNsLookupUsage[] = "SERVER NAME";

int PrintAddressList(const std::vector<std::string>& list) {
    for (const std::string& address : list) PrintText("%s\n", address.c_str());
    return list.empty() ? 1 : 0;
}

int RunNsLookup(int argc, char** argv) {
    if (argc != 3) return PrintUsage({"nslookup", kNsLookupUsage, RunNsLookup});
    AddressList list;
    NsLookup(list, argv[1], argv[2], true);
    return PrintAddressList(list);
}
