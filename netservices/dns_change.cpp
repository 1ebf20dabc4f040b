#include "dns_change.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "diag_log.h"
#include "dns_config.h"
#include "fixed_wait.h"

namespace {

constexpr DWORD kNetshWaitMs = 10000;
constexpr DWORD kFlushWaitMs = 1000;

// Formats a command into the 1024-byte command buffer; a command that does not
// fit would run cut short against another connection name, so it gives "".
std::string FormatCommand(const char* format, const char* a, const char* b) {
    char command[1024] = {};
    int length = snprintf(command, sizeof(command), format, a ? a : "", b ? b : "");
    if (length < 0 || length >= (int)sizeof(command)) return std::string();
    return command;
}

// Starts a command hidden, does not wait for it, then waits the fixed time.
void RunCommand(const std::string& command, DWORD waitMs) {
    if (command.empty())
        WriteLog("command too long, not run\n");
    else
        WinExec(command.c_str(), SW_HIDE);
    FixedWait(waitMs);
}

void RunFlushCommand() { RunCommand(kFlushDnsCommand, kFlushWaitMs); }

bool HasText(const char* text) { return text && text[0]; }

}  // namespace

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
    RunCommand(StaticDnsCommand(name, first), kNetshWaitMs);
    RunCommand(SecondDnsCommand(name, second), kNetshWaitMs);
    RunFlushCommand();
}

void SetDnsToDhcp(const char* name) {
    RunCommand(DhcpDnsCommand(name), kNetshWaitMs);
    RunFlushCommand();
}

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
    HMODULE module = LoadLibraryA(library);
    if (!module) return false;
    using FlushFunction = BOOL(WINAPI*)();
    auto flush = reinterpret_cast<FlushFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "DnsFlushResolverCache")));
    bool flushed = flush ? flush() != FALSE : false;
    FreeLibrary(module);
    return flushed;
}

bool FlushDnsCache() {
    return FlushResolverCacheThrough("dnsapi");
}
