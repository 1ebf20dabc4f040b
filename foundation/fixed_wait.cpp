/*
 * Scales the product's fixed waits by a percent that is either read once from the environment
 * variable or set by a test, and applies the result as a sleep or as a timer length kept at one
 * second or more.
 */
#include "fixed_wait.h"

#include <cstdlib>

namespace {

// -1: not decided yet; otherwise the scale in percent.
long g_nWaitPercent = -1;

unsigned WaitPercent() {
    if (g_nWaitPercent < 0) {
        long percent = 100;
        char text[16] = {};
        DWORD length = GetEnvironmentVariableA(kFixedWaitPercentVariable, text, sizeof(text));
        if (length > 0 && length < sizeof(text)) {
            char* end = nullptr;
            long parsed = strtol(text, &end, 10);
            // Only a whole number from 0 to 100 with nothing after it is taken; "50x", "-5", "150"
            // or an empty value leave the scale at 100.
            if (end != text && *end == '\0' && parsed >= 0 && parsed <= 100) percent = parsed;
        }
        g_nWaitPercent = percent;
    }
    return (unsigned)g_nWaitPercent;
}

}  // namespace

DWORD ScaledWait(DWORD milliseconds, unsigned percent) {
    if (percent >= 100) return milliseconds;
    // For example, 10000 ms at 25 percent gives 10000 * 25 / 100 = 2500 ms; the 64-bit product
    // cannot overflow for any DWORD.
    return (DWORD)((unsigned long long)milliseconds * percent / 100);
}

void FixedWait(DWORD milliseconds) {
    DWORD wait = ScaledWait(milliseconds, WaitPercent());
    if (wait > 0) Sleep(wait);
}

DWORD FixedTimerMs(DWORD milliseconds) {
    DWORD wait = ScaledWait(milliseconds, WaitPercent());
    return wait < kShortestFixedTimerMs ? kShortestFixedTimerMs : wait;
}

void SetFixedWaitPercentForTest(unsigned percent) {
    g_nWaitPercent = percent > 100 ? 100 : percent;
}
