#pragma once
// A crash on purpose, for the tests of the crash reporter (crash_trigger.cpp).
void CrashIfRequestedForTest();
