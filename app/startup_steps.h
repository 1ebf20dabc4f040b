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
// waits up to waitMs for the holder's window. Run: this process is the first
// (running is nullptr); HandOver: running is the running copy's window; GiveUp:
// another start holds the mutex but showed no window in time.
enum class StartRole { Run, HandOver, GiveUp };
StartRole ClaimSingleInstance(DWORD waitMs, HWND& running);
constexpr DWORD kRunningCopyWaitMs = 10000;

// The UI library's trace lines go to the diagnostic log as well.
void RouteUiTraceToLog();
// The main window could not be built from skinZip: logs it and shows a plain
// system message box that names the file and asks for a reinstall.
void ReportUnusableSkin(const std::string& skinZip);
// Marks hwnd as the running copy.
void MarkRunningCopy(HWND hwnd);
