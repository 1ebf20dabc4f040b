#include "http_wininet.h"

#include <cstdio>
#include <cstdlib>

#include "diag_log.h"
#include "http_text.h"

#if defined(__i386__)
static_assert(sizeof(URL_COMPONENTSA) == 60, "the platform's 32-bit URL components record");
#endif

namespace {

void PlatformSleep(DWORD milliseconds) {
    Sleep(milliseconds);
}

WatchdogSleep g_pfnWatchdogSleep = &PlatformSleep;

// The three handles of one request, closed in reverse order on every path.
// The request slot is also the watchdog's: it may close that handle itself.
struct InternetHandles {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    ~InternetHandles() {
        if (request) InternetCloseHandle(request);
        if (connection) InternetCloseHandle(connection);
        if (session) InternetCloseHandle(session);
    }
};

// Certificates are not checked: ignore revocation, unknown authority, wrong
// usage, invalid common name and invalid date.
void RelaxSecurityFlags(HINTERNET request) {
    DWORD flags = 0;
    DWORD size = sizeof(flags);
    if (InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size)) {
        flags |= 0x3380;
        InternetSetOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof(flags));
    }
}

// The request's time-out as the transfer applies it.
DWORD TransferBound(DWORD timeoutMs) {
    return timeoutMs < kWatchdogStepMs ? kWatchdogStepMs : timeoutMs;  // 0 would mean no limit
}

// The watchdog alone does not bound a request everywhere: where closing the
// handle does not abort a send already waiting for its answer (Wine), the
// request would wait for the platform's own receive time-out. The request's
// send and receive time-outs bound it, and the reading of its body, too.
void BoundTransfer(HINTERNET request, DWORD timeoutMs) {
    timeoutMs = TransferBound(timeoutMs);
    InternetSetOptionA(request, INTERNET_OPTION_SEND_TIMEOUT, &timeoutMs, sizeof(timeoutMs));
    InternetSetOptionA(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeoutMs, sizeof(timeoutMs));
}

bool AddHeaders(HINTERNET request, const HttpRequestArgs& args) {
    std::string headers = BuildRequestHeaders(args.host, args.method, args.extraHeaders);
    if (headers.empty()) return true;
    if (HttpAddRequestHeadersA(request, headers.c_str(), (DWORD)headers.size(), HTTP_ADDREQ_FLAG_ADD))
        return true;
    WriteLog("Error:HttpAddRequestHeaders failed, lasterror:%u!\n", (unsigned)GetLastError());
    return false;
}

// Sends the request under the watchdog. A failed send waits for the
// watchdog's whole time-out; by then it has closed the request handle.
bool SendGuarded(InternetHandles& handles, const HttpRequestArgs& args, DWORD timeoutMs) {
    MonitorContext context;
    context.handleSlot = &handles.request;
    context.timeoutMs = timeoutMs;
    HANDLE watchdog = CreateThread(nullptr, 0, &MonitorThreadProc, &context, 0, nullptr);
    if (!watchdog) WriteLog("Create MonitorThreadProc failed!\n");

    BOOL sent = HttpSendRequestA(handles.request, nullptr, 0, (LPVOID)args.postData.data(),
                                 (DWORD)args.postData.size());
    if (!sent) WriteLog("Error:HttpSendRequest failed, lasterror:%u!\n", (unsigned)GetLastError());
    if (watchdog) {
        if (sent) context.done = true;
        WaitForSingleObject(watchdog, INFINITE);
        CloseHandle(watchdog);
    }
    return sent && handles.request;
}

// The status code of the answer; 0 (logged) when the platform cannot say.
int StatusCode(HINTERNET request) {
    char status[32] = {};
    DWORD length = 30;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, status, &length, nullptr)) {
        WriteLog("Error:WinHttpQueryHeaders for HTTP_QUERY_STATUS_CODE failed, last error:%u!\n",
                 (unsigned)GetLastError());
        return 0;
    }
    status[length < 31 ? length : 31] = '\0';
    return atoi(status);
}

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirection points, made absolute against the url that answered
// it; "" when the answer names no place.
std::string RedirectTarget(HINTERNET request, const std::string& url) {
    char location[2048] = {};
    DWORD length = sizeof(location) - 1;
    if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location, &length, nullptr) || !location[0])
        return std::string();
    char target[2048] = {};
    DWORD targetLength = sizeof(target);
    if (!InternetCombineUrlA(url.c_str(), location, target, &targetLength, ICU_NO_ENCODE))
        return std::string();
    return target;
}

// The length the answer promised, or -1 when it promised none (the body then
// ends where the connection does).
long long PromisedLength(HINTERNET request) {
    char text[32] = {};
    DWORD length = sizeof(text) - 1;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr)) return -1;
    char* end = nullptr;
    long long promised = strtoll(text, &end, 10);
    return end != text && promised >= 0 ? promised : -1;
}

