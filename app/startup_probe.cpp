/*
 * Measures start-up once per process. The first paint disarms the probe and, when the probe
 * variable names a file, posts a message to itself. The handler for that message appends the time
 * since process creation and the peak working set to the file, and may then quit.
 */
#include "startup_probe.h"

#include <psapi.h>

#include <cstdio>

namespace {

// Cleared on the first paint even without the variable, so later paints skip all work.
bool g_bProbeArmed = true;

bool ProbeFile(char* path, DWORD size) {
    DWORD length = GetEnvironmentVariableA("NIMBEX_STARTUP_PROBE", path, size);
    // A length of 0 means the variable is unset, and a length of size or more means it did not fit
    // the buffer.
    return length > 0 && length < size;
}

double MillisecondsSinceProcessCreation() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER a, b;
    a.LowPart = created.dwLowDateTime; a.HighPart = created.dwHighDateTime;
    b.LowPart = now.dwLowDateTime; b.HighPart = now.dwHighDateTime;
    // FILETIME counts 100 ns units: 12,345,000 units divided by 10,000 gives 1234.5 ms.
    return (double)(b.QuadPart - a.QuadPart) / 10000.0;
}

}  // namespace

void NoteWindowPainted(HWND hwnd) {
    if (!g_bProbeArmed) return;
    g_bProbeArmed = false;
    char path[MAX_PATH];
    // The message is posted so the measurement runs after the paint has finished.
    if (ProbeFile(path, sizeof(path))) PostMessageA(hwnd, WM_STARTUP_PROBE, 0, 0);
}

void HandleStartupProbeMessage() {
    char path[MAX_PATH];
    if (!ProbeFile(path, sizeof(path))) return;
    double elapsed = MillisecondsSinceProcessCreation();
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    if (FILE* out = fopen(path, "a")) {
        fprintf(out, "%.1f %llu\n", elapsed, (unsigned long long)counters.PeakWorkingSetSize);
        fclose(out);
    }
    char exitFlag[8];
    // A return of exactly 1 means a single character, so "10" does not quit.
    if (GetEnvironmentVariableA("NIMBEX_STARTUP_PROBE_EXIT", exitFlag, sizeof(exitFlag)) == 1 &&
        exitFlag[0] == '1')
        PostQuitMessage(0);
}
