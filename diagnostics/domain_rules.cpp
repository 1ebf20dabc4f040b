/*
 * Decides whether a typed domain may be used to log in by querying a list of DNS servers in turn.
 * CheckDomainResolution applies the character rule and reads the override server and suffix
 * setting from the program key. It then builds a CDomainCheck that answers for each server with
 * Accepted, Refused or NextServer, and the first answer other than NextServer decides. Provider
 * domains go through ProviderTurn, which may first offer the NAT hint; other domains go through
 * OwnTurn. Both compare the domain's address with the address of a probe name.
 */
#include "domain_rules.h"

#include <winsock2.h>

#include <cstring>

#include "account_query.h"
#include "ansi_text.h"
#include "dns_lookup.h"
#include "login_view.h"
#include "provider_endpoints.h"
#include "registry_store.h"

namespace {

// DNS record type numbers for A and NS, passed through to the query.
constexpr WORD kTypeA = 1;
constexpr WORD kTypeNs = 2;
const char* const kNetSuffix = ProviderZoneSuffixes[0];
const char* const kOrgSuffix = ProviderZoneSuffixes[1];
const char* const kCcSuffix = ProviderZoneSuffixes[3];

// How one server's turn ended: an answer decided the check, or the next
// server is asked.
enum class Turn { Accepted, Refused, NextServer };

// Holds references to the caller's domain, message and settings, so it must not outlive
// CheckDomainResolution's arguments; every refusal writes its text into that message.
class CDomainCheck {
public:
    CDomainCheck(const std::string& domain, ILoginView* view, std::string& message,
                 const DomainCheckSettings& settings, std::string probe)
        : m_strDomain(domain), m_pView(view), m_rMessage(message), m_settings(settings),
          m_strProbe(std::move(probe)) {}

    Turn ProviderTurn(const std::string& server);
    Turn OwnTurn(const std::string& server);

private:
    // Uses the injected lookup when settings has one, else the real query.
    int Query(const std::string& server, const std::string& name, std::string& result, WORD type) {
        return m_settings.queryRecord ? m_settings.queryRecord(server, name, result, m_rMessage, type)
                                      : QueryDnsRecord(server, name, result, m_rMessage, type);
    }
    int Rank(const std::string& userName) {
        std::string natDomain;
        return m_settings.queryRank ? m_settings.queryRank(userName, natDomain)
                                    : QueryUserRank(userName, natDomain);
    }
    Turn Refuse(const std::string& text) {
        m_rMessage = text;
        return Turn::Refused;
    }
    bool NatHintConfirmed(const std::string& address);

    const std::string& m_strDomain;
    ILoginView* m_pView;
    std::string& m_rMessage;
    const DomainCheckSettings& m_settings;
    const std::string m_strProbe;
};

// Asks, when the NAT account exists, whether the user logs in again with the
// net (else the cc) form of the name. True when the user confirmed.
bool CDomainCheck::NatHintConfirmed(const std::string& address) {
    std::string prefix = NatHintPrefix(m_strDomain, address);
    if (prefix.empty()) return false;
    for (const char* suffix : {kNetSuffix, kCcSuffix}) {
        // Tries the net form before the cc form and asks only about the first that ranks as a NAT
        // account (2); with no view nothing is confirmed.
        if (Rank(prefix + suffix) != 2) continue;
        return m_pView && m_pView->ShowNotice(NatHintText(prefix, suffix));
    }
    return false;
}

Turn CDomainCheck::ProviderTurn(const std::string& server) {
    std::string address;
    int code = Query(server, m_strDomain, address, kTypeA);
    // Checked before the answer code, so a confirmed hint refuses the domain even when this
    // server's query failed.
    if (NatHintConfirmed(address)) return Refuse(UiText(u8"请重新登录"));
    if (code != 0) return Turn::NextServer;
    std::string probeAddress;
    if (Query(server, m_strProbe, probeAddress, kTypeA) != 0) return Turn::NextServer;
    // A domain that resolves to the same address as the unregistered probe, or to loopback, is
    // treated as unregistered.
    if (address == probeAddress || address == "127.0.0.1")
        return Refuse(NotRegisteredText(m_settings.oemVendor));
    return Turn::Accepted;
}

Turn CDomainCheck::OwnTurn(const std::string& server) {
    std::string parent = OwnDomainParent(m_strDomain);
    if (parent.empty()) return Refuse(BadDomainText());
    std::string nameServer;
    if (Query(server, parent, nameServer, kTypeNs) != 0) return Turn::NextServer;
    // An own domain whose parent zone is not delegated to one of the provider's name servers is
    // refused outright, not tried on the next server.
    if (!IsProviderNameServer(nameServer)) return Refuse(UiText(u8"输入域名无效！"));
    std::string address;
    if (Query(server, m_strDomain, address, kTypeA) != 0) return Turn::NextServer;
    std::string probeAddress;
    if (Query(server, m_strProbe, probeAddress, kTypeA) != 0) return Turn::NextServer;
    if (address == probeAddress) return Refuse(NotRegisteredText(m_settings.oemVendor));
    return Turn::Accepted;
}

}  // namespace

bool CheckDomainResolution(const std::string& domain, ILoginView* view, std::string& message,
                           const DomainCheckSettings& settings) {
    if (!PassesCharacterRule(domain)) {
        message = BadDomainText();
        return false;
    }
    std::string overrideServer, suffixSetting;
    ReadRegistryString(settings.registryPath.c_str(), "QueryDNSServer", overrideServer);
    ReadRegistryString(settings.registryPath.c_str(), "KorvelDomainSuffix", suffixSetting);
    CDomainCheck check(domain, view, message, settings, ProbeName(suffixSetting));
    const bool provider = IsProviderDomain(domain);
    for (const std::string& server : DomainCheckServers(overrideServer)) {
        Turn turn = provider ? check.ProviderTurn(server) : check.OwnTurn(server);
        // An acceptance or refusal from any server ends the loop. Only NextServer moves on, and
        // when every server gives it the result is false, with message holding what the last
        // lookup left.
        if (turn != Turn::NextServer) return turn == Turn::Accepted;
    }
    return false;
}

std::vector<std::string> DomainCheckServers(const std::string& overrideServer) {
    std::vector<std::string> servers;
    // inet_addr rejects text that is not a dotted address, so a host name in QueryDNSServer is
    // dropped rather than queried.
    if (!overrideServer.empty() && inet_addr(overrideServer.c_str()) != INADDR_NONE)
        servers.push_back(overrideServer);
    servers.push_back(ProviderDnsServiceName);
    servers.push_back(ProviderNameServers[0]);
    servers.push_back(ProviderNameServers[1]);
    servers.push_back(kFallbackCheckServer);
    servers.push_back("");
    return servers;
}

std::string NatHintText(const std::string& prefix, const char* loginSuffix) {
    std::string text = u8"该域名属于NAT版帐号，请使用 " + prefix + loginSuffix + u8" 重新登录；登录后可通过 " +
                       prefix + loginSuffix + u8" 或 " + prefix + kOrgSuffix + u8" 访问。";
    return UiText(text.c_str());
}

std::string NotRegisteredText(bool oemVendor) {
    return UiText(oemVendor ? u8"域名未注册。" : u8"域名未注册，请检查Vantel客户端是否登录或域名输入是否正确。");
}

std::string BadDomainText() {
    return UiText(u8"域名输入有误，请重新输入");
}
