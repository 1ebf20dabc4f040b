// The HTTP client's texts: trimming a reply, the cookie of extra headers, the
// WinINet header block, the query part of a url, the text of a libcurl body
// buffer and the request parts from what the platform cracked into its host
// and path buffers. Buffers are heap blocks of exactly their size, so a read
// past their end is caught.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "http_text.h"

namespace {

bool IsWhiteSpace(char c) { return strchr(" \t\r\n\v\f", c) != nullptr && c != '\0'; }

std::vector<char> ConsumeBuffer(FuzzedDataProvider& input, size_t limit) {
    std::string text = input.ConsumeRandomLengthString(limit);
    return std::vector<char>(text.begin(), text.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string text = input.ConsumeRandomLengthString(2000);
    std::string trimmed = TrimWhiteSpace(text);
    FUZZ_CHECK(text.find(trimmed) != std::string::npos);
    FUZZ_CHECK(trimmed.empty() || (!IsWhiteSpace(trimmed.front()) && !IsWhiteSpace(trimmed.back())));

    std::string cookie = CookieFromExtraHeaders(text);
    FUZZ_CHECK(cookie.find("\r\n") == std::string::npos);
    std::string host = input.ConsumeRandomLengthString(300);
    std::string method = input.ConsumeBool() ? "POST" : "GET";
    BuildRequestHeaders(host, method, text);
    FUZZ_CHECK(CurlTimeoutSeconds(input.ConsumeIntegral<int>()) >= 1);

    std::vector<char> body = ConsumeBuffer(input, 2000);
    if (!body.empty()) {  // the client's buffer is never empty
        std::string bodyText = BufferText(body.data(), body.size());
        FUZZ_CHECK(bodyText.size() <= body.size() && bodyText.find('\0') == std::string::npos);
    }

    std::vector<char> hostBuffer = ConsumeBuffer(input, 256);
    std::vector<char> pathBuffer = ConsumeBuffer(input, 512);
    std::string url = input.ConsumeRemainingBytesAsString();
    std::string query = UrlQueryPart(url);
    FUZZ_CHECK(query.empty() || query[0] == '?');
    RequestUrlParts parts = RequestUrlPartsFrom(4, hostBuffer.data(), hostBuffer.size(), 80,
                                                pathBuffer.data(), pathBuffer.size(), url);
    FUZZ_CHECK(parts.host.size() < 256 && parts.host.find('\0') == std::string::npos);
    FUZZ_CHECK(parts.object.size() < 512 + url.size());
    return 0;
}
