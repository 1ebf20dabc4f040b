#pragma once
// Diagnostic log for support staff: c:\Nimbex.log, written only while the
// marker file C:\EnableNimbexDebug existed when the process first logged.
// At kLogRotateBytes the log becomes c:\Nimbex.log.1 and a new one begins.
// Callers end their messages with "\n" themselves; no lock is taken (each
// call opens, writes once, flushes and closes the file).
#include <windows.h>

#include <cstdarg>
#include <string>

void WriteLog(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// Formats into a 512-character buffer and assigns the result to target. A
// result longer than 512 characters, or a formatting failure, leaves target
// unchanged.
void FormatText(std::string& target, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// Handed to the tunnel library: its messages land in our log as "VPN:<text>".
extern "C" void __cdecl TunnelLogCallback(void* context, const char* text);

// Appends one entry to a log file: prefix, then the printf-formatted message
// (cut at 1023 characters; a cut message that ended its line still ends it,
// at 1022), each "\n" written as "\r\n"; one append per entry, so entries of
// processes that write at the same time all land whole. A log of
// kLogRotateBytes or more is first renamed PATH.1 (replacing the older one).
void AppendLogEntry(const char* path, const std::string& prefix, const char* format, va_list args);

// The debug marker kLogMarkerPath existed when this was first asked; decided
// once per process (the log and the lookups' debug output both follow it).
bool DebugMarkerPresent();

// The entry prefix "MM-DD hh:mm:ss ms: ".
std::string FormatLogPrefix(const SYSTEMTIME& time);

// Seams for tests: a fixed clock (nullptr restores the local time), and a
// fresh decision about the marker file as if the process had just started.
using LogClock = void(WINAPI*)(SYSTEMTIME* now);
void SetLogClockForTest(LogClock clock);
void ResetLogSwitchForTest();
// The size at which the log starts anew (0 restores kLogRotateBytes).
void SetLogRotateBytesForTest(unsigned long long bytes);

constexpr const char* kLogFilePath = "c:\\Nimbex.log";
// A month of a busy tray program's entries is a few MB; support reads the end.
constexpr unsigned long long kLogRotateBytes = 8ull * 1024 * 1024;
constexpr const char* kLogMarkerPath = "C:\\EnableNimbexDebug";
