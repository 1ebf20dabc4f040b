#pragma once
// The WinINet leg of the HTTP client: the same request through the
// platform's functions, with a watchdog thread that closes the request
// handle once the time-out has passed.
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <string>

#include "http_request.h"
#include "http_text.h"

// Splits url for InternetConnect and HttpOpenRequest. When the platform
// cannot crack it, prints "Error:InternetCrackUrl failed!" on stdout and
// returns what was filled.
RequestUrlParts CrackRequestUrl(const std::string& url);

// Shared by a requester and its watchdog; lives on the requester's stack,
// which waits for the watchdog thread to end before leaving.
struct MonitorContext {
    HINTERNET* handleSlot = nullptr;  // the requester's request handle
    DWORD timeoutMs = 0;
    std::atomic<bool> done{false};    // set by the requester once the send returned
};

// Watchdog thread: sleeps in 500 ms steps and ends when done is set. Once
// the time-out, rounded up to a multiple of 500 ms (at least 500 ms), has
// passed, it closes the handle in the slot and sets the slot to null, which
// makes a blocked send fail. Returns 0.
DWORD WINAPI MonitorThreadProc(LPVOID context);

// The whole request through WinINet: the body text, or the output file's
// path when the body went to that file; "" on every failure (a body cut
// short of its promised length or not ended within the time-out included),
// on a status other than 200 and for a method other than "GET" and "POST".
// A GET follows up to kHttpMaxRedirects redirections itself, the whole chain
// within the time-out; a POST follows none.
std::string WinInetHttpRequest(const HttpRequestArgs& args);

// Test seam: the watchdog's sleep for each step (nullptr restores Sleep).
using WatchdogSleep = void (*)(DWORD milliseconds);
void SetWatchdogSleepForTest(WatchdogSleep sleep);
