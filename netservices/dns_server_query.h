#pragma once
// One DNS question put to one named server, of either address family, that
// really reaches that server. The platform's DnsQuery_A takes IPv4 servers
// only, and under Wine 8 it sends a query aimed at a chosen IPv4 server to the
// first IPv6 server of resolv.conf whenever one is listed; this service sends
// its own packets (c-ares) over UDP, then TCP for a truncated answer.
//
// Contract: thread-safe, each call has its own resolver channel; nothing is
// cached and the hosts file is not read. server is a literal IPv4 or IPv6
// address, with an optional port after '#' ("::1#5353"). The call waits at
// most about timeoutMs (one try, then the TCP retry of a truncated answer).
#include <string>
#include <vector>

enum class DnsFamily { V4, V6 };   // A or AAAA

enum class DnsServerStatus {
    Answer,         // at least one address
    NoRecord,       // the name exists without an address of this family
    NoSuchName,     // NXDOMAIN
    ServerFailure,  // SERVFAIL, or an answer that cannot be read
    Refused,        // REFUSED or NOTIMP
    Unreachable,    // the server's port is closed, or no socket could be made
    Silent,         // no answer within the bound
    BadServer,      // not an address literal
};

struct DnsServerAnswer {
    DnsServerStatus status = DnsServerStatus::Silent;
    std::vector<std::string> addresses;   // text forms, in the answer's order, once each
    long ttl = -1;                        // the smallest record TTL; -1 without an answer
};

DnsServerAnswer QueryServerAddresses(const std::string& server, const std::string& name, DnsFamily family,
                                     unsigned timeoutMs);

// The status's name for logs and nxdiag ("answer", "no record", ...).
const char* DnsServerStatusName(DnsServerStatus status);
