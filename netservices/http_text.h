#pragma once
// The pure part of the HTTP client: texts it builds and reads, on plain data.
#include <cstddef>
#include <string>

// White space (space, tab, CR, LF, VT, FF) removed from both ends.
std::string TrimWhiteSpace(const std::string& text);

// The cookie text of a libcurl request: the value of the first "Cookie: "
// line of the extra headers (up to its CR LF or the end); "" without one.
std::string CookieFromExtraHeaders(const std::string& extraHeaders);

// The header block of a WinINet request: "Host: <host>\r\n" when a host is
// given, the form content type for POST, then the extra lines as they stand.
std::string BuildRequestHeaders(const std::string& host, const std::string& method,
                                const std::string& extraHeaders);

// From the first "?" of the url to its end; "" when the url has none.
std::string UrlQueryPart(const std::string& url);

// libcurl takes whole seconds, where 0 would mean "no limit": a time-out
// under one second still bounds the transfer at one second.
long CurlTimeoutSeconds(int timeoutMs);

// The text a libcurl leg reports from its body buffer: up to the first zero
// byte, and never past the buffer's end (a full buffer carries no terminator).
std::string BufferText(const char* buffer, size_t size);

// Where a WinINet request goes, from its url.
struct RequestUrlParts {
    int scheme = 0;            // INTERNET_SCHEME_*; 4 = HTTPS
    std::string host;          // at most 255 characters
    unsigned short port = 0;   // the scheme's default when the url names none
    std::string object;        // path (at most 511 characters) and query part
};

// The parts from what the platform cracked into the host and path buffers
// (of hostSize and pathSize bytes, possibly unterminated when the url did not
// fit): each text ends at its first zero byte or before the buffer's last
// byte; the object is the path and the url's query part.
RequestUrlParts RequestUrlPartsFrom(int scheme, const char* host, size_t hostSize,
                                    unsigned short port, const char* path, size_t pathSize,
                                    const std::string& url);
