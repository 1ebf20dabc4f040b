#pragma once
// The login's first gate: is the typed domain well formed, registered with
// the provider and published? Provider domains (a customer label under one
// of the provider's suffixes) must resolve to something other than the
// address the provider gives a name that surely does not exist; own domains
// must have their parent zone delegated to the provider's name servers first.
// Runs on the login worker's thread; notices go through the login's view.
#include <winsock2.h>  // before windows.h
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class ILoginView;

// QueryDnsRecord's shape: 0 when the server answered (result: first A or NS record).
using DnsRecordQuery = std::function<int(const std::string& server, const std::string& name,
                                         std::string& result, std::string& message, WORD type)>;
// QueryUserRank's shape: 2 for a NAT account.
using UserRankQuery = std::function<int(const std::string& userName, std::string& natDomain)>;

struct DomainCheckSettings {
    std::string registryPath;  // the program key: QueryDNSServer, KorvelDomainSuffix
    bool oemVendor = false;    // a reseller build: the short not-registered text
    DnsRecordQuery queryRecord;  // empty: QueryDnsRecord
    UserRankQuery queryRank;     // empty: QueryUserRank
};

// True when the domain is registered and published. False: message says why
// (ANSI), or holds the last lookup's message when no server answered. view
// (may be null) shows the NAT hint and waits for the user.
bool CheckDomainResolution(const std::string& domain, ILoginView* view, std::string& message,
                           const DomainCheckSettings& settings);

// Pure parts, on plain data.

// Letters, digits, "-" and "." only, no "..", at most 253 characters and no
// label longer than 63. The empty domain passes.
bool PassesCharacterRule(const std::string& domain);
// Longer than 10 characters and ending in one of the provider's suffixes
// (exact case).
bool IsProviderDomain(const std::string& domain);
// The text after the first dot (the whole domain without one); "" when that
// holds no dot, so an own domain needs two dots.
std::string OwnDomainParent(const std::string& domain);
bool IsProviderNameServer(const std::string& name);
// Leading decimal digits of a registry text; anything else reads as 0.
int LeadingNumber(const std::string& text);
// The unregistered probe under the org suffix, or the net suffix when the
// KorvelDomainSuffix text reads as 1.
std::string ProbeName(const std::string& suffixSetting);
// The override (when it is a dotted address), the provider's DNS service, its
// first two name servers, 114.114.114.114 and "" for the system's servers.
std::vector<std::string> DomainCheckServers(const std::string& overrideServer);
// The label before the org suffix when an org domain resolved to a private
// 10. or 172. address; "" when no NAT hint applies.
std::string NatHintPrefix(const std::string& domain, const std::string& address);
// The hint asking to log in with prefix + loginSuffix (ANSI).
std::string NatHintText(const std::string& prefix, const char* loginSuffix);
std::string NotRegisteredText(bool oemVendor);  // ANSI
std::string BadDomainText();                    // ANSI

constexpr const char* kFallbackCheckServer = "114.114.114.114";
