/*
 * Makes each HTTP request through libcurl first and, when that gives an empty body, again through
 * WinINet; HttpGetText wraps a GET with a fixed time-out and trims the text.
 */
#include "http_client.h"

#include "diag_log.h"
#include "http_curl.h"
#include "http_text.h"
#include "http_wininet.h"

std::string HttpGetText(const std::string& url, const std::string& host) {
    HttpRequestArgs args;
    args.url = url;
    args.method = "GET";
    args.timeoutMs = kHttpGetTextTimeoutMs;
    args.host = host;
    return TrimWhiteSpace(DoCurlHTTPRequest(args));
}

std::string DoCurlHTTPRequest(const HttpRequestArgs& args) {
    std::string body = CurlHttpRequest(args);
    WriteLog("DoCurlHTTPRequest:%s \n", body.c_str());
    if (body.empty()) body = WinInetHttpRequest(args);
    return body;
}
