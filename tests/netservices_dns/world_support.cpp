/*
 * Helpers for tests that run inside the network world: NXW_ values read from the environment, the
 * program's folder, the adapters' addresses, their registry values, and the commands that the
 * netsh.exe and ipconfig.exe doubles record. CommandsRecordedDuring clears the record file, runs
 * the action, and then starts a sentinel command through the netsh double. It waits for the
 * sentinel's line and for every double to end, then reads the file, sorted by start time, up to
 * the sentinel. The record file beside the program is the only state shared with the doubles.
 */
#include <winsock2.h>

#include "world_support.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <sstream>

#include "dns_config.h"
#include "registry_store.h"
#include "test_support.h"

namespace {

// The recorded command is compared with this exact text, so a double must record its command line
// as given.
constexpr const char* kSentinel = "netsh.exe nx-world-sentinel";

std::string RecordFile() { return RunDir() + "recorded_commands.txt"; }

// Lines "<start time>\t<command>", sorted by start time.
std::vector<std::pair<std::string, std::string>> ReadRecords() {
    // The text before the first tab is the start time and the text after it is the command; a line
    // without a tab is skipped.
    std::vector<std::pair<std::string, std::string>> records;
    std::istringstream lines(ReadFileBytes(RecordFile()));
    std::string line;
    while (std::getline(lines, line)) {
        // A CR LF line end would otherwise leave "\r" in the command, and it would never equal the
        // sentinel.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tab = line.find('\t');
        if (tab != std::string::npos) records.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    // Start times are compared as text, so they must sort lexically; the stable sort keeps file
    // order for equal times.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return records;
}

// Whether a recording double (netsh.exe or ipconfig.exe) is still running.
bool ADoubleRuns() {
    // Any process of either name counts, double or not; if no snapshot can be taken, the wait
    // simply ends.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
        found = lstrcmpiA(entry.szExeFile, "netsh.exe") == 0 || lstrcmpiA(entry.szExeFile, "ipconfig.exe") == 0;
    CloseHandle(snapshot);
    return found;
}

bool HasSentinel(const std::vector<std::pair<std::string, std::string>>& records) {
    for (const auto& record : records)
        if (record.second == kSentinel) return true;
    return false;
}

}  // namespace

std::string World(const char* name) {
    // For example, World("LOCAL1") reads NXW_LOCAL1.
    return EnvText((std::string("NXW_") + name).c_str());
}

std::string RunDir() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, length);
    // The slash is kept (find_last_of + 1); with no backslash, npos + 1 wraps to 0 and the result
    // is "".
    return file.substr(0, file.find_last_of('\\') + 1);
}

std::vector<std::pair<std::string, std::string>> AdapterAddresses() {
    std::vector<std::pair<std::string, std::string>> result;
    ULONG size = 0;
    // The first call only asks for the size; any result but ERROR_BUFFER_OVERFLOW, no adapters
    // included, gives an empty list.
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return result;
    std::vector<unsigned char> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return result;
    // An adapter with several addresses gives one pair per address.
    for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next)
        for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry; entry = entry->Next)
            result.emplace_back(adapter->AdapterName, entry->IpAddress.String);
    return result;
}

std::string AdapterGuidWithAddress(const std::string& address) {
    // The first adapter in list order wins.
    for (const auto& entry : AdapterAddresses())
        if (entry.second == address) return entry.first;
    return std::string();
}

void SetAdapterRegistry(const std::string& guid, const std::string& connectionName,
                        const std::string& nameServer) {
    // ASSERT_TRUE returns only from this helper; the calling test goes on after a failed write.
    ASSERT_TRUE(WriteRegistryString((kConnectionKeyPrefix + guid + "\\Connection").c_str(), "Name",
                                    connectionName));
    ASSERT_TRUE(WriteRegistryString((kTcpipInterfacesKey + guid).c_str(), "NameServer", nameServer));
}

std::vector<std::string> CommandsRecordedDuring(const std::function<void()>& action) {
    // Deleting first leaves only lines that doubles started from here on write.
    DeleteFileA(RecordFile().c_str());
    action();
    // A double started after the action sorts after everything the action
    // started (lines are ordered by process creation); under load an earlier
    // double may still be writing when the sentinel's line is there, so the
    // records are read once every double has ended.
    WinExec(kSentinel, SW_HIDE);
    // Waits up to 600 × 100 ms = 60 s for the sentinel's line.
    for (int i = 0; i < 600 && !HasSentinel(ReadRecords()); ++i) Sleep(100);
    // Then waits up to 200 × 50 ms = 10 s for the other doubles to finish writing.
    for (int i = 0; i < 200 && ADoubleRuns(); ++i) Sleep(50);
    std::vector<std::string> commands;
    bool sentinelSeen = false;
    for (const auto& record : ReadRecords()) {
        // Lines sorted after the sentinel belong to later doubles and are left out.
        if (record.second == kSentinel) {
            sentinelSeen = true;
            break;
        }
        commands.push_back(record.second);
    }
    EXPECT_TRUE(sentinelSeen) << "the recording doubles did not run";
    return commands;
}
