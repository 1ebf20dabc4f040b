/*
 * Looks up IPv4 addresses and single A or NS records through the platform resolver, reached
 * through two replaceable function pointers. QueryApart puts each query on its own short thread.
 * The returned record list is copied into plain records, and the dns_answer.h functions pick
 * addresses from those. NsLookup asks one explicit server, and ServerAddress turns that server's
 * text into an address. LookupAddresses and QueryDnsRecord can ask the system's servers instead.
 * ResolveViaLocalDns tries the machine's servers and then two provider servers, or calls
 * gethostbyname when the debug marker is present. Every path frees the record list through
 * g_pfnDnsFree, and several pair WSAStartup with WSACleanup around their work.
 */
#include "dns_lookup.h"

#include <cstdio>
#include <cstring>

#include "ansi_text.h"
#include "diag_log.h"
#include "dns_answer.h"
#include "provider_endpoints.h"

namespace {

// Every query and free goes through these pointers so that tests can swap in their own;
// SetDnsQueryForTest puts the platform functions back when it is given nullptr.
DnsQueryFunction g_pfnDnsQuery = &DnsQuery_A;
DnsFreeFunction g_pfnDnsFree = &DnsFree;

// Compared with each record's section flag so that answer-section records can be told apart from
// authority and additional ones.
constexpr DWORD kAnswerSection = DnsSectionAnswer;

// Dotted text as it stands, else the first address of the host name, else
// INADDR_NONE. Starts its own Winsock session for the name lookup.
IP4_ADDRESS ServerAddress(const std::string& server) {
    ULONG address = inet_addr(server.c_str());
    if (address != INADDR_NONE) return address;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return INADDR_NONE;
    const hostent* host = gethostbyname(server.c_str());
    // Only a four-byte IPv4 entry is copied; in every other case address keeps the INADDR_NONE
    // from the failed inet_addr and is returned as such.
    if (host && host->h_addrtype == AF_INET && host->h_length == 4 && host->h_addr_list[0])
        memcpy(&address, host->h_addr_list[0], sizeof(address));
    // Pairs with the WSAStartup above; Winsock counts these calls, so a session the caller opened
    // stays open.
    WSACleanup();
    return address;
}

// One DnsQuery_A call with what it returned.
struct QueryCall {
    const char* name;
    WORD type;
    DWORD options;
    PIP4_ARRAY servers;
    PDNS_RECORD answers;
    DNS_STATUS status;
};

// The thread's exit code is not used; the result travels back through the QueryCall.
DWORD WINAPI QueryThread(LPVOID parameter) {
    auto* call = static_cast<QueryCall*>(parameter);
    call->status = g_pfnDnsQuery(call->name, call->type, call->options, call->servers, &call->answers, nullptr);
    return 0;
}

// Every query runs on a short thread of its own. Wine keeps an explicit
// query's server as the querying thread's resolver configuration: the thread's
// later host-name lookups, its view of the machine's DNS servers and its
// queries to "the system's servers" would all go to that server, which need
// not know those names (the provider's DNS service does not know the
// provider's own host names). The wait is bounded by the resolver's own
// time-out for one server.
DNS_STATUS QueryApart(const char* name, WORD type, DWORD options, PIP4_ARRAY servers, PDNS_RECORD* answers) {
    // answers starts null so that a query which sets nothing still leaves the caller a pointer it
    // can test before freeing.
    QueryCall call = {name, type, options, servers, nullptr, 0};
    HANDLE thread = CreateThread(nullptr, 0, QueryThread, &call, 0, nullptr);
    if (!thread) {
        WriteLog("CreateThread failed for a DNS query: %lu\n", (unsigned long)GetLastError());
        // Without a thread the query runs on the calling thread, so the lookup still gets an
        // answer but keeps the side effect described above.
        QueryThread(&call);
    } else {
        // The wait must last until the thread ends, because call is on this stack frame and the
        // thread writes into it.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    *answers = call.answers;
    return call.status;
}

// The platform's text for a status, "" when it has none.
std::string SystemMessage(DNS_STATUS status) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text, hence the LocalFree below; length
    // excludes the terminating zero, and a trailing line break in the system text is kept.
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, status, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&text, 0, nullptr);
    std::string message = (length && text) ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    return message;
}

