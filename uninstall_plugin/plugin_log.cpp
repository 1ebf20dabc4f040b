/*
 * Writes debug entries only while the marker file exists. Each call checks for the marker, stamps
 * the local time into the prefix and passes the entry to AppendLogEntry.
 */
#include "plugin_log.h"

#include <cstdarg>
#include <cstdio>

#include "diag_log.h"

namespace {

// A directory with the marker's name does not count.
bool MarkerExists() {
    DWORD attributes = GetFileAttributesA(kPluginLogMarkerPath);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// For example, 9:05:07.042 gives "[DEBUG  9: 5: 7 42] ".
std::string FormatPluginLogPrefix(const SYSTEMTIME& time) {
    char prefix[64];
    // "%2.u": a zero precision prints nothing for 0, so midnight reads as blanks.
    snprintf(prefix, sizeof(prefix), "[DEBUG %2.u:%2.u:%2.u %u] ", (unsigned)time.wHour, (unsigned)time.wMinute,
             (unsigned)time.wSecond, (unsigned)time.wMilliseconds);
    return prefix;
}

void PluginLog(const char* format, ...) {
    if (!MarkerExists()) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    va_list args;
    va_start(args, format);
    AppendLogEntry(kPluginLogPath, FormatPluginLogPrefix(now), format, args);
    va_end(args);
}
