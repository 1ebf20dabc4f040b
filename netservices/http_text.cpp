/*
 * Pure text helpers for the HTTP client's two transports: each takes plain strings or buffers and
 * returns a new value, with no shared state and no call order to keep. RequestUrlPartsFrom builds
 * on BufferText and UrlQueryPart to turn the platform's cracked url buffers into the host, port
 * and object a WinINet request opens.
 */
#include "http_text.h"

#include <cstring>

namespace {

const char kWhiteSpace[] = " \t\r\n\v\f";

}  // namespace

std::string TrimWhiteSpace(const std::string& text) {
    size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(kWhiteSpace);
    // Example: "  ab \r\n" gives first 2 and last 3, so substr(2, 2) is "ab"; an all-white or
    // empty text has already returned "".
    return text.substr(first, last - first + 1);
}

std::string CookieFromExtraHeaders(const std::string& extraHeaders) {
    const std::string kName = "Cookie: ";
    size_t start = extraHeaders.find(kName);
    if (start == std::string::npos) return std::string();
    start += kName.size();
    size_t lineEnd = extraHeaders.find("\r\n", start);
    // Only the first "Cookie: " match counts: with "Cookie: a=1\r\nX: y\r\n" the value runs from
    // after the name to the CR LF, giving "a=1".
    return extraHeaders.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
}

std::string BuildRequestHeaders(const std::string& host, const std::string& method,
                                const std::string& extraHeaders) {
    std::string headers;
    if (!host.empty()) headers = "Host: " + host + "\r\n";
    if (method == "POST") headers += "Content-type: application/x-www-form-urlencoded\r\n";
    return headers + extraHeaders;
}

std::string UrlQueryPart(const std::string& url) {
    size_t mark = url.find('?');
    return mark == std::string::npos ? std::string() : url.substr(mark);
}

long CurlTimeoutSeconds(int timeoutMs) {
    long seconds = timeoutMs / 1000;
    // Integer division truncates: 8000 ms gives 8, 1500 gives 1, and 999, 0 or any negative value
    // gives 1.
    return seconds < 1 ? 1 : seconds;
}

std::string BufferText(const char* buffer, size_t size) {
    const void* zero = memchr(buffer, 0, size);
    // memchr never looks past size, so a full buffer with no zero byte yields all size bytes.
    return std::string(buffer, zero ? (const char*)zero - buffer : size);
}

RequestUrlParts RequestUrlPartsFrom(int scheme, const char* host, size_t hostSize,
                                    unsigned short port, const char* path, size_t pathSize,
                                    const std::string& url) {
    RequestUrlParts parts;
    parts.scheme = scheme;
    // hostSize - 1 keeps the buffer's last byte out of the text; a zero size is tested first so
    // the subtraction cannot wrap.
    parts.host = hostSize ? BufferText(host, hostSize - 1) : std::string();
    parts.port = port;
    parts.object = (pathSize ? BufferText(path, pathSize - 1) : std::string()) + UrlQueryPart(url);
    return parts;
}