// The platform's record list as plain records.
DnsAnswer PlainAnswer(const DNS_RECORD* records) {
    DnsAnswer answer;
    // Follows the pNext chain in order; a null list gives an empty answer.
    for (const DNS_RECORD* record = records; record; record = record->pNext) {
        DnsAnswerRecord plain;
        plain.type = record->wType;
        plain.inAnswerSection = record->Flags.S.Section == kAnswerSection;
        // The address stays as the resolver stored it, in network byte order; types other than A
        // and NS keep DnsAnswerRecord's defaults for both fields.
        if (record->wType == DNS_TYPE_A) plain.address = record->Data.A.IpAddress;
        if (record->wType == DNS_TYPE_NS && record->Data.NS.pNameHost)
            plain.nameHost = record->Data.NS.pNameHost;
        answer.push_back(plain);
    }
    return answer;
}

}  // namespace

// Both overloads copy the platform records first, names included, so the record list can be freed
// once they return.
void AppendAnswerAddresses(const DNS_RECORD* records, AddressList& list) {
    AppendAnswerAddresses(PlainAnswer(records), list);
}

std::string FirstAddressOrNameServer(const DNS_RECORD* records) {
    return FirstAddressOrNameServer(PlainAnswer(records));
}

// DnsFailureCode decides the code (1 unreachable, 2 time-out, otherwise 3); codes 1 and 2 get
// fixed texts whatever the system says.
int DnsFailureResult(DNS_STATUS status, const std::string& systemText, std::string& message) {
    int code = DnsFailureCode(status);
    if (code == 1)
        message = UiText("连接服务器失败，请检查网络设置！");
    else if (code == 2)
        message = UiText("请求超时 ");
    // Some statuses have no system text; the user still gets a message.
    else if (systemText.empty())
        message = UiText("DNS 查询失败，错误码 ") + std::to_string((long)status);
    else
        FormatText(message, "%s", systemText.c_str());
    return code;
}

int NsLookup(AddressList& list, const char* server, const char* name, bool clear) {
    // The list is emptied before the arguments are checked, so a refused call with clear set still
    // leaves it empty.
    if (clear) list.clear();
    if (!server || !server[0] || !name || !name[0]) {
        WriteLog("Invalid parameters for %s\n", "nslookup");
        return 0;
    }
    WriteLog("Try to resolve: %s from name server:%s\n", name, server);
    IP4_ARRAY servers = {};
    servers.AddrCount = 1;
    // A server that does not resolve gives INADDR_NONE, and the query still goes ahead with that
    // address.
    servers.AddrArray[0] = ServerAddress(server);

    PDNS_RECORD answers = nullptr;
    // NO_HOSTS_FILE keeps local hosts entries out of the answer, so only the server's reply
    // counts.
    DNS_STATUS status = QueryApart(name, DNS_TYPE_A, DNS_QUERY_NO_HOSTS_FILE, &servers, &answers);
    if (status != 0) {
        std::string text = SystemMessage(status);
        if (!text.empty()) WriteLog("DnsQuery Failed: %s\n", text.c_str());
        // The record list is freed on a failed status too, in case the resolver returned one.
        if (answers) g_pfnDnsFree(answers, DnsFreeRecordList);
        return 0;
    }
    AppendAnswerAddresses(answers, list);
    if (answers) g_pfnDnsFree(answers, DnsFreeRecordList);
    // This is the whole list's size: with clear false, a list that held 2 addresses and gains 1
    // new one returns 3.
    return (int)list.size();
}

int LookupAddresses(const std::string& server, const std::string& name, AddressList& list) {
    if (!server.empty()) return NsLookup(list, server.c_str(), name.c_str(), true);
    list.clear();
    if (name.empty()) return 0;
    WriteLog("Try to resolve: %s from the system's name servers\n", name.c_str());
    PDNS_RECORD answers = nullptr;
    // A null server list sends the query to the system's servers; BYPASS_CACHE skips the resolver
    // cache.
    DNS_STATUS status = QueryApart(name.c_str(), DNS_TYPE_A, DNS_QUERY_BYPASS_CACHE, nullptr, &answers);
    if (status == 0) {
        AppendAnswerAddresses(answers, list);
    } else {
        std::string text = SystemMessage(status);
        if (!text.empty()) WriteLog("DnsQuery Failed: %s\n", text.c_str());
    }
    if (answers) g_pfnDnsFree(answers, DnsFreeRecordList);
    return (int)list.size();
}

