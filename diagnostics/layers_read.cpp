/*
 * Fills the layer rows of one domain from the machine and carries out the fix a verdict names.
 * ReadLayers appends rows in table order: hosts lines, the resolver, the active connection's
 * servers, the provider's servers, then a public resolver. It then asks each row with a server
 * directly. Every network query goes through ReadBounded, so a hanging lookup costs at most its
 * bound and comes back Silent. FixStaleLayer turns a verdict into one action and localized report:
 * commenting out hosts lines rebuilt by StaleHostsLines, switching to the provider's DNS, or
 * flushing the cache.
 */
#include "layers_read.h"

#include <winsock2.h>
#include <windns.h>
#include <ws2tcpip.h>

#include <memory>
#include <mutex>

#include "ansi_text.h"
#include "diag_log.h"
#include "dns_answer.h"
#include "dns_change.h"
#include "dns_config.h"
#include "dns_switch.h"
#include "host_list.h"
#include "hosts_file.h"
#include "netsh_command.h"
#include "provider_endpoints.h"

namespace {

using LayerRead = void (*)(LayerRow&, const std::string&);

// What a bounded read shares with its thread; the last of the two to let go
// frees it, so a read past its bound ends by itself later.
struct BoundedRead {
    // Guards row between the caller, who reads it after the event, and the thread, which copies it
    // in and writes it back.
    std::mutex lock;
    LayerRow row;
    LayerRead read = nullptr;
    std::string domain;
    // Manual-reset and unsignalled. A failed creation leaves it null, and ReadBounded then starts
    // no thread.
    HANDLE finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~BoundedRead() {
        if (finished) CloseHandle(finished);
    }
};

DWORD WINAPI BoundedReadThread(LPVOID parameter) {
    // Takes over the heap copy of the shared pointer passed through CreateThread. This thread's
    // reference is therefore dropped when it returns, possibly after the caller has stopped
    // waiting.
    std::unique_ptr<std::shared_ptr<BoundedRead>> held(static_cast<std::shared_ptr<BoundedRead>*>(parameter));
    BoundedRead& state = **held;
    LayerRow result;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        // Works on a local copy so the lock is not held during the blocking read.
        result = state.row;
    }
    state.read(result, state.domain);
    std::lock_guard<std::mutex> hold(state.lock);
    state.row = result;
    // Signalled with the lock held and after the result is stored, so a caller woken by it reads
    // the finished row.
    SetEvent(state.finished);
    return 0;
}

// Runs read on a thread of its own and waits for it up to boundMs. The thread
// is the system's own, not a detached std::thread: under load the 32-bit
// build crashed as such a thread started, its start record holding no task
// (a read at address 0 in the library's thread entry).
LayerRow ReadBounded(LayerRow row, unsigned long boundMs, LayerRead read, const std::string& domain) {
    auto state = std::make_shared<BoundedRead>();
    state->row = row;
    state->read = read;
    state->domain = domain;
    // The thread's own reference, released by the thread; it is deleted here only when no thread
    // starts.
    auto* forThread = new std::shared_ptr<BoundedRead>(state);
    HANDLE thread = state->finished ? CreateThread(nullptr, 0, &BoundedReadThread, forThread, 0, nullptr) : nullptr;
    if (!thread) {
        delete forThread;
        row.state = LayerState::Silent;
        return row;
    }
    // Closing the handle does not stop the thread; completion is seen only through the event.
    CloseHandle(thread);
    // On timeout, the caller's copy is returned marked Silent with what it held on entry. The late
    // result goes into state and is freed with it.
    if (WaitForSingleObject(state->finished, boundMs) != WAIT_OBJECT_0) {
        WriteLog("layer query to %s for %s: no answer within %lu ms\n", row.server.c_str(), domain.c_str(), boundMs);
        row.state = LayerState::Silent;
        return row;
    }
    std::lock_guard<std::mutex> hold(state->lock);
    // The row as the read left it, with state and addresses set together.
    return state->row;
}

