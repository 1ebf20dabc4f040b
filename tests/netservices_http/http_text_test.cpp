/*
 * Table-driven checks of the text helpers behind the HTTP client. They cover trimming, the cookie
 * taken from extra headers, the built request headers, the query part of a URL, the libcurl
 * time-out in seconds, and text taken from fixed buffers. They also cover the URL parts built from
 * cracked buffers that may lack a terminator.
 */
#include <gtest/gtest.h>

#include "http_text.h"

TEST(HttpText, TrimWhiteSpaceAtBothEnds) {
    struct Case { const char* text; const char* trimmed; };
    // Space, tab, CR, LF, VT and FF go at either end; inner spaces stay, and all-white text gives
    // "".
    const Case cases[] = {
        {" Result:01;0;;\r\n", "Result:01;0;;"},
        {"\t\v\f x y \n", "x y"},
        {" \r\n\t", ""},
        {"", ""},
        {"a", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimWhiteSpace(c.text), c.trimmed) << '"' << c.text << '"';
}

TEST(HttpText, CookieIsTheValueOfTheFirstCookieLine) {
    struct Case { const char* extra; const char* cookie; };
    // The value runs from after "Cookie: " to the line's CR LF or the text's end, and only the
    // first Cookie line counts.
    const Case cases[] = {
        {"", ""},
        {"X-A: 1\r\n", ""},
        {"Cookie: sid=7; lang=zh\r\nX-A: 1\r\n", "sid=7; lang=zh"},
        {"X-A: 1\r\nCookie: sid=7", "sid=7"},
        {"Cookie: a=1\r\nCookie: b=2\r\n", "a=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(CookieFromExtraHeaders(c.extra), c.cookie) << c.extra;
}

TEST(HttpText, RequestHeadersCarryHostFormTypeAndExtraLines) {
    struct Case { const char* host; const char* method; const char* extra; const char* headers; };
    // Lines come in this order: Host (left out for an empty host), then Content-type for POST
    // only, then the extra lines as given.
    const Case cases[] = {
        {"", "GET", "", ""},
        {"ddns.korvel.com:5353", "GET", "", "Host: ddns.korvel.com:5353\r\n"},
        {"", "POST", "", "Content-type: application/x-www-form-urlencoded\r\n"},
        {"h", "POST", "X-A: 1\r\n", "Host: h\r\nContent-type: application/x-www-form-urlencoded\r\nX-A: 1\r\n"},
        {"", "GET", "X-A: 1\r\n", "X-A: 1\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildRequestHeaders(c.host, c.method, c.extra), c.headers) << c.host << c.method;
}

TEST(HttpText, QueryPartRunsFromTheFirstQuestionMark) {
    // Later question marks stay inside the part; no mark gives "", and a bare "?" gives "?".
    EXPECT_EQ(UrlQueryPart("http://h:5353/a.php?x=1&y=?2"), "?x=1&y=?2");
    EXPECT_EQ(UrlQueryPart("http://h/a.php"), "");
    EXPECT_EQ(UrlQueryPart("http://h/a.php?"), "?");
}

// Regression: a time-out under one second became libcurl's 0, "no limit at all".
TEST(HttpText, CurlTimeoutIsWholeSecondsButNeverUnbounded) {
    // Milliseconds are divided down to whole seconds (8999 gives 8), with a floor of 1 so 300, 0
    // and -5 give 1.
    const int cases[][2] = {{8000, 8}, {8999, 8}, {1000, 1}, {300, 1}, {0, 1}, {-5, 1}};
    for (const auto& c : cases) EXPECT_EQ(CurlTimeoutSeconds(c[0]), c[1]) << c[0];
}

// Regression: a body filling the whole buffer left no terminator to stop at.
TEST(HttpText, BufferTextStopsAtZeroOrAtTheBufferEnd) {
    char full[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_EQ(BufferText(full, sizeof(full)), "abcdefgh");
    char zero[8] = {'a', 'b', '\0', 'd'};
    EXPECT_EQ(BufferText(zero, sizeof(zero)), "ab");
}

// The platform leaves a buffer unterminated when the url part did not fit.
TEST(HttpText, RequestPartsNeverReadPastTheCrackedBuffers) {
    // Each buffer gives at most size − 1 characters or stops at a zero first: host "abcd" of size
    // 4 gives "abc", and path stops at "/p".
    char host[4] = {'a', 'b', 'c', 'd'};
    char path[6] = {'/', 'p', '\0', 'x', 'y', 'z'};
    RequestUrlParts parts = RequestUrlPartsFrom(3, host, sizeof(host), 5353, path, sizeof(path),
                                                "http://abcd:5353/p?u=1");
    EXPECT_EQ(parts.scheme, 3);
    EXPECT_EQ(parts.host, "abc");
    EXPECT_EQ(parts.port, 5353);
    // The object is the cracked path followed by the query part of the full URL ("?u=1").
    EXPECT_EQ(parts.object, "/p?u=1");
    char unended[3] = {'/', 'q', 'r'};
    // An unterminated path of size 3 gives "/q"; the URL "x" has no "?", so nothing is appended.
    EXPECT_EQ(RequestUrlPartsFrom(1, host, 0, 80, unended, sizeof(unended), "x").object, "/q");
}
