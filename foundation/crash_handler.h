#pragma once
// The process's unhandled-exception handler. A crash leaves ERRORLOG.TXT
// (its text: crash_report_text.h) and CRASH.DMP beside the executable, or in
// the user's fallback folder when the executable's folder refuses them
// (crash_files.h), and starts a new copy with " -CrashReport", which hands
// both to CrashReport.dll.
//
// InstallCrashHandler prepares everything the handler needs (paths, the
// restart command line, the report buffer, the minidump writer resolved from
// the system folder): at crash time the heap or the loader may be what broke.
#include <windows.h>

#include <cstddef>

#include "crash_report_text.h"

// Prepares the handler and makes it the unhandled-exception filter. Start-up
// calls it once, unless this run only delivers a crash report.
void InstallCrashHandler();

// Writes the report and the dump, starts the new copy and returns 0 (continue
// the search), so the platform's own crash handling then ends the process.
// Only the first crashing thread writes; others that crash meanwhile wait
// until it is done, at most kCrashWriterWaitMs (the writer may be stuck on a
// lock the other thread held when it crashed), and a crash inside the handler
// returns at once.
LONG WINAPI CrashHandler(EXCEPTION_POINTERS* pointers);

// The running system's name (OsVersionName) and "major.minor.build".
void WriteOsVersion(char* name, size_t nameSize, char* version, size_t versionSize);

// The version resource of the file at path, read through scratch (the handler
// keeps one ready). false, with version emptied, when the file has none or it
// does not fit in scratch.
bool ReadModuleVersion(const char* path, ModuleVersion* version, void* scratch, DWORD scratchSize);

// The new copy's command line: the quoted executable path, then " -CrashReport".
// false (no restart) when the crashed copy's own command line already holds
// "-CrashReport" (without the crash-report library that copy runs normally,
// and a crash at start would restart it without end), or when out is too small.
bool ComposeRestartCommandLine(const char* exePath, const char* ownCommandLine, char* out, size_t size);

constexpr DWORD kCrashWriterWaitMs = 5000;

// Lets one thread write the crash report.
class CrashReportGate {
public:
    enum Entry {
        kWrite,      // this thread writes; call Finish when done
        kReentered,  // this thread crashed while writing: return at once
        kWaited,     // another thread wrote; it has finished
        kGaveUp,     // another thread still writes after the bounded wait
    };
    // Creates the event other threads wait on, for at most waitMs each; at installation.
    bool Prepare(DWORD waitMs = kCrashWriterWaitMs);
    Entry Enter();
    void Finish();

private:
    volatile LONG m_nWriterThread = 0;
    HANDLE m_hFinished = nullptr;
    DWORD m_nWaitMs = kCrashWriterWaitMs;
};