// The system resolver as a program asks it: hosts file and cache included.
void ResolverRead(LayerRow& row, const std::string& domain) {
    WSADATA data;
    // Each call starts and cleans up Winsock in a pair, so it stands on its own on any of these
    // short-lived threads.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        row.state = LayerState::Silent;
        return;
    }
    addrinfo hints = {}, *found = nullptr;
    // IPv4 only and one socket type, so each address comes once rather than once per protocol.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    int error = getaddrinfo(domain.c_str(), nullptr, &hints, &found);
    if (error == 0) {
        for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
            const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            // inet_ntoa gives dotted text, and AppendAddressOnce keeps only the first occurrence
            // of each address.
            AppendAddressOnce(row.addresses, inet_ntoa(address->sin_addr));
        }
        freeaddrinfo(found);
    }
    // Success with no IPv4 entry counts as no record, as do host-not-found and no-data. A
    // non-recoverable error is Failed; anything else, such as a temporary failure, is Silent.
    row.state = !row.addresses.empty() ? LayerState::Answer
                : error == WSAHOST_NOT_FOUND || error == WSANO_DATA || error == 0 ? LayerState::NoRecord
                : error == WSANO_RECOVERY                                         ? LayerState::Failed
                                                                                    : LayerState::Silent;
    WSACleanup();
}

// The server answered, with a failure instead of records: the rcodes other
// than "no such name".
bool ServerFailed(DNS_STATUS status) {
    return status == DNS_ERROR_RCODE_FORMAT_ERROR || status == DNS_ERROR_RCODE_SERVER_FAILURE ||
           status == DNS_ERROR_RCODE_NOT_IMPLEMENTED || status == DNS_ERROR_RCODE_REFUSED;
}

// One server asked directly, past the hosts file and the cache; the TTL is
// the smallest of the answer's A records.
void ServerRead(LayerRow& row, const std::string& domain) {
    IP4_ARRAY servers = {};
    servers.AddrCount = 1;
    servers.AddrArray[0] = inet_addr(row.server.c_str());
    PDNS_RECORD records = nullptr;
    DNS_STATUS status = DnsQuery_A(domain.c_str(), DNS_TYPE_A,
                                   DNS_QUERY_BYPASS_CACHE | DNS_QUERY_NO_HOSTS_FILE, &servers, &records, nullptr);
    if (status == 0) {
        for (const DNS_RECORD* record = records; record; record = record->pNext) {
            // Only A records in the answer section count; CNAME steps and additional records are
            // skipped.
            if (record->wType != DNS_TYPE_A || record->Flags.S.Section != DnsSectionAnswer) continue;
            in_addr address;
            address.s_addr = record->Data.A.IpAddress;
            AppendAddressOnce(row.addresses, inet_ntoa(address));
            // The first record replaces the initial -1, and later ones only lower it; e.g. TTLs
            // 300 and 120 give 120.
            if (row.ttl < 0 || (long)record->dwTtl < row.ttl) row.ttl = (long)record->dwTtl;
        }
        // A success carrying only other record types is treated as no record.
        row.state = row.addresses.empty() ? LayerState::NoRecord : LayerState::Answer;
    } else {
        // Name-error and no-records are absent records, and the rcodes ServerFailed lists are
        // Failed. Timeouts and unreachable servers fall to Silent.
        row.state = status == DNS_ERROR_RCODE_NAME_ERROR || status == DNS_INFO_NO_RECORDS ? LayerState::NoRecord
                    : ServerFailed(status)                                                  ? LayerState::Failed
                                                                                          : LayerState::Silent;
        WriteLog("layer query to %s for %s failed: %ld\n", row.server.c_str(), domain.c_str(), (long)status);
    }
    if (records) DnsRecordListFree(records, DnsFreeRecordList);
}

void AppendHostsRows(std::vector<LayerRow>& rows, const std::string& domain) {
    LayerRow row;
    row.kind = LayerKind::HostsFile;
    const std::string path = SystemHostsPath();
    std::string content;
    // A missing, too-large or unreadable file each gives one row and stops; only a file that was
    // read is searched.
    switch (ReadHostsFile(path, content)) {
    case HostsRead::Read: break;
    case HostsRead::Missing:
        row.state = LayerState::NoRecord;  // no file: nothing pinned
        rows.push_back(row);
        return;
    case HostsRead::TooLarge:
        row.state = LayerState::Unreadable;
        row.note = UiText("hosts文件过大，未读取");
        rows.push_back(row);
        return;
    case HostsRead::Unreadable:
        row.state = LayerState::Unreadable;
        row.note = UiText("hosts文件无法读取");
        rows.push_back(row);
        return;
    }
    const std::vector<HostsLine> lines = FindHostsLines(content, domain);
    for (const HostsLine& line : lines) {
        // One Answer row per matching line. It copies the base row and carries the line's number
        // and shown text, so StaleHostsLines can rebuild the HostsLine later.
        LayerRow pin = row;
        pin.state = LayerState::Answer;
        pin.addresses = {line.address};
        pin.line = line.number;
        pin.note = line.text;
        rows.push_back(pin);
    }
    // No matching line leaves a single NoRecord row, so the table still shows the hosts layer.
    if (lines.empty()) rows.push_back(row);
}

