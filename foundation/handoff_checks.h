#pragma once
// Start-up hand-offs to the two companion libraries beside the executable:
// CrashReport.dll (a restart by the crash reporter only delivers its report)
// and AutoUpdate.dll (may take over to replace the program). Each call loads
// and frees its library afresh.
//
// Exports, all cdecl:
//   CrashReport.dll  unsigned char bShouldReportCrashAndQuit(const char* cmdLine)
//   AutoUpdate.dll   DWORD GetAuDllIdentity(void)
//                    int   DoAutoUpdate(const char* appName, HKEY root, const char* keyPath)
//                    void  RunAuApplet(void)
#include <windows.h>

// The identity an acceptable update library answers with.
constexpr DWORD kAutoUpdateIdentity = 0x4E584155;  // "NXAU"

// True when this run only reports a crash and must quit. Missing library or
// export: false.
bool CheckCrashReportMode(const char* cmdLine);

// DoAutoUpdate's result (non-zero: the updater takes over). An unusable update
// library (missing, wrong identity, no DoAutoUpdate) shows the missing-dependency
// box and ends the process with exit code 2: this call then never returns.
int HandOffToUpdater(const char* appName, const char* keyPath);

// Runs the update library's applet when it has one; nothing otherwise.
void RunUpdateApplet();

// Seam for tests: what happens when the update library is unusable.
using MissingDependencyAction = void (*)();
void SetMissingDependencyActionForTest(MissingDependencyAction action);
