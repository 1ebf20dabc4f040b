#include "plugin_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool MarkerExists() {
    DWORD attributes = GetFileAttributesA(kPluginLogMarkerPath);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string FormatPluginLogPrefix(const SYSTEMTIME& time) {
    char prefix[64];
    // "%2.u": a zero precision prints nothing for 0, so midnight reads as blanks.
    snprintf(prefix, sizeof(prefix), "[DEBUG %2.u:%2.u:%2.u %u] ", (unsigned)time.wHour, (unsigned)time.wMinute,
             (unsigned)time.wSecond, (unsigned)time.wMilliseconds);
    return prefix;
}

void PluginLog(const char* format, ...) {
    if (!MarkerExists()) return;
    char message[1024];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (written < 0) message[0] = '\0';

    FILE* log = fopen(kPluginLogPath, "a+");
    if (!log) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    fputs(FormatPluginLogPrefix(now).c_str(), log);
    fputs(message, log);
    fflush(log);
    fclose(log);
}
