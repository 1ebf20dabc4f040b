#include "netsh_command.h"

#include <cstdio>

namespace {

// The connection name goes between double quotes: a quote in it would close
// the argument early and hand the rest of the name to netsh as arguments of
// its own; a control character (a line end) has no place in a command line.
// An empty name names no connection. Checked byte by byte: in the ANSI code
// page no trail byte is below 0x40.
bool IsQuotableName(const char* name) {
    if (!name || !name[0]) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '"' || (unsigned char)*c < 0x20) return false;
    return true;
}

// Formats a command into the 1024-byte command buffer; a command that does not
// fit would run cut short against another connection name, so it gives "".
// So does a name that would add arguments of its own, and a server text that
// is not an address: netsh reads a word such as "none" or "dhcp" as a mode and
// clears the connection's servers. server is nullptr for a command without one.
std::string FormatCommand(const char* format, const char* name, const char* server) {
    if (!IsQuotableName(name) || (server && !IsDottedIpv4(server))) return std::string();
    char command[1024] = {};
    int length = snprintf(command, sizeof(command), format, name, server ? server : "");
    if (length < 0 || length >= (int)sizeof(command)) return std::string();
    return command;
}

}  // namespace

bool IsDottedIpv4(const std::string& text) {
    int parts = 0, digits = 0, value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digits > 3) return false;
            value = value * 10 + (c - '0');
            if (value > 255) return false;
        } else if (c == '.' && digits > 0 && parts < 3) {
            ++parts;
            digits = value = 0;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

std::string StaticDnsCommand(const char* name, const char* first) {
    return FormatCommand("netsh.exe interface ip set dns \"%s\" static %s", name, first ? first : "");
}

std::string SecondDnsCommand(const char* name, const char* second) {
    return FormatCommand("netsh.exe interface ip add dns \"%s\" %s index=2", name, second ? second : "");
}

std::string DhcpDnsCommand(const char* name) {
    return FormatCommand("netsh.exe interface ip set dns \"%s\" dhcp", name, nullptr);
}
