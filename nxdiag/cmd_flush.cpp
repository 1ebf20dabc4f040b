// nxdiag flush: empties the resolver cache.
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_change.h"
#include "nxdiag_commands.h"

int RunFlush(int argc, char**) {
    if (argc != 1) return PrintUsage({"flush", "", RunFlush});
    // A failed flush exits 1 with a line on stderr. Success prints to stdout and exits 0.
    if (!FlushDnsCache()) return PrintError("the resolver cache was not flushed");
    PrintText("resolver cache flushed\n");
    return 0;
}
