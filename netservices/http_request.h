#pragma once
// One HTTP request as the client's two transports (libcurl, then WinINet)
// receive it, and the fixed values they share.
#include <cstddef>
#include <string>

struct HttpRequestArgs {
    std::string url;           // absolute, scheme http or https
    std::string method;        // "GET" or "POST", exact; anything else makes no request
    int timeoutMs = 0;         // bounds connecting and the whole request
    std::string postData;      // request body for POST
    std::string host;          // "Host" header value (WinINet leg only)
    std::string outputFile;    // receives the body; the result is then this path (WinINet leg)
    std::string extraHeaders;  // further header lines, each ending in CR LF (WinINet leg)
};

constexpr int kHttpGetTextTimeoutMs = 8000;
// Redirections a GET follows on either leg; one more is a failure. The whole
// chain stays within the request's time-out.
constexpr int kHttpMaxRedirects = 10;
constexpr size_t kCurlBodyBufferSize = 4096;  // only this much of a libcurl body is kept
constexpr const char* kCurlCookieFile = "/tmp/cookie.txt";
constexpr const char* kWinInetUserAgent = "Mozilla/4.0 (compatible; MSIE 6.00; Windows NT 5.2; Korvel)";
constexpr unsigned long kWinInetReadChunk = 1022;  // read into a 1024-byte buffer
constexpr unsigned long kWatchdogStepMs = 500;
