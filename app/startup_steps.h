#pragma once
// The steps of start-up that decide something, apart from the window.
#include <windows.h>

#include <string>

#include "startup_args.h"

// skinDir + "skin_new.zip", when present, replaces skinDir + "skin.zip" if it
// is a file that opens as an archive holding a main.xml that parses. Anything
// else would leave the program without a window at every later start: it is
// moved aside to "skin_new.zip.bad" (replacing an older one) and logged, and
// skin.zip stays. Failures of the delete or rename are not reported.
void SwapPendingSkin(const std::string& skinDir);
// The archive opens and holds main.xml as markup that parses; why not goes to
// the UI library's trace.
bool IsUsableSkinArchive(const std::string& zipPath);

// "<about text> Ver <file version>"; the about text may be empty.
std::string ComposeWindowTitle(const std::string& aboutText, const std::string& version);

// The first top-level window whose "Nimbex" property reads 1, or nullptr.
HWND FindRunningCopy();

// Single instance per desktop log-on. The named mutex Local\NimbexSingleInstance
// is taken first and kept for the process's life, so two starts at the same
// instant cannot both miss each other's window. A start that cannot take it
// waits up to waitMs for the holder's window or for the holder's end (the
// system gives the mutex up with its process). Run: this process is the first
// (running is nullptr); HandOver: running is the running copy's window; GiveUp:
// another copy holds the mutex but showed no window and did not end in time.
enum class StartRole { Run, HandOver, GiveUp, Wait };
StartRole ClaimSingleInstance(DWORD waitMs, HWND& running);
// One look at the instance: this start took the mutex (or there is none),
// a running copy's window answers, how long this start has waited so far.
// Wait: look again shortly.
StartRole DecideStartRole(bool instanceTaken, bool windowAnswers, DWORD waitedMs, DWORD waitMs);

// An exiting copy destroys its window first and then lets a DNS change under
// way finish its commands, for up to this long, still holding the instance.
constexpr DWORD kExitDnsChangeWaitMs = 60000;
// A start waits out such an exit (and the rest of the copy's end) before it
// gives up, so that a start right after an exit still shows the window.
constexpr DWORD kRunningCopyWaitMs = kExitDnsChangeWaitMs + 15000;

// After a hand-over: whether the running copy's window still stands a moment
// later. A copy that had just begun to exit destroys it at once; the start
// must then wait for that copy's end instead.
constexpr DWORD kHandOverSettleMs = 1000;
bool RunningCopyStays(HWND running, DWORD settleMs = kHandOverSettleMs);

// The UI library's trace lines go to the diagnostic log as well.
void RouteUiTraceToLog();
// The main window could not be built from skinZip: logs it and shows a plain
// system message box that names the file and asks for a reinstall.
void ReportUnusableSkin(const std::string& skinZip);
// Marks hwnd as the running copy.
void MarkRunningCopy(HWND hwnd);
