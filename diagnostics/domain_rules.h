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

#include "domain_syntax.h"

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

// The override (when it is a dotted address), the provider's DNS service, its
// first two name servers, 114.114.114.114 and "" for the system's servers.
std::vector<std::string> DomainCheckServers(const std::string& overrideServer);
// The hint asking to log in with prefix + loginSuffix (ANSI).
std::string NatHintText(const std::string& prefix, const char* loginSuffix);
std::string NotRegisteredText(bool oemVendor);  // ANSI
std::string BadDomainText();                    // ANSI

constexpr const char* kFallbackCheckServer = "114.114.114.114";
