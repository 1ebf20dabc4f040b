// nxdiag query SERVER NAME [A|NS]: one direct query with its result code.
#include <cstring>
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_lookup.h"
#include "nxdiag_commands.h"

const char kQueryUsage[] = "SERVER NAME [A|NS]  (SERVER \"\" asks the system's servers)";

int RunQuery(int argc, char** argv) {
    WORD type = DNS_TYPE_A;
    // Only a fourth argument of exactly A or NS is taken. Anything else sets argc to 0, so the
    // check below prints the usage line.
    if (argc == 4 && strcmp(argv[3], "NS") == 0)
        type = DNS_TYPE_NS;
    else if (argc == 4 && strcmp(argv[3], "A") != 0)
        argc = 0;
    if (argc != 3 && argc != 4) return PrintUsage({"query", kQueryUsage, RunQuery});
    // An empty SERVER skips the name check and is passed on as is.
    if ((argv[1][0] && !CheckNameArgument(argv[1], "server")) || !CheckNameArgument(argv[2])) return 1;

    std::string result, message;
    // The code, result and message are all printed even on failure. A nonzero code then also exits
    // 1 with the message on stderr.
    int code = QueryDnsRecord(argv[1], argv[2], result, message, type);
    PrintText("code: %d\n", code);
    PrintText("result: %s\n", result.c_str());
    PrintText("message: %s\n", message.c_str());
    if (code != 0) return PrintError("query failed (code %d): %s", code, message.c_str());
    return 0;
}
