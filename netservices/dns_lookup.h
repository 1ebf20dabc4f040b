#pragma once
// DNS lookups past the hosts file or the resolver cache, through the
// platform's DnsQuery_A with an explicit server. Server texts are dotted
// addresses or host names (their first address; 255.255.255.255 when they do
// not resolve). Called from worker threads; no shared state besides the
// debug-marker switch of ResolveViaLocalDns. Each query runs on a short thread
// of its own, so that no query to an explicit server changes how later names
// resolve on the calling thread (Wine keeps that server as the querying
// thread's resolver configuration).
#include <winsock2.h>
#include <windns.h>

#include <string>

#include "dns_config.h"

// A records of the answer section from one server, appended without
// duplicates. Returns the list's size; 0 on bad arguments or a failed query.
int NsLookup(AddressList& list, const char* server, const char* name, bool clear);

// Every answer-section A record of name from server, once each, into a list
// emptied first: NsLookup, except that "" asks the system's servers (past the
// cache, as QueryDnsRecord does) instead of being refused, so that the answer
// of a connection without a first server of its own can be compared as a
// whole. Returns the list's size; 0 when the query fails.
int LookupAddresses(const std::string& server, const std::string& name, AddressList& list);

// The machine's DNS servers one after another, then the provider's first two
// name servers, until one gives an address. With the debug marker present the
// system resolver answers instead. Returns the list's size.
int ResolveViaLocalDns(const char* name, AddressList& list, bool clear);

// One query of `type` (DNS_TYPE_A or DNS_TYPE_NS) to server ("" = the
// system's servers). result: the first A or NS record. Returns 0 on an
// answer, 1 server unreachable, 2 time-out, 3 other failure, -1 when Winsock
// cannot start or the name is empty; message is set for every non-zero code.
int QueryDnsRecord(std::string server, std::string name, std::string& result,
                   std::string& message, WORD type);

// The pure parts (dns_answer.h) over the platform's record list.
// Appends the answer-section A records not yet in the list.
void AppendAnswerAddresses(const DNS_RECORD* records, AddressList& list);
// The first A (dotted text) or NS (host name) record in any section; "" when none.
std::string FirstAddressOrNameServer(const DNS_RECORD* records);
// Result code and user message for a failed query status; systemText is the
// platform's text for the status ("" when it has none).
int DnsFailureResult(DNS_STATUS status, const std::string& systemText, std::string& message);

// Seam over the resolver. Wine answers every name-typed query (NS, CNAME)
// with 9502 and never gives 10065 or 1460, so those paths are tested here.
using DnsQueryFunction = DNS_STATUS(WINAPI*)(PCSTR, WORD, DWORD, PIP4_ARRAY, PDNS_RECORD*, PVOID*);
using DnsFreeFunction = void(WINAPI*)(PVOID, DNS_FREE_TYPE);
void SetDnsQueryForTest(DnsQueryFunction query, DnsFreeFunction release);  // nullptr: platform
// Forgets the debug-marker decision, as in a new process.
void ResetLookupMarkerForTest();
