// nxdiag nat-flag [set N]: shows (and sets) the NAT flag shared with the DDNS
// client. The block lives only while a program holds it open.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmd_network.h"
#include "nat_flag.h"
#include "nxdiag_commands.h"

const char kNatFlagUsage[] = "[set N]";

int RunNatFlag(int argc, char** argv) {
    long long value = 0;
    if (argc == 3 && strcmp(argv[1], "set") == 0) {
        char* end = nullptr;
        errno = 0;
        value = strtoll(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0') argc = 0;
        else if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
            return PrintError("'%s' is out of range (%d to %d)", argv[2], INT_MIN, INT_MAX);
    }
    if (argc != 1 && !(argc == 3 && strcmp(argv[1], "set") == 0))
        return PrintUsage({"nat-flag", kNatFlagUsage, RunNatFlag});

    CNatFlag flag;
    if (!flag.HasView()) return PrintError("the shared block cannot be opened");
    if (argc == 3) flag.Set((int)value);
    PrintText("block: %s\n", flag.CreatedHere() ? "created" : "opened");
    PrintText("nat flag: %ld (%s)\n", (long)flag.Value(), flag.IsSet() ? "set" : "not set");
    return 0;
}
