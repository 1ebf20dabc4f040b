// Argument values the network commands share, and the report of a DNS change.
#include <cstring>
#include <string>
#include <vector>

#include "cmd_network.h"
#include "dns_change.h"
#include "host_list_value.h"
#include "nxdiag_commands.h"

namespace {

constexpr size_t kMaxDomainName = 253;  // the longest name DNS carries, in text form
// Refusal lines repeat at most this many characters of an argument.
constexpr size_t kMaxEchoed = 40;

// An argument as a refusal line repeats it: long ones cut short.
std::string Echoed(const char* text) {
    // strnlen stops after 41 characters, one past the limit, so the next line can tell the
    // argument was too long without scanning it to its end.
    std::string echoed(text, strnlen(text, kMaxEchoed + 1));
    // A 50-character argument keeps its first 37 characters and gets "..." after them, 40 in all.
    // An argument of exactly 40 is kept whole.
    if (echoed.size() > kMaxEchoed) echoed.replace(kMaxEchoed - 3, std::string::npos, "...");
    return echoed;
}

}  // namespace

bool CheckNameArgument(const char* name, const char* what) {
    // An empty name gets its own line, since echoing it would show nothing.
    if (!name[0]) {
        PrintError("the %s is empty", what);
        return false;
    }
    // A 253-character name passes. From 254 on it is refused, and the refusal echoes the name
    // shortened.
    if (strlen(name) > kMaxDomainName) {
        PrintError("the %s '%s' is longer than %u characters", what, Echoed(name).c_str(),
                   (unsigned)kMaxDomainName);
        return false;
    }
    return true;
}

bool CheckServerArgument(const char* server) {
    // Only a dotted IPv4 address passes. An empty argument gets its own refusal line.
    if (IsDottedIpv4(server)) return true;
    if (!server[0])
        PrintError("a server is empty");
    else
        PrintError("'%s' is not a server address (dotted IPv4 expected)", Echoed(server).c_str());
    return false;
}

bool CheckServerNameArgument(const char* server) {
    if (IsAddressOrHostName(server)) return true;
    PrintError("'%s' is not a server address or host name", Echoed(server).c_str());
    return false;
}

int ReportDnsChange(DnsChangeResult result) {
    switch (result) {
    case DnsChangeResult::Changed:
        PrintText("DNS servers changed\n");
        return 0;
    case DnsChangeResult::Unchanged:
        PrintText("nothing to change: the connection already has these servers\n");
        return 0;
    case DnsChangeResult::NoAdapter:
        return PrintError("no active adapter (no default gateway matched)");
    case DnsChangeResult::NoConnectionName:
        return PrintError("the active adapter has no connection name; nothing changed");
    // Refused leaves the switch and reaches the common failure line below, as would a value no
    // case names. Only Changed and Unchanged give 0.
    case DnsChangeResult::Refused:
        break;
    }
    return PrintError("netsh cannot take the connection name or a server text; nothing changed");
}
