#pragma once
// The libcurl leg of the HTTP client. Each request initialises libcurl
// globally and cleans it up again (libcurl counts these calls).
#include <cstdio>
#include <string>

#include "http_request.h"

// The whole request through libcurl: the body text (its first 4096 bytes, up
// to the first zero byte), "" when nothing arrived, the transfer failed, the
// body went to the output file, or the method is neither "GET" nor "POST".
std::string CurlHttpRequest(const HttpRequestArgs& args);

// One transfer. stream: receives the body instead of buffer (may be null).
// cookie: set as the request's cookie when not null (also when empty).
// buffer: kCurlBodyBufferSize bytes, receives the body's first bytes and is
// zero-filled after them. Returns the body's length (0 when it went to the
// stream, nothing arrived or the transfer failed, e.g. timed out part-way),
// -1 when no libcurl handle could be made.
long CurlGet(const char* url, FILE* stream, const char* cookie, long seconds, char* buffer);
// The same as a form POST that sends postData (when not null) and reads the
// cookie file; it does not follow redirections.
long CurlPost(FILE* stream, const char* url, const char* postData, const char* cookie, long seconds,
              char* buffer);

// Test seam: while set, CurlHttpRequest makes no request and yields "", so
// every request goes on to the WinINet leg.
void SetCurlLegDisabledForTest(bool disabled);