// Reads the body in chunks of up to 1022 bytes: into the file when one is
// named (the result is then its path), else as text up to each chunk's first
// zero byte. A named file that cannot be opened is a failure. So is a body
// whose reading fails part-way (a time-out, a connection cut short), that
// ends before the length its answer promised (the platform reports such a
// cut as an ordinary end), or that has not ended once the request's time-out,
// counted from `started`, has passed (a server may keep sending forever): a
// cut body is no answer.
std::string ReadBody(HINTERNET request, const std::string& outputFile, DWORD started,
                     DWORD timeoutMs) {
    FILE* file = nullptr;
    if (!outputFile.empty()) {
        file = fopen(outputFile.c_str(), "wb");
        if (!file) return std::string();
    }
    const long long promised = PromisedLength(request);
    long long received = 0;
    std::string text;
    char chunk[1024];
    DWORD read = 0;
    bool ended = false;
    while (InternetReadFile(request, chunk, kWinInetReadChunk, &read) && read <= kWinInetReadChunk) {
        if (read == 0) {
            ended = true;
            break;
        }
        received += read;
        chunk[read] = '\0';
        if (file)
            fwrite(chunk, 1, read, file);
        else
            text += chunk;
        if (GetTickCount() - started >= TransferBound(timeoutMs)) break;
    }
    if (file) fclose(file);
    if (ended && promised >= 0 && received < promised) {
        WriteLog("Error:the body ended after %lld of %lld bytes!\n", received, promised);
        ended = false;
    }
    if (!ended) return std::string();
    return file ? outputFile : text;
}

// What one request of a chain left to do: its body, or where it was sent on.
struct HopResult {
    std::string body;
    std::string redirect;  // a GET's redirection, not yet followed
};

// One request of a chain that started at `started` and may take timeoutMs in
// all: connection, send and reading get only what is left of that time.
HopResult RequestOnce(const HttpRequestArgs& args, DWORD started, DWORD timeoutMs) {
    HopResult result;
    RequestUrlParts parts = CrackRequestUrl(args.url);
    DWORD elapsed = GetTickCount() - started;
    DWORD leftMs = timeoutMs == 0 ? 0 : (elapsed < timeoutMs ? timeoutMs - elapsed : 1);

    InternetHandles handles;
    handles.session = InternetOpenA(kWinInetUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!handles.session) return result;
    if (!InternetSetOptionA(handles.session, INTERNET_OPTION_CONNECT_TIMEOUT, &leftMs, sizeof(leftMs))) {
        WriteLog("Error %u in InternetSetOption.\n", (unsigned)GetLastError());
        return result;
    }
    handles.connection = InternetConnectA(handles.session, parts.host.c_str(), parts.port, nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!handles.connection) {
        WriteLog("Error:InternetConnect failed!\n");
        return result;
    }
    // Redirections are followed by WinInetHttpRequest, counted and within the
    // time-out: the platform's own following has no bound at all (Wine).
    DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (parts.scheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
    handles.request = HttpOpenRequestA(handles.connection, args.method.c_str(), parts.object.c_str(),
                                       nullptr, nullptr, nullptr, flags, 0);
    if (!handles.request) {
        WriteLog("Error:HttpOpenRequest failed!\n");
        return result;
    }
    RelaxSecurityFlags(handles.request);
    BoundTransfer(handles.request, leftMs);
    if (!AddHeaders(handles.request, args)) return result;
    if (!SendGuarded(handles, args, leftMs)) return result;
    int status = StatusCode(handles.request);
    if (status == 200) {
        result.body = ReadBody(handles.request, args.outputFile, started, timeoutMs);
        return result;
    }
    if (args.method == "GET" && IsRedirectStatus(status)) {
        result.redirect = RedirectTarget(handles.request, args.url);
        if (!result.redirect.empty()) return result;
    }
    if (status != 0) WriteLog("Status code is not 200\n");
    return result;
}

}  // namespace

RequestUrlParts CrackRequestUrl(const std::string& url) {
    char host[256] = {};
    char path[512] = {};
    char extra[1024] = {};
    URL_COMPONENTSA components = {};
    components.dwStructSize = sizeof(components);
    components.lpszHostName = host;
    components.dwHostNameLength = sizeof(host);
    components.lpszUrlPath = path;
    components.dwUrlPathLength = sizeof(path);
    components.lpszExtraInfo = extra;
    components.dwExtraInfoLength = sizeof(extra);
    if (!InternetCrackUrlA(url.c_str(), 0, ICU_ESCAPE, &components))
        printf("Error:InternetCrackUrl failed!\n");
    return RequestUrlPartsFrom(components.nScheme, host, sizeof(host), components.nPort, path,
                               sizeof(path), url);
}

DWORD WINAPI MonitorThreadProc(LPVOID param) {
    MonitorContext* context = static_cast<MonitorContext*>(param);
    if (!context) return 0;
    g_pfnWatchdogSleep(kWatchdogStepMs);
    DWORD elapsed = kWatchdogStepMs;
    if (context->done) return 0;
    while (elapsed < context->timeoutMs) {
        g_pfnWatchdogSleep(kWatchdogStepMs);
        elapsed += kWatchdogStepMs;
        if (context->done) return 0;
    }
    if (context->handleSlot && *context->handleSlot) {
        InternetCloseHandle(*context->handleSlot);
        *context->handleSlot = nullptr;
    }
    return 0;
}

std::string WinInetHttpRequest(const HttpRequestArgs& args) {
    if (args.url.empty() || (args.method != "GET" && args.method != "POST")) return std::string();
    const DWORD timeoutMs = args.timeoutMs > 0 ? (DWORD)args.timeoutMs : 0;
    const DWORD started = GetTickCount();
    HttpRequestArgs hop = args;
    for (int redirects = 0;; ++redirects) {
        HopResult result = RequestOnce(hop, started, timeoutMs);
        if (result.redirect.empty()) return result.body;
        if (redirects == kHttpMaxRedirects || GetTickCount() - started >= TransferBound(timeoutMs)) {
            WriteLog("Error:too many redirections, last to %s!\n", result.redirect.c_str());
            return std::string();
        }
        hop.url = result.redirect;
        hop.host.clear();  // the new place names its own host
    }
}

void SetWatchdogSleepForTest(WatchdogSleep sleep) {
    g_pfnWatchdogSleep = sleep ? sleep : &PlatformSleep;
}
