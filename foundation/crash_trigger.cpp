// A crash on purpose, for the tests of the crash reporter.
//
//   NIMBEX_TEST_CRASH=write0   writes to address 0 on the calling thread.
//
// Start-up calls CrashIfRequestedForTest on the UI thread right after it has
// shown (with -autorun: hidden) the main window. Any other value, or none,
// does nothing; no user sets this variable by accident.
#include "crash_trigger.h"

#include <windows.h>

namespace {
int* volatile g_pNowhere = nullptr;  // volatile: the compiler cannot see the write is to address 0
}

void CrashIfRequestedForTest() {
    char mode[16];
    DWORD length = GetEnvironmentVariableA("NIMBEX_TEST_CRASH", mode, sizeof(mode));
    if (length == 0 || length >= sizeof(mode) || lstrcmpA(mode, "write0") != 0) return;
    *g_pNowhere = 0;
}
