#pragma once
// Start-up measurement for the benchmark: when NIMBEX_STARTUP_PROBE names a
// file, the first completed paint of a window appends one line to it:
//   "<ms from process creation to first paint> <peak working set in bytes>"
// and with NIMBEX_STARTUP_PROBE_EXIT=1 the program then quits. Without the
// variable nothing is measured and nothing is written.
#include <windows.h>

// Call from the window procedure on WM_PAINT, after painting; only the first
// call per process measures.
void NoteWindowPainted(HWND hwnd);

// The message NoteWindowPainted posts to hwnd to run after the paint ends;
// pass it to HandleStartupProbeMessage.
constexpr UINT WM_STARTUP_PROBE = WM_APP + 0x3A1;
void HandleStartupProbeMessage();
