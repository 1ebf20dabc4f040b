#include "diag_log.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// -1: not decided yet; 0: off; 1: on. Decided once per process.
int g_nLogSwitch = -1;
LogClock g_pfnClock = &GetLocalTime;
unsigned long long g_nRotateBytes = kLogRotateBytes;

// Held while one entry is appended, across the program's threads and copies.
// A writer that waits too long (a copy hung while holding it) appends anyway.
class LogTurn {
public:
    LogTurn() : m_mutex(Mutex()) {
        const DWORD waited = m_mutex ? WaitForSingleObject(m_mutex, 2000) : WAIT_FAILED;
        m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~LogTurn() {
        if (m_held) ReleaseMutex(m_mutex);
    }
    LogTurn(const LogTurn&) = delete;
    LogTurn& operator=(const LogTurn&) = delete;

private:
    static HANDLE Mutex() {
        static const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\NimbexLogAppend");
        return mutex;
    }
    HANDLE m_mutex;
    bool m_held = false;
};

// A log that has reached the bound becomes PATH.1 (the one before it goes)
// and the entry starts a new file, so a program that runs for months keeps
// its newest entries in at most twice the bound. Called in the writers' turn;
// a log another program holds open without delete sharing is left to grow
// until the next entry tries again.
HANDLE OpenLogForAppend(const char* path) {
    HANDLE log = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size = {};
    if (log == INVALID_HANDLE_VALUE || !GetFileSizeEx(log, &size) ||
        static_cast<unsigned long long>(size.QuadPart) < g_nRotateBytes)
        return log;
    CloseHandle(log);
    MoveFileExA(path, (std::string(path) + ".1").c_str(), MOVEFILE_REPLACE_EXISTING);
    return CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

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

    // The bytes a text-mode stream would write ("\n" as "\r\n"), in one write
    // to a handle that only appends, while this program's writers take turns
    // (a stream opened with "a+" seeks to the end, then writes: two copies that
    // started together wrote at the same place, and one entry overwrote the
    // other; Wine's append is a seek and a write too).
    std::string entry;
    for (const char* text : {prefix.c_str(), static_cast<const char*>(message)})
        for (const char* c = text; *c; ++c) {
            if (*c == '\n') entry += '\r';
            entry += *c;
        }
    LogTurn turn;
    HANDLE log = OpenLogForAppend(path);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD appended = 0;
    WriteFile(log, entry.data(), static_cast<DWORD>(entry.size()), &appended, nullptr);
    CloseHandle(log);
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

void SetLogRotateBytesForTest(unsigned long long bytes) {
    g_nRotateBytes = bytes ? bytes : kLogRotateBytes;
}
