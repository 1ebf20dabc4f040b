/*
 * Puts one A or AAAA question to one literal server address through c-ares and turns the outcome
 * into a DnsServerAnswer. QueryServerAddresses parses the server text, starts the library once per
 * process and Winsock for each call, then builds a channel with one try and the caller's time-out.
 * It issues the query and drives the channel with select until nothing is left in flight. The
 * reply callback writes into a Pending on the caller's stack, which collects the records'
 * addresses and smallest TTL. Any status but Answer leaves the result with no addresses and a ttl
 * of -1.
 */
#include "dns_server_query.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <ares.h>

#include "dns_answer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// DNS class IN and the A and AAAA record types, as numbered by the protocol.
constexpr int kClassIn = 1;
constexpr int kTypeA = 1;
constexpr int kTypeAaaa = 28;
// Capacity handed to the library's parsers; records beyond this many in one reply are not read.
constexpr int kMaxAddresses = 32;

// The library's global start is not thread-safe; it is made once per process.
bool StartLibrary() {
    static std::once_flag once;
    // Starts as a failure code, so only a successful ares_library_init makes later calls report
    // true.
    static int started = ARES_ENOTINITIALIZED;
    std::call_once(once, [] { started = ares_library_init(ARES_LIB_INIT_ALL); });
    return started == ARES_SUCCESS;
}

// "address" or "address#port" into the library's server record.
bool ParseServer(const std::string& server, ares_addr_port_node& node) {
    std::string address = server;
    int port = 53;
    const size_t hash = server.find('#');
    if (hash != std::string::npos) {
        address = server.substr(0, hash);
        port = atoi(server.c_str() + hash + 1);
        if (port <= 0 || port > 65535) return false;
    }
    memset(&node, 0, sizeof(node));
    // The same port serves UDP and the TCP retry of a truncated answer.
    node.udp_port = node.tcp_port = port;
    // IPv4 is tried first; an IPv6 literal fails here and is taken below, and a host name fails
    // both.
    if (ares_inet_pton(AF_INET, address.c_str(), &node.addr.addr4) == 1) {
        node.family = AF_INET;
        return true;
    }
    if (ares_inet_pton(AF_INET6, address.c_str(), &node.addr.addr6) == 1) {
        node.family = AF_INET6;
        return true;
    }
    return false;
}

DnsServerStatus StatusOf(int aresStatus) {
    switch (aresStatus) {
    case ARES_SUCCESS: return DnsServerStatus::Answer;
    case ARES_ENODATA: return DnsServerStatus::NoRecord;
    case ARES_ENOTFOUND: return DnsServerStatus::NoSuchName;
    case ARES_EREFUSED:
    case ARES_ENOTIMP: return DnsServerStatus::Refused;
    case ARES_ECONNREFUSED: return DnsServerStatus::Unreachable;
    case ARES_ETIMEOUT: return DnsServerStatus::Silent;
    default: return DnsServerStatus::ServerFailure;   // SERVFAIL, a bad or cut answer
    }
}

// The A or AAAA records of a reply: Record is the library's record with a TTL,
// parse its parser, address the record's address field of family af.
template <typename Record, typename Address>
int ReadRecords(int (*parse)(const unsigned char*, int, hostent**, Record*, int*), Address Record::*address, int af,
                const unsigned char* reply, int length, DnsServerAnswer& answer) {
    // count goes in as the array's capacity and comes back as the number of records parsed.
    Record records[kMaxAddresses];
    int count = kMaxAddresses;
    const int status = parse(reply, length, nullptr, records, &count);
    char text[INET6_ADDRSTRLEN] = {};
    // When parsing fails no record is read, and the status goes back to be mapped.
    for (int i = 0; status == ARES_SUCCESS && i < count; ++i) {
        ares_inet_ntop(af, &(records[i].*address), text, sizeof(text));
        AppendAddressOnce(answer.addresses, text);
        // The first record replaces the -1, then the smallest TTL is kept: TTLs 300 and 60 give
        // 60.
        answer.ttl = answer.ttl < 0 ? records[i].ttl : std::min<long>(answer.ttl, records[i].ttl);
    }
    return status;
}

