/*
 * Collects the report's facts from the machine and puts the finished text in a file or on the
 * clipboard. GatherSupportFacts calls NowText, WindowsVersionText, ReadLayers,
 * ReadActiveAdapterFacts and ReadLogTail; each of these falls back to an empty value when it
 * fails, and the report then shows that field or section as missing. SaveSupportReport names the
 * file from the local time and tries the Desktop first, then the program's folder. Both go through
 * SaveReportInFolder, which relies on WriteReportFile's create-new mode to step past names that
 * are already taken.
 */
#include "support_report_save.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "diag_log.h"
#include "dns_config.h"
#include "layers_read.h"
#include "settings.h"

namespace {

std::string WindowsVersionText() {
    // GetVersionEx answers as the manifest allows; the system library's own
    // call gives the real numbers.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto getVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    // RtlGetVersion returns 0 on success; any other answer, or a missing entry point, gives "",
    // which the report prints as "-".
    if (!getVersion || getVersion(&info) != 0) return std::string();
    char text[64];
    snprintf(text, sizeof(text), "%lu.%lu.%lu", (unsigned long)info.dwMajorVersion,
             (unsigned long)info.dwMinorVersion, (unsigned long)info.dwBuildNumber);
    return text;
}

std::string NowText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    return text;
}

// Both codes mean the name is taken, so SaveReportInFolder tries the next number instead of
// stopping.
bool IsTakenError(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// "name-n.txt" for "name.txt" (the number goes before the extension).
std::string NumberedName(const std::string& name, int n) {
    // Trace: "report.txt" with 2 gives "report-2.txt"; a name with no dot gets the suffix at its
    // end, so "report" gives "report-2".
    const size_t dot = name.find_last_of('.');
    const size_t at = dot == std::string::npos ? name.size() : dot;
    return name.substr(0, at) + "-" + std::to_string(n) + name.substr(at);
}

}  // namespace

std::vector<std::string> ReadLogTail(const std::string& path, size_t count) {
    // Shared read, write and delete access let the log's writer keep using its file while it is
    // read here.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    LARGE_INTEGER size = {};
    std::string tail;
    bool read = GetFileSizeEx(file, &size) != FALSE;
    // Example: a 300 KiB log is read from 256 KiB before its end, while a 10 KiB log is read from
    // offset 0.
    const LONGLONG start = size.QuadPart > (LONGLONG)kLogTailBytes ? size.QuadPart - kLogTailBytes : 0;
    LARGE_INTEGER at = {};
    at.QuadPart = start;
    read = read && SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    if (read) tail.resize((size_t)(size.QuadPart - start));
    size_t done = 0;
    while (read && done < tail.size()) {
        DWORD got = 0;
        read = ReadFile(file, &tail[done], (DWORD)(tail.size() - done), &got, nullptr) != FALSE;
        if (got == 0) break;  // the file was cut meanwhile
        done += got;
    }
    CloseHandle(file);
    // Any failed call yields no lines at all, not a partial tail.
    if (!read) return {};
    tail.resize(done);
    // start == 0 tells LastLinesOfTail that the tail is the whole file, so its first line is kept;
    // otherwise that first line is cut and is dropped.
    return LastLinesOfTail(tail, start == 0, count);
}

