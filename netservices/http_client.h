#pragma once
// HTTP requests to the provider's services. Each request is made first with
// libcurl; only when that yields no body is it made again, from the start,
// with WinINet. The result is the body text; "" means failure, whatever the
// cause. Runs on the caller's thread (WinINet adds a watchdog thread).
#include <string>

#include "http_request.h"

// GET with the given Host header value and an 8-second time-out; the body
// with white space removed from both ends, "" on failure.
std::string HttpGetText(const std::string& url, const std::string& host);

// libcurl leg, then the WinINet leg when libcurl yielded nothing. Logs
// "DoCurlHTTPRequest:<libcurl body> ".
std::string DoCurlHTTPRequest(const HttpRequestArgs& args);