int ResolveViaLocalDns(const char* name, AddressList& list, bool clear) {
    if (clear) list.clear();
    if (!name || !name[0]) return 0;
    // Starts Winsock for gethostbyname and for ServerAddress inside NsLookup; WSACleanup at the
    // end pairs with it on every path past this check.
    WSADATA data;
    int error = WSAStartup(MAKEWORD(2, 2), &data);
    if (error != 0) {
        WriteLog("WSAStartup failed with error code:%u\n", (unsigned)error);
        return 0;
    }
    if (DebugMarkerPresent()) {
        // gethostbyname goes through the system resolver, including the hosts file and cache.
        const hostent* host = gethostbyname(name);
        if (!host) {
            WriteLog("gethostbyname failed with lasterror:%u\n", (unsigned)GetLastError());
        } else if (host->h_addrtype == AF_INET && host->h_length == 4) {
            // Each IPv4 address of the entry is added once, as dotted text.
            for (char** entry = host->h_addr_list; *entry; ++entry) {
                IP4_ADDRESS address;
                memcpy(&address, *entry, sizeof(address));
                AppendAddressOnce(list, Ipv4Text(address));
            }
        }
    } else {
        AddressList servers;
        // The provider's servers are added only when the machine lists at least one server; with
        // none, no query is made and the list keeps what it had.
        if (GetDnsServerList(servers) > 0) {
            servers.push_back(ProviderNameServers[0]);
            servers.push_back(ProviderNameServers[1]);
            for (const std::string& server : servers)
                if (NsLookup(list, server.c_str(), name, clear) >= 1) break;
        }
    }
    WSACleanup();
    return (int)list.size();
}

int QueryDnsRecord(std::string server, std::string name, std::string& result,
                   std::string& message, WORD type) {
    WriteLog("Try to resolve: %s from name server:%s\n", name.c_str(), server.c_str());
    result.clear();
    WSADATA data;
    // The name check comes after startup, so the empty-name path below must call WSACleanup
    // itself.
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        message = UiText("网络库无法启动");
        return -1;
    }
    if (name.empty()) {
        message = UiText("域名为空");
        WSACleanup();
        return -1;
    }
    IP4_ARRAY servers = {};
    servers.AddrCount = 1;
    // With no server text the array is left unused and nullptr is passed below, which selects the
    // system's servers.
    if (!server.empty()) servers.AddrArray[0] = ServerAddress(server);

    PDNS_RECORD answers = nullptr;
    DNS_STATUS status = QueryApart(name.c_str(), type, DNS_QUERY_BYPASS_CACHE,
                                   server.empty() ? nullptr : &servers, &answers);
    int code = 0;
    if (status != 0) {
        std::string text = SystemMessage(status);
        if (!text.empty())
            WriteLog("DnsQuery failed:%s %d %ld, error message:%s\n", name.c_str(), (int)type,
                     (long)status, text.c_str());
        // On failure result stays empty and message gets the user text.
        code = DnsFailureResult(status, text, message);
    } else {
        // A successful query whose list has no A or NS record gives "" with code 0.
        result = FirstAddressOrNameServer(answers);
    }
    if (answers) g_pfnDnsFree(answers, DnsFreeRecordList);
    WSACleanup();
    return code;
}

void SetDnsQueryForTest(DnsQueryFunction query, DnsFreeFunction release) {
    // A null argument restores the matching platform function; the two can be replaced
    // independently.
    g_pfnDnsQuery = query ? query : &DnsQuery_A;
    g_pfnDnsFree = release ? release : &DnsFree;
}

// Delegates to the log module, which holds the debug-marker decision.
void ResetLookupMarkerForTest() {
    ResetLogSwitchForTest();
}
