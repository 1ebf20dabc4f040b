// nxdiag ping HOST [COUNT]: ICMP echoes with address, bytes, time and TTL.
#include <cstdlib>
#include <string>
#include <vector>

#include "cmd_network.h"
#include "icmp_echo.h"
#include "nxdiag_commands.h"

const char kPingUsage[] = "HOST [COUNT]  (COUNT 1 to 100, default 4)";

namespace {

// Takes only a whole decimal text from 1 to 100. "5" gives 5, while "5x", "" and "0" fail and
// leave count unchanged.
bool ParseCount(const char* text, int& count) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 100) return false;
    count = (int)value;
    return true;
}

}  // namespace

int RunPing(int argc, char** argv) {
    int count = 4;
    // A bad COUNT gets the usage line and exit 2, just as a wrong number of arguments does.
    if ((argc != 2 && argc != 3) || (argc == 3 && !ParseCount(argv[2], count)))
        return PrintUsage({"ping", kPingUsage, RunPing});
    if (!CheckNameArgument(argv[1], "host")) return 1;

    CIcmpEcho icmp;
    int replies = 0;
    for (int i = 0; i < count; ++i) {
        // 16 bytes hold the longest dotted IPv4 text, 15 characters, plus its terminator.
        char address[16] = {};
        DWORD roundTrip = 0;
        WORD bytes = 0;
        int ttl = icmp.Ping(argv[1], address, false, &roundTrip, &bytes);
        // A TTL of zero or less means no reply. An address left empty means the name was not
        // resolved.
        if (ttl <= 0) {
            if (address[0])
                PrintText("no reply from %s\n", address);
            else
                PrintText("cannot resolve %s\n", argv[1]);
            continue;
        }
        ++replies;
        // A round trip of 0 is shown as under a millisecond.
        if (roundTrip == 0)
            PrintText("reply from %s: bytes=%u time<1ms TTL=%d\n", address, (unsigned)bytes, ttl);
        else
            PrintText("reply from %s: bytes=%u time=%lums TTL=%d\n", address, (unsigned)bytes,
                      (unsigned long)roundTrip, ttl);
    }
    // One reply out of any count is enough for exit 0.
    if (replies == 0) return PrintError("no reply from %s", argv[1]);
    return 0;
}
