#include "http_wininet.h"

#include <cstdio>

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

bool StatusIsOk(HINTERNET request) {
    char status[32] = {};
    DWORD length = 30;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, status, &length, nullptr)) {
        WriteLog("Error:WinHttpQueryHeaders for HTTP_QUERY_STATUS_CODE failed, last error:%u!\n",
                 (unsigned)GetLastError());
        return false;
    }
    status[length < 31 ? length : 31] = '\0';
    if (strcmp(status, "200") != 0) {
        WriteLog("Status code is not 200\n");
        return false;
    }
    return true;
}

// Reads the body in chunks of up to 1022 bytes: into the file when one is
// named (the result is then its path), else as text up to each chunk's first
// zero byte. A named file that cannot be opened is a failure. So is a body
// whose reading fails part-way (a time-out, a connection cut short) or that
// has not ended once the request's time-out, counted from `started`, has
// passed (a server may keep sending forever): a cut body is no answer.
std::string ReadBody(HINTERNET request, const std::string& outputFile, DWORD started,
                     DWORD timeoutMs) {
    FILE* file = nullptr;
    if (!outputFile.empty()) {
        file = fopen(outputFile.c_str(), "wb");
        if (!file) return std::string();
    }
    std::string text;
    char chunk[1024];
    DWORD read = 0;
    bool ended = false;
    while (InternetReadFile(request, chunk, kWinInetReadChunk, &read) && read <= kWinInetReadChunk) {
        if (read == 0) {
            ended = true;
            break;
        }
        chunk[read] = '\0';
        if (file)
            fwrite(chunk, 1, read, file);
        else
            text += chunk;
        if (GetTickCount() - started >= TransferBound(timeoutMs)) break;
    }
    if (file) fclose(file);
    if (!ended) return std::string();
    return file ? outputFile : text;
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
    RequestUrlParts parts = CrackRequestUrl(args.url);

    InternetHandles handles;
    handles.session = InternetOpenA(kWinInetUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!handles.session) return std::string();
    DWORD timeoutMs = args.timeoutMs > 0 ? (DWORD)args.timeoutMs : 0;
    if (!InternetSetOptionA(handles.session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeoutMs, sizeof(timeoutMs))) {
        WriteLog("Error %u in InternetSetOption.\n", (unsigned)GetLastError());
        return std::string();
    }
    handles.connection = InternetConnectA(handles.session, parts.host.c_str(), parts.port, nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!handles.connection) {
        WriteLog("Error:InternetConnect failed!\n");
        return std::string();
    }
    DWORD flags = parts.scheme == INTERNET_SCHEME_HTTPS
                      ? INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID
                      : 0;
    handles.request = HttpOpenRequestA(handles.connection, args.method.c_str(), parts.object.c_str(),
                                       nullptr, nullptr, nullptr, flags, 0);
    if (!handles.request) {
        WriteLog("Error:HttpOpenRequest failed!\n");
        return std::string();
    }
    RelaxSecurityFlags(handles.request);
    BoundTransfer(handles.request, timeoutMs);
    if (!AddHeaders(handles.request, args)) return std::string();
    DWORD started = GetTickCount();
    if (!SendGuarded(handles, args, timeoutMs)) return std::string();
    if (!StatusIsOk(handles.request)) return std::string();
    return ReadBody(handles.request, args.outputFile, started, timeoutMs);
}

void SetWatchdogSleepForTest(WatchdogSleep sleep) {
    g_pfnWatchdogSleep = sleep ? sleep : &PlatformSleep;
}
