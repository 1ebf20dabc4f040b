#include "dns_change.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "diag_log.h"
#include "dns_config.h"
#include "fixed_wait.h"
#include "library_loader.h"

namespace {

constexpr DWORD kNetshWaitMs = 10000;
constexpr DWORD kFlushWaitMs = 1000;

// The connection name goes between double quotes: a quote in it would close
// the argument early and hand the rest of the name to netsh as arguments of
// its own; a control character (a line end) has no place in a command line.
// Checked byte by byte: in the ANSI code page no trail byte is below 0x40.
bool IsQuotableName(const char* name) {
    for (const char* c = name ? name : ""; *c; ++c)
        if (*c == '"' || (unsigned char)*c < 0x20) return false;
    return true;
}

// Formats a command into the 1024-byte command buffer; a command that does not
// fit would run cut short against another connection name, so it gives "".
// So does a name or server text that would add arguments of its own.
std::string FormatCommand(const char* format, const char* name, const char* server) {
    if (!IsQuotableName(name) || !IsDnsServerWord(server)) return std::string();
    char command[1024] = {};
    int length = snprintf(command, sizeof(command), format, name ? name : "", server ? server : "");
    if (length < 0 || length >= (int)sizeof(command)) return std::string();
    return command;
}

// Starts a command hidden, does not wait for it, then waits the fixed time.
void RunCommand(const std::string& command, DWORD waitMs) {
    WinExec(command.c_str(), SW_HIDE);
    FixedWait(waitMs);
}

// Runs the netsh commands one after another, then the cache flush; runs none
// of them when one was refused (""): a part of a change, flushed as if it were
// whole, would leave the connection half set.
void RunNetshCommands(std::initializer_list<std::string> commands) {
    for (const std::string& command : commands)
        if (command.empty()) {
            WriteLog("DNS commands refused (text too long or not one server word), nothing changed\n");
            return;
        }
    for (const std::string& command : commands) RunCommand(command, kNetshWaitMs);
    RunCommand(kFlushDnsCommand, kFlushWaitMs);
}

bool HasText(const char* text) { return text && text[0]; }

}  // namespace

bool IsDnsServerWord(const char* server) {
    for (const char* c = server ? server : ""; *c; ++c)
        if (!(*c >= '0' && *c <= '9') && !(*c >= 'a' && *c <= 'z') && !(*c >= 'A' && *c <= 'Z') &&
            *c != '.' && *c != ':')
            return false;
    return true;
}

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
    return FormatCommand("netsh.exe interface ip set dns \"%s\" static %s", name, first);
}

std::string SecondDnsCommand(const char* name, const char* second) {
    return FormatCommand("netsh.exe interface ip add dns \"%s\" %s index=2", name, second);
}

std::string DhcpDnsCommand(const char* name) {
    return FormatCommand("netsh.exe interface ip set dns \"%s\" dhcp", name, "");
}

void SetStaticDns(const char* first, const char* name, const char* second) {
    RunNetshCommands({StaticDnsCommand(name, first), SecondDnsCommand(name, second)});
}

void SetDnsToDhcp(const char* name) { RunNetshCommands({DhcpDnsCommand(name)}); }

bool PlanDnsSwitch(const char* currentFirst, const char* newFirst, std::string& second) {
    std::string current = currentFirst ? currentFirst : "";
    if (current == (newFirst ? newFirst : "")) return false;
    second = current.empty() ? kFallbackSecondDns : current;
    return true;
}

int SwitchDns(const char* newFirst) {
    char current[kAddressTextSize] = {};
    const char* active = GetActiveAdapterGuid(current, nullptr);
    if (!HasText(active)) return 0;
    std::string guid = active;
    std::string second;
    if (!PlanDnsSwitch(current, newFirst, second)) return 0;

    std::string name = GetConnectionName(guid.c_str());
    WriteLog("change local dns:%s %s %s\n", name.c_str(), newFirst ? newFirst : "", second.c_str());
    SetStaticDns(newFirst, name.c_str(), second.c_str());
    return 0;
}

void RestoreDns(const char* first, const char* second) {
    if (!HasText(first)) {
        WriteLog("First DNS is empty");
        return;
    }
    if (strcmp(first, kDhcpWord) == 0) {
        if (IsActiveDnsAutomatic()) return;
        const char* active = GetActiveAdapterGuid(nullptr, nullptr);
        if (!HasText(active)) return;
        std::string name = GetConnectionName(active);
        SetDnsToDhcp(name.c_str());
        return;
    }
    char currentFirst[kAddressTextSize] = {};
    char currentSecond[kAddressTextSize] = {};
    const char* active = GetActiveAdapterGuid(currentFirst, currentSecond);
    if (!HasText(active)) return;
    std::string name = GetConnectionName(active);
    if (strcmp(currentFirst, first) == 0 && strcmp(currentSecond, second ? second : "") == 0) {
        WriteLog("The DNS backup is the same with the DNS now\n");
        return;
    }
    SetStaticDns(first, name.c_str(), second);
}

bool FlushResolverCacheThrough(const char* library) {
    using FlushFunction = BOOL(WINAPI*)();
    CLibrary module = CLibrary::FromSystemDir(library);
    auto flush = module.Find<FlushFunction>("DnsFlushResolverCache");
    return flush ? flush() != FALSE : false;
}

bool FlushDnsCache() {
    return FlushResolverCacheThrough("dnsapi");
}
