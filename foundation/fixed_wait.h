#pragma once
// The one sleep behind the product's fixed waits (10 s after each netsh.exe
// command, 1 s after a cache flush). Callers pass the product value; tests may
// scale every wait down, in process or, for programs they start, through the
// environment variable NIMBEX_FIXED_WAIT_PERCENT (read once per process).
#include <windows.h>

void FixedWait(DWORD milliseconds);

// The wait actually slept for a product value at a given scale in percent.
DWORD ScaledWait(DWORD milliseconds, unsigned percent);

// A product wait at this process's scale, for the fixed waits kept by a
// timer instead of a sleep (the relogin timer's 60 s). Never under one
// second, so that a scaled-down timer still comes after the messages of the
// moment it was armed.
DWORD FixedTimerMs(DWORD milliseconds);
constexpr DWORD kShortestFixedTimerMs = 1000;

// 100 restores the product values; 0 makes every wait return at once.
void SetFixedWaitPercentForTest(unsigned percent);

constexpr const char* kFixedWaitPercentVariable = "NIMBEX_FIXED_WAIT_PERCENT";
