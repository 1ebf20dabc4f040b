#pragma once
// What the DNS lookups make of a resolver's answer, on plain records: no
// platform types here. dns_lookup.cpp hands the platform's record list over
// in this form.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kDnsTypeA = 1;
constexpr uint16_t kDnsTypeNs = 2;

struct DnsAnswerRecord {
    uint16_t type = 0;             // kDnsTypeA, kDnsTypeNs; other types are passed over
    bool inAnswerSection = false;  // not the authority or additional section
    uint32_t address = 0;          // A: the address as it lies in memory (network order)
    std::string nameHost;          // NS: the name server's host name
};
using DnsAnswer = std::vector<DnsAnswerRecord>;

// Dotted-decimal text of an address in network order.
std::string Ipv4Text(uint32_t address);
// Appends address unless it is "" or already in the list.
void AppendAddressOnce(std::vector<std::string>& list, const std::string& address);
// Appends the answer-section A records not yet in the list.
void AppendAnswerAddresses(const DnsAnswer& answer, std::vector<std::string>& list);
// The first A (dotted text) or NS (host name) record in any section; "" when none.
std::string FirstAddressOrNameServer(const DnsAnswer& answer);

// Whether an answer agrees with the provider's: it holds an address, and
// each of its addresses is among the reference, which is every address the
// provider's servers gave (their union). Round-robin servers rotate their
// answer on every query, and servers that each give one address of a set
// give different ones: order and count do not matter. The check and the
// layers both judge by this.
bool AddressesWithin(const std::vector<std::string>& answer, const std::vector<std::string>& reference);

// Result code of a failed query status: 1 server unreachable, 2 time-out, 3 any other.
int DnsFailureCode(long status);
