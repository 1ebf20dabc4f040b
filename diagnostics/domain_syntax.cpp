/*
 * Pure text checks behind the domain gate: the character and length rule, matching of provider
 * suffixes and name servers, an own domain's parent zone, the probe name chosen from a registry
 * text, and the prefix used for the NAT hint.
 */
#include "domain_syntax.h"

#include <cstring>

#include "provider_endpoints.h"

namespace {

constexpr size_t kMaxDomainLength = 253;
constexpr size_t kMaxLabelLength = 63;
const char* const kNetSuffix = ProviderZoneSuffixes[0];
const char* const kOrgSuffix = ProviderZoneSuffixes[1];

bool EndsWith(const std::string& text, const char* suffix) {
    size_t length = strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

bool AllowedCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

}  // namespace

bool PassesCharacterRule(const std::string& domain) {
    if (domain.size() > kMaxDomainLength) return false;
    size_t labelLength = 0;
    for (size_t i = 0; i < domain.size(); ++i) {
        char c = domain[i];
        if (!AllowedCharacter(c)) return false;
        if (c == '.' && i + 1 < domain.size() && domain[i + 1] == '.') return false;
        // The count restarts at each dot, so a run of 64 characters between dots fails while 63
        // passes.
        labelLength = c == '.' ? 0 : labelLength + 1;
        if (labelLength > kMaxLabelLength) return false;
    }
    return true;
}

bool IsProviderDomain(const std::string& domain) {
    // A domain of ten characters or fewer is never a provider domain, whatever its suffix.
    if (domain.size() <= 10) return false;
    for (const char* suffix : ProviderZoneSuffixes)
        if (EndsWith(domain, suffix)) return true;
    return false;
}

std::string OwnDomainParent(const std::string& domain) {
    size_t dot = domain.find('.');
    std::string parent = dot == std::string::npos ? domain : domain.substr(dot + 1);
    return parent.find('.') == std::string::npos ? std::string() : parent;
}

bool IsProviderNameServer(const std::string& name) {
    for (const char* server : ProviderNameServers)
        if (name == server) return true;
    return false;
}

int LeadingNumber(const std::string& text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // The loop stops before the value can overflow: at most 100000000 times ten plus nine,
        // which stays below the int limit.
        if (value > 100000000) break;  // far beyond any meaningful value; no overflow
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string ProbeName(const std::string& suffixSetting) {
    return std::string(UnregisteredProbeLabel) + (LeadingNumber(suffixSetting) == 1 ? kNetSuffix : kOrgSuffix);
}

std::string NatHintPrefix(const std::string& domain, const std::string& address) {
    if (!EndsWith(domain, kOrgSuffix) || domain.size() <= strlen(kOrgSuffix)) return std::string();
    // An empty or shorter address matches neither start, since compare stops at the text's end.
    if (address.compare(0, 3, "10.") != 0 && address.compare(0, 4, "172.") != 0) return std::string();
    return domain.substr(0, domain.size() - strlen(kOrgSuffix));
}
