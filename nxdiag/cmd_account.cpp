// nxdiag account DOMAIN [SERVER...]: what the account service says about a domain.
#include <string>
#include <vector>

#include "account_query.h"
#include "account_state.h"
#include "cmd_account.h"
#include "cmd_network.h"
#include "login_worker.h"
#include "nxdiag_commands.h"

const char kAccountUsage[] = "DOMAIN [SERVER...]  (no SERVER: the provider's DDNS servers)";

const char* AccountResultMeaning(int result) {
    switch (result) {
    case 0: return "free account";
    case 1: return "paid account";
    case 2: return "NAT account";
    default: return "query failed";
    }
}

int RunAccount(int argc, char** argv) {
    if (argc < 2) return PrintUsage({"account", kAccountUsage, RunAccount});
    // Every server argument is checked before any is used; the first bad one ends the command with
    // status 1 and leaves the provider servers unchanged.
    for (int i = 2; i < argc; ++i)
        if (!CheckServerNameArgument(argv[i])) return 1;
    SetProviderServers(std::vector<std::string>(argv + 2, argv + argc));
    // With no server arguments the list just set is empty, so the provider's DDNS servers fill it
    // instead.
    if (ProviderServersCopy().empty()) FillProviderServers();

    std::string natDomain;
    int result = QueryUserRank(argv[1], natDomain);
    PrintText("servers: %d\n", (int)ProviderServersCopy().size());
    PrintText("result: %d (%s)\n", result, AccountResultMeaning(result));
    PrintText("rank: %d\n", g_nUserRank);
    PrintText("service: %s -- %s\n", g_szServiceStart, g_szServiceEnd);
    PrintText("nat domain: %s\n", natDomain.c_str());
    // Results 0, 1 and 2 print with their meaning; any other value prints as query failed, but
    // only -1 turns the exit status into an error.
    if (result == -1) return PrintError("the account query failed");
    return 0;
}