// The active connection's servers: its static ones when it has any (they
// win over DHCP's), else those the adapter got from DHCP.
void AppendConnectionRows(std::vector<LayerRow>& rows) {
    char first[kAddressTextSize] = {}, second[kAddressTextSize] = {};
    // first and second receive the adapter's DHCP-given servers. An empty GUID means no active
    // connection was found.
    const std::string guid = GetActiveAdapterGuid(first, second);
    LayerRow row;
    row.kind = LayerKind::ConnectionServer;
    if (guid.empty()) {
        row.state = LayerState::Unreadable;
        row.note = UiText("找不到活动的网络连接");
        rows.push_back(row);
        return;
    }
    std::vector<std::string> servers = SplitNameServerValue(GetAdapterNameServer(guid));
    // All rows from this connection share one origin: static when the adapter's own setting lists
    // servers, dhcp otherwise.
    row.origin = "static";
    if (servers.empty()) {
        row.origin = "dhcp";
        for (const char* server : {first, second})
            if (server[0]) servers.push_back(server);
    }
    for (const std::string& server : servers) {
        // Entries that are not dotted IPv4 are left out. A connection with no usable server adds
        // no connection row at all.
        if (!IsDottedIpv4(server)) continue;
        row.server = server;
        rows.push_back(row);
    }
}

// The DNS service's addresses as the program finds them (host.ini first);
// the name servers' names through the system resolver, as a server name
// given to a query is resolved.
void AppendProviderRows(std::vector<LayerRow>& rows, unsigned long boundMs) {
    LayerRow row;
    row.kind = LayerKind::ProviderServer;
    AddressList found;
    // Each IPv4 address found for the provider's DNS service becomes one row, with the service
    // name as origin.
    ResolveDomainCached(ProviderDnsServiceName, found, true);
    row.origin = ProviderDnsServiceName;
    for (const std::string& address : found) {
        if (!IsDottedIpv4(address)) continue;
        row.server = address;
        rows.push_back(row);
    }
    for (const char* name : ProviderNameServers) {
        row.origin = name;
        LayerRow lookup;
        // Each name server's name is resolved through the system resolver under the same bound;
        // only its first address is asked later.
        lookup = ReadBounded(lookup, boundMs, ResolverRead, name);
        row.server = lookup.addresses.empty() ? std::string() : lookup.addresses.front();
        // An unresolvable name still gets a row, marked Unreadable with a note, and ReadLayers
        // does not query it.
        if (row.server.empty()) {
            row.state = LayerState::Unreadable;
            row.note = UiText("名称无法解析");
        }
        rows.push_back(row);
        // row is reused for the next name, so the state and note set for a failed one are reset
        // after it is pushed.
        row.state = LayerState::NoRecord;
        row.note.clear();
    }
}

}  // namespace

std::vector<LayerRow> ReadLayers(const std::string& domain, unsigned long boundMs) {
    std::vector<LayerRow> rows;
    // An empty domain gives no rows at all.
    if (domain.empty()) return rows;
    AppendHostsRows(rows, domain);
    LayerRow resolver;
    resolver.kind = LayerKind::Resolver;
    // The resolver row has no server, so the direct-query loop below passes over it.
    rows.push_back(ReadBounded(resolver, boundMs, ResolverRead, domain));
    AppendConnectionRows(rows);
    AppendProviderRows(rows, boundMs);
    LayerRow publicRow;
    publicRow.kind = LayerKind::PublicResolver;
    publicRow.server = kPublicResolverAddress;
    rows.push_back(publicRow);
    // Rows are queried one after another, each with its own bound, so the total wait grows with
    // the number of servers.
    for (LayerRow& row : rows) {
        // Hosts rows, the resolver row and unreadable rows are not asked directly.
        if (row.server.empty() || row.kind == LayerKind::HostsFile || row.state == LayerState::Unreadable) continue;
        row = ReadBounded(row, boundMs, ServerRead, domain);
    }
    return rows;
}

std::string LayerFixButtonText(StaleLayer layer) {
    switch (layer) {
    case StaleLayer::HostsFile: return UiText("注释掉hosts行");
    case StaleLayer::ConnectionServer: return UiText("切换到服务商DNS");
    case StaleLayer::ResolverCache: return UiText("清除DNS缓存");
    // Empty for layers that FixStaleLayer does not repair.
    default: return std::string();
    }
}