AdapterFacts ReadActiveAdapterFacts() {
    AdapterFacts facts;
    char first[kAddressTextSize] = {}, second[kAddressTextSize] = {};
    const std::string guid = GetActiveAdapterGuid(first, second);
    char gateway[kAddressTextSize] = {};
    GetDefaultGateway(gateway);
    // Without an active adapter GUID or a default gateway, the facts stay with found false.
    if (guid.empty() || !gateway[0]) return facts;
    facts.gateway = gateway;
    const std::string staticServers = GetAdapterNameServer(guid);
    // An adapter with no static name servers is taken to get them from DHCP; the servers listed
    // are the two that GetActiveAdapterGuid filled in.
    facts.dnsFromDhcp = staticServers.empty();
    if (first[0]) facts.dnsServers.push_back(first);
    if (second[0]) facts.dnsServers.push_back(second);

    ULONG size = 0;
    std::vector<unsigned char> buffer;
    // The first call only asks for the size. Any other answer, including no adapters, returns with
    // the gateway and DNS facts set but found still false.
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return facts;
    buffer.resize(size);
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) != ERROR_SUCCESS) return facts;
    for (const IP_ADAPTER_INFO* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        if (guid != adapter->AdapterName) continue;
        facts.found = true;
        const std::string connection = GetConnectionName(guid);
        // The connection name is preferred; the driver's description stands in when that name
        // cannot be read.
        facts.name = connection.empty() ? std::string(adapter->Description) : connection;
        for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry; entry = entry->Next)
            if (entry->IpAddress.String[0])
                facts.addresses.push_back(std::string(entry->IpAddress.String) + "/" + entry->IpMask.String);
    }
    return facts;
}

SupportFacts GatherSupportFacts(const std::string& domain) {
    SupportFacts facts;
    facts.time = NowText();
    facts.version = GetProgramVersion();
    facts.windowsVersion = WindowsVersionText();
    facts.domain = domain;
    if (!domain.empty()) facts.layers = ReadLayers(domain);
    facts.adapter = ReadActiveAdapterFacts();
    // Logging counts as on while its marker file exists.
    facts.loggingOn = GetFileAttributesA(kLogMarkerPath) != INVALID_FILE_ATTRIBUTES;
    if (facts.loggingOn) facts.logLines = ReadLogTail(kLogFilePath, kReportLogLines);
    return facts;
}

ReportWrite WriteReportFile(const std::string& path, const std::string& text, bool replace) {
    // CREATE_NEW decides "taken" in the same step as the creation: no file
    // that appears meanwhile is written over.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, replace ? CREATE_ALWAYS : CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any other error, such as a missing folder or no access, is Failed, which ends the numbering
    // in SaveReportInFolder.
    if (file == INVALID_HANDLE_VALUE) return IsTakenError(GetLastError()) ? ReportWrite::Exists : ReportWrite::Failed;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
    CloseHandle(file);
    // A short or failed write removes the file, so no truncated report is left behind.
    if (!ok) DeleteFileA(path.c_str());
    return ok ? ReportWrite::Written : ReportWrite::Failed;
}

std::string SaveReportInFolder(const std::string& folder, const std::string& name, const std::string& text) {
    for (int n = 1; n < 100; ++n) {
        const std::string path = folder + (n == 1 ? name : NumberedName(name, n));
        const ReportWrite result = WriteReportFile(path, text, false);
        if (result == ReportWrite::Written) return path;
        // Exists moves on to the next number; Failed ends the search at once, so the caller can
        // try another folder.
        if (result == ReportWrite::Failed) break;
    }
    return std::string();
}

std::string SaveSupportReport(const std::string& text) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string name =
        SupportReportFileName(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    char desktop[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop))) {
        const std::string path = SaveReportInFolder(std::string(desktop) + "\\", name, text);
        if (!path.empty()) return path;
    }
    const std::string path = SaveReportInFolder(GetProgramDir(), name, text);
    if (!path.empty()) return path;
    WriteLog("support report could not be saved: %lu\n", (unsigned long)GetLastError());
    return std::string();
}

bool CopyTextToClipboard(HWND owner, const std::string& text) {
    // Clipboard data must be movable global memory; the size includes the terminating zero.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) return false;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return false;
    }
    memcpy(target, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    // EmptyClipboard frees the previous contents and makes owner the clipboard's owner before the
    // new data is set.
    EmptyClipboard();
    bool placed = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    if (!placed) GlobalFree(memory);  // the clipboard owns it only once placed
    return placed;
}