void ReadAddresses(const unsigned char* reply, int length, DnsFamily family, DnsServerAnswer& answer) {
    int status = family == DnsFamily::V4
                     ? ReadRecords(&ares_parse_a_reply, &ares_addrttl::ipaddr, AF_INET, reply, length, answer)
                     : ReadRecords(&ares_parse_aaaa_reply, &ares_addr6ttl::ip6addr, AF_INET6, reply, length, answer);
    // A reply that parses but has no address of the family counts as no record.
    if (status == ARES_SUCCESS && answer.addresses.empty()) status = ARES_ENODATA;
    answer.status = StatusOf(status);
}

struct Pending {
    DnsFamily family;
    DnsServerAnswer answer;
};

// The reply buffer is valid only during this call, so the addresses are copied out here; failures
// such as time-outs arrive with their own status and no reply.
void OnReply(void* arg, int status, int, unsigned char* reply, int length) {
    auto* pending = static_cast<Pending*>(arg);
    if (status == ARES_SUCCESS)
        ReadAddresses(reply, length, pending->family, pending->answer);
    else
        pending->answer.status = StatusOf(status);
}

void RunUntilDone(ares_channel channel) {
    for (;;) {
        fd_set reads, writes;
        FD_ZERO(&reads);
        FD_ZERO(&writes);
        const int count = ares_fds(channel, &reads, &writes);
        // ares_fds returns the highest socket plus one, or 0 once no query is pending.
        if (count == 0) return;   // nothing in flight: the callback has run
        // With a null maximum, ares_timeout gives the time until the channel's next time-out,
        // which bounds the select.
        timeval wait = {}, *bound = ares_timeout(channel, nullptr, &wait);
        select(count, &reads, &writes, nullptr, bound);
        // Handles ready sockets and expired time-outs, so a silent server reaches the callback as
        // ARES_ETIMEOUT.
        ares_process(channel, &reads, &writes);
    }
}

}  // namespace

DnsServerAnswer QueryServerAddresses(const std::string& server, const std::string& name, DnsFamily family,
                                     unsigned timeoutMs) {
    Pending pending{family, {}};
    ares_addr_port_node node;
    // A bad name or server text is reported without any network traffic.
    if (name.empty() || !ParseServer(server, node)) {
        pending.answer.status = DnsServerStatus::BadServer;
        return pending.answer;
    }
    WSADATA data;
    // A failed library or Winsock start is reported as unreachable, since no socket can be made.
    if (!StartLibrary() || WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        pending.answer.status = DnsServerStatus::Unreachable;
        return pending.answer;
    }
    ares_options options = {};
    // Read in milliseconds because ARES_OPT_TIMEOUTMS is set below.
    options.timeout = static_cast<int>(timeoutMs);
    options.tries = 1;
    // NOCHECKRESP: a SERVFAIL or REFUSED ends the query as what it is; without
    // it the library takes it for a dead server and reports a refused connection.
    options.flags = ARES_FLAG_NOSEARCH | ARES_FLAG_NOALIASES | ARES_FLAG_NOCHECKRESP;
    ares_channel channel = nullptr;
    if (ares_init_options(&channel, &options, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_FLAGS) == ARES_SUCCESS) {
        // ParseServer zeroed the node, so its next link is null and the channel gets this single
        // server.
        if (ares_set_servers_ports(channel, &node) == ARES_SUCCESS) {
            ares_query(channel, name.c_str(), kClassIn, family == DnsFamily::V4 ? kTypeA : kTypeAaaa, &OnReply,
                       &pending);
            RunUntilDone(channel);
        } else {
            pending.answer.status = DnsServerStatus::BadServer;
        }
        // ares_destroy runs any callback still pending, so pending is never written after this
        // function returns.
        ares_destroy(channel);
    } else {
        pending.answer.status = DnsServerStatus::Unreachable;
    }
    WSACleanup();
    // Only an Answer keeps addresses and TTL; if the callback never ran, the default status Silent
    // stands.
    if (pending.answer.status != DnsServerStatus::Answer) pending.answer.addresses.clear(), pending.answer.ttl = -1;
    return pending.answer;
}

const char* DnsServerStatusName(DnsServerStatus status) {
    switch (status) {
    case DnsServerStatus::Answer: return "answer";
    case DnsServerStatus::NoRecord: return "no record";
    case DnsServerStatus::NoSuchName: return "no such name";
    case DnsServerStatus::ServerFailure: return "server failure";
    case DnsServerStatus::Refused: return "refused";
    case DnsServerStatus::Unreachable: return "unreachable";
    case DnsServerStatus::Silent: return "silent";
    case DnsServerStatus::BadServer: return "bad server";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}