std::vector<HostsLine> StaleHostsLines(const std::vector<LayerRow>& rows) {
    const std::vector<std::string> reference = ReferenceAddresses(rows);
    std::vector<HostsLine> lines;
    // Only single-address hosts rows with a line that differ from the reference are taken;
    // agreeing lines are left alone.
    for (const LayerRow& row : rows)
        if (row.kind == LayerKind::HostsFile && row.line > 0 && row.addresses.size() == 1 &&
            RowAgreement(row, reference) == Agreement::Differs)
            lines.push_back({row.line, row.addresses.front(), row.note});
    return lines;
}

LayerFixReport HostsFixReport(HostsFixResult result, const std::vector<HostsLine>& lines,
                              const std::string& backupPath) {
    std::string numbers, texts;
    for (const HostsLine& line : lines) {
        // Numbers are joined with commas and texts with a full-width semicolon, for the Fixed,
        // ReadOnly and WriteFailed messages.
        numbers += (numbers.empty() ? "" : ",") + std::to_string(line.number);
        texts += (texts.empty() ? "" : UiText("；")) + line.text;
    }
    switch (result) {
    case HostsFixResult::Fixed:
        return {LayerFixOutcome::Fixed,
                UiText(("已注释掉hosts文件第" + numbers + "行，原文件备份为 ").c_str()) + backupPath};
    case HostsFixResult::NothingToFix:
        return {LayerFixOutcome::NothingToDo, UiText("hosts文件中已没有需要注释的行")};
    case HostsFixResult::Changed:
        return {LayerFixOutcome::Failed,
                UiText("hosts文件在读取之后已被改动，未作修改。已重新读取，请查看新的结果后再试")};
    case HostsFixResult::ReadOnly:
        return {LayerFixOutcome::NoRights,
                UiText(("没有修改hosts文件的权限，请以管理员身份运行，或手动注释掉第" + numbers + "行：").c_str()) +
                    texts};
    case HostsFixResult::InUse:
        return {LayerFixOutcome::Failed, UiText("hosts文件正被其他程序占用，未作修改，请关闭该程序后再试")};
    case HostsFixResult::Unreadable:
        return {LayerFixOutcome::Failed, UiText("hosts文件无法读取，未作修改")};
    case HostsFixResult::NoBackup:
        return {LayerFixOutcome::Failed, UiText("无法在hosts文件旁边创建备份，hosts文件未作修改")};
    case HostsFixResult::WriteFailed:
        return {LayerFixOutcome::Failed,
                UiText(("无法写入hosts文件（可能被其他程序锁定），未能注释掉第" + numbers +
                        "行；修改前的文件已备份为 ").c_str()) +
                    backupPath};
    }
    // Reached only for a value outside HostsFixResult.
    return {LayerFixOutcome::Failed, UiText("修改hosts文件失败")};
}

LayerFixReport FixStaleLayer(const std::string& domain, const std::vector<LayerRow>& rows,
                             const LayersVerdict& verdict, const std::string& programKey) {
    LayerFixReport report;
    switch (verdict.layer) {
    case StaleLayer::HostsFile: {
        const std::vector<HostsLine> lines = StaleHostsLines(rows);
        std::string backup;
        // The hosts file is compared with lines before anything is written, so an edit made since
        // the rows were read gives Changed.
        const HostsFixResult result = CommentOutHostsLinesRead(SystemHostsPath(), domain, lines, backup);
        // Flushed after a successful edit so the resolver drops the answer it took from the
        // removed line; the flush result is not reported.
        if (result == HostsFixResult::Fixed) FlushDnsCache();
        report = HostsFixReport(result, lines, backup);
        break;
    }
    case StaleLayer::ConnectionServer:
        switch (ProviderDnsWorker(programKey)) {
        case DnsChangeOutcome::Switched: report = {LayerFixOutcome::Fixed, UiText("已切换到服务商DNS")}; break;
        case DnsChangeOutcome::NoProviderServer:
            report = {LayerFixOutcome::Failed, UiText("找不到可用的服务商DNS，未作改动")};
            break;
        // Any outcome of the switch other than the two above is reported as a rights problem.
        default: report = {LayerFixOutcome::NoRights, UiText("切换DNS失败，请以管理员身份运行")}; break;
        }
        break;
    case StaleLayer::ResolverCache:
        report = FlushDnsCache() ? LayerFixReport{LayerFixOutcome::Fixed, UiText("已清除DNS缓存")}
                                 : LayerFixReport{LayerFixOutcome::Failed, UiText("清除DNS缓存失败")};
        break;
    // None, NoReference, PublicResolver and Unreadable have no fix here.
    default: report = {LayerFixOutcome::NothingToDo, std::string()}; break;
    }
    // The outcome is logged as its enumeration value.
    WriteLog("layer fix for %s: %d\n", domain.c_str(), (int)report.outcome);
    return report;
}
