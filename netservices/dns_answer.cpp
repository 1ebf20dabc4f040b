/*
 * Turns resolver records into address texts and judges them. A records become dotted text,
 * duplicates are dropped, and answer lists are compared against the provider's reference set.
 * Failed query statuses are mapped to small result codes.
 */
#include "dns_answer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr long kStatusHostUnreachable = 10065;  // WSAEHOSTUNREACH
constexpr long kStatusTimeout = 1460;           // ERROR_TIMEOUT

}  // namespace

std::string Ipv4Text(uint32_t address) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&address);
    char text[16];
    snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

void AppendAddressOnce(std::vector<std::string>& list, const std::string& address) {
    if (!address.empty() && std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
}

void AppendAnswerAddresses(const DnsAnswer& answer, std::vector<std::string>& list) {
    for (const DnsAnswerRecord& record : answer)
        if (record.inAnswerSection && record.type == kDnsTypeA) AppendAddressOnce(list, Ipv4Text(record.address));
}

std::string FirstAddressOrNameServer(const DnsAnswer& answer) {
    for (const DnsAnswerRecord& record : answer) {
        if (record.type == kDnsTypeA) return Ipv4Text(record.address);
        if (record.type == kDnsTypeNs) return record.nameHost;
    }
    return std::string();
}

bool AddressesWithin(const std::vector<std::string>& answer, const std::vector<std::string>& reference) {
    // An empty answer counts as disagreeing, although it would pass the loop below.
    if (answer.empty()) return false;
    for (const std::string& address : answer)
        if (std::find(reference.begin(), reference.end(), address) == reference.end()) return false;
    return true;
}

int DnsFailureCode(long status) {
    // Example: 10065 gives 1, 1460 gives 2, and 0 or any other status gives 3.
    if (status == kStatusHostUnreachable) return 1;
    if (status == kStatusTimeout) return 2;
    return 3;
}
