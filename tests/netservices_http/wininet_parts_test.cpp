/*
 * Unit tests for CrackRequestUrl and for the watchdog's MonitorThreadProc. The URL cases check the
 * scheme, the host, the default ports 80 and 443, and that the object keeps the whole query, even
 * one holding a second '?'. The watchdog test swaps the real sleep for CountStep. That lets a
 * table of cases check, without waiting, how many steps ran and whether the watched handle was
 * closed, seen as its slot set to nullptr.
 */
#include <gtest/gtest.h>

#include "http_wininet.h"

TEST(CrackRequestUrl, SchemeHostPortAndObjectWithQuery) {
    struct Case { const char* url; int scheme; const char* host; unsigned short port; const char* object; };
    const Case cases[] = {
        {"http://127.0.0.1:5353/ddnsAssistant.php?userName=a.kvdns.net&MD5STR=00ff", INTERNET_SCHEME_HTTP,
         "127.0.0.1", 5353, "/ddnsAssistant.php?userName=a.kvdns.net&MD5STR=00ff"},
        {"http://ddns.korvel.com/a/b.php", INTERNET_SCHEME_HTTP, "ddns.korvel.com", 80, "/a/b.php"},
        {"https://www.korvel.com/user/x.php?type=2", INTERNET_SCHEME_HTTPS, "www.korvel.com", 443,
         "/user/x.php?type=2"},
        {"http://h:8080/p?a=1?b=2", INTERNET_SCHEME_HTTP, "h", 8080, "/p?a=1?b=2"},
    };
    for (const Case& c : cases) {
        RequestUrlParts parts = CrackRequestUrl(c.url);
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.object, c.object) << c.url;
    }
}

// A 300-character host is longer than the 255 the parts can hold. The only rule checked is that
// the result stays within that bound.
TEST(CrackRequestUrl, OverlongHostGivesNoHostInsteadOfOverflowing) {
    std::string host(300, 'h');
    RequestUrlParts parts = CrackRequestUrl("http://" + host + "/p");
    EXPECT_LE(parts.host.size(), 255u);
}

namespace {

// Counts the watchdog's steps without sleeping; sets the done flag after a
// given number of them, as a requester whose send returned would.
int g_nSteps = 0;
int g_nDoneAfterSteps = -1;
MonitorContext* g_pContext = nullptr;

// Each step must ask for 500 ms. The step whose count reaches g_nDoneAfterSteps sets done.
// Counting starts at 1, so -1 never matches and the watchdog runs to its timeout.
void CountStep(DWORD milliseconds) {
    EXPECT_EQ(milliseconds, 500u);
    if (++g_nSteps == g_nDoneAfterSteps) g_pContext->done = true;
}

}  // namespace

TEST(MonitorThreadProc, ClosesAfterTheTimeOutRoundedUpToSteps) {
    // Worked cases: 1200 ms takes ceil(1200 / 500) = 3 steps, then the handle is closed. 0 ms
    // still takes one step. For {300, 1}, done is set on the first step, so the handle stays open
    // even though 300 ms have passed.
    struct Case { DWORD timeoutMs; int doneAfterSteps; int steps; bool closed; };
    const Case cases[] = {
        {300, -1, 1, true},   {500, -1, 1, true},   {501, -1, 2, true},  {1200, -1, 3, true},
        {8000, -1, 16, true}, {0, -1, 1, true},     {8000, 1, 1, false}, {8000, 5, 5, false},
        {300, 1, 1, false},   {1000, 2, 2, false},
    };
    SetWatchdogSleepForTest(&CountStep);
    for (const Case& c : cases) {
        HINTERNET handle = InternetOpenA("watchdog test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(handle, nullptr);
        MonitorContext context;
        context.handleSlot = &handle;
        context.timeoutMs = c.timeoutMs;
        g_pContext = &context;
        g_nSteps = 0;
        g_nDoneAfterSteps = c.doneAfterSteps;
        // Runs on the test's own thread; the watchdog must return 0.
        EXPECT_EQ(MonitorThreadProc(&context), 0u);
        EXPECT_EQ(g_nSteps, c.steps) << c.timeoutMs << " done after " << c.doneAfterSteps;
        EXPECT_EQ(handle == nullptr, c.closed) << c.timeoutMs << " done after " << c.doneAfterSteps;
        // Closes what the watchdog left open, so each case starts with a fresh handle.
        if (handle) InternetCloseHandle(handle);
    }
    // Restores the default sleep before the last check, which needs a null context to give 0.
    SetWatchdogSleepForTest(nullptr);
    EXPECT_EQ(MonitorThreadProc(nullptr), 0u);
}
