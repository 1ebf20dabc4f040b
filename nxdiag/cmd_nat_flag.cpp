// nxdiag nat-flag [set N]: shows (and sets) the NAT flag shared with the DDNS
// client. The block lives only while a program holds it open.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmd_network.h"
#include "nat_flag.h"
#include "nxdiag_commands.h"

const char kNatFlagUsage[] = "[set N]";

int RunNatFlag(int argc, char** argv) {
    long value = 0;
    if (argc == 3 && strcmp(argv[1], "set") == 0) {
        char* end = nullptr;
        value = strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0') argc = 0;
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
