#include "diag_log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// -1: not decided yet; 0: off; 1: on. Decided once per process.
int g_nLogSwitch = -1;
LogClock g_pfnClock = &GetLocalTime;

}  // namespace

bool DebugMarkerPresent() {
    if (g_nLogSwitch == -1) {
        FILE* marker = fopen(kLogMarkerPath, "r");
        g_nLogSwitch = marker ? 1 : 0;
        if (marker) fclose(marker);
    }
    return g_nLogSwitch == 1;
}

std::string FormatLogPrefix(const SYSTEMTIME& time) {
    char prefix[64];
    snprintf(prefix, sizeof(prefix), "%.2u-%.2u %.2u:%.2u:%.2u %u: ", (unsigned)time.wMonth,
             (unsigned)time.wDay, (unsigned)time.wHour, (unsigned)time.wMinute,
             (unsigned)time.wSecond, (unsigned)time.wMilliseconds);
    return prefix;
}

void AppendLogEntry(const char* path, const std::string& prefix, const char* format, va_list args) {
    char message[1024];
    va_list again;
    va_copy(again, args);
    int written = vsnprintf(message, sizeof(message), format, args);
    if (written < 0) message[0] = '\0';
    message[sizeof(message) - 1] = '\0';
    // A cut entry keeps its line end, or the next entries would run on in its line.
    if (written >= (int)sizeof(message)) {
        std::vector<char> whole((size_t)written + 1);
        vsnprintf(whole.data(), whole.size(), format, again);
        if (whole[(size_t)written - 1] == '\n') message[sizeof(message) - 2] = '\n';
    }
    va_end(again);

    FILE* log = fopen(path, "a+");
    if (!log) return;
    fputs(prefix.c_str(), log);
    fputs(message, log);
    fflush(log);
    fclose(log);
}

void WriteLog(const char* format, ...) {
    if (!DebugMarkerPresent()) return;
    SYSTEMTIME now;
    g_pfnClock(&now);
    va_list args;
    va_start(args, format);
    AppendLogEntry(kLogFilePath, FormatLogPrefix(now), format, args);
    va_end(args);
}

void FormatText(std::string& target, const char* format, ...) {
    char buffer[513] = {};
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0 || written > 512) return;
    target.assign(buffer, written);
}

extern "C" void __cdecl TunnelLogCallback(void* /*context*/, const char* text) {
    WriteLog("VPN:%s\n", text ? text : "");
}

void SetLogClockForTest(LogClock clock) {
    g_pfnClock = clock ? clock : &GetLocalTime;
}

void ResetLogSwitchForTest() {
    g_nLogSwitch = -1;
}
