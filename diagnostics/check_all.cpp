#include "check_all.h"

#include <winsock2.h>
#include <windns.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "ansi_text.h"
#include "diag_log.h"
#include "dns_answer.h"
#include "dns_change.h"
#include "dns_config.h"
#include "dns_lookup.h"
#include "fixed_wait.h"
#include "host_list.h"
#include "icmp_echo.h"
#include "provider_endpoints.h"
#include "registry_store.h"
#include "settings.h"

namespace {

// Address buffer of the pings: inet_ntoa text with room to spare.
constexpr size_t kPingAddressSize = 20;

bool ResolvesWebHost(const std::string& server) {
    std::string result, message;
    return QueryDnsRecord(server, ProviderWebHost, result, message, DNS_TYPE_A) == 0;
}

// The saved server, when it is a dotted IPv4 address: the text ends up in a
// netsh command line, so anything else is refused.
std::string SavedProviderServer(const std::string& programKey) {
    std::string saved;
    ReadRegistryString(programKey.c_str(), kProviderServerValue, saved);
    if (!saved.empty() && !IsDottedIpv4(saved)) {
        WriteLog("%s is not an IPv4 address, ignored: %s\n", kProviderServerValue, saved.c_str());
        return std::string();
    }
    return saved;
}

// Candidates come from DNS answers or from host.ini, which anyone may edit.
AddressList ProviderServerCandidates() {
    AddressList found, candidates;
    ResolveDomainCached(ProviderDnsServiceName, found, true);
    for (const std::string& address : found)
        if (IsDottedIpv4(address)) candidates.push_back(address);
    return candidates;
}

// One run of the check against a view that may ask it to stop.
class CheckRun {
public:
    CheckRun(ICheckAllView& view, const CIcmpEcho& icmp, const std::string& domain, const std::string& programKey)
        : m_view(view), m_icmp(icmp), m_domain(domain), m_programKey(programKey) {}

    void Run() {
        if (Stopped() || !NetworkStage()) return;
        if (!Pause(1000)) return;
        m_view.StartStageAnimation(kStageDns);
        if (!DnsStage()) return;
        m_view.ShowCheckStage(kDnsPassed);
        if (!Pause(800)) return;
        m_view.StartStageAnimation(kStageDnsCache);
        CacheStage();
    }

private:
    bool Stopped() { return m_view.ShouldStop(); }
    bool Pause(DWORD milliseconds) {
        FixedWait(milliseconds);
        return !Stopped();
    }
    void Fail(CheckStageReport stage) { m_view.ShowCheckStage(stage); }

    // Passes unless all four probe sites fail; shows 1 or 2.
    bool NetworkStage() {
        m_view.StartStageAnimation(kStageNetwork);
        int failures = 0;
        for (const char* site : ConnectivityProbeSites) {
            char address[kPingAddressSize] = {};
            DWORD roundTrip = 0;
            WORD bytes = 0;
            if (m_icmp.Ping(site, address, false, &roundTrip, &bytes) == -1)
                ++failures;
            else
                FixedWait(200);
            if (Stopped()) return false;
        }
        if (failures > 3) {
            Fail(kNetworkFailed);
            return false;
        }
        m_view.ShowCheckStage(kNetworkPassed);
        return true;
    }

    bool LocalAnswer() {
        char first[kAddressTextSize] = {}, second[kAddressTextSize] = {};
        GetActiveAdapterGuid(first, second);
        WriteLog("local dns :%s %s\n", first, second);
        std::string message;
        int code = QueryDnsRecord(first, m_domain, m_localAddress, message, DNS_TYPE_A);
        WriteLog("GetHostAddr return: %d, parse result:\"%s\" Server:%s\n", code, m_localAddress.c_str(), first);
        m_view.ReportAnswer(AnswerSource::LocalDns, first, m_localAddress);
        m_localServer = first;
        if (code == -1 || m_localAddress.empty()) {
            m_localServer = second;
            code = QueryDnsRecord(second, m_domain, m_localAddress, message, DNS_TYPE_A);
            WriteLog("GetHostAddr return: %d, parse result:\"%s\"\n", code, m_localAddress.c_str());
            m_view.ReportAnswer(AnswerSource::LocalDns, second, m_localAddress);
        }
        if (code == -1 || m_localAddress.empty()) {
            WriteLog("GetHostAddr %s %s failed,domain %s\n", first, second, m_domain.c_str());
            return false;
        }
        return true;
    }

    // Finds the provider server; false when there is none to ask at all.
    bool ProviderServer() {
        switch (FindProviderDnsServer(m_programKey, m_server)) {
        case ProviderDnsOutcome::NoCandidates:
            Fail(kDnsFailed);
            m_view.AddListRow(UiText("域名解析失败，请检查网络设置"), false);
            m_view.AddListRow("", true);
            // Without a saved server the query would go to the machine's
            // own servers and compare them with themselves.
            return !m_server.empty();
        case ProviderDnsOutcome::NoneUsable:
            Fail(kDnsFailed);
            return true;
        default:
            return true;
        }
    }

    bool ProviderAnswer() {
        std::string message;
        int code = QueryDnsRecord(m_server, m_domain, m_providerAddress, message, DNS_TYPE_A);
        WriteLog("GetHostAddr return: %d, parse result:\"%s\" Server:%s\n", code,
                 m_providerAddress.c_str(), m_server.c_str());
        m_view.ReportAnswer(AnswerSource::ProviderDns, m_server, m_providerAddress);
        if (code == -1 || m_providerAddress.empty()) {
            WriteLog("GetHostAddr korvel ns server failed,domain %s DNS:%s\n", m_domain.c_str(),
                     m_server.c_str());
            return false;
        }
        return true;
    }

    // The connection's own answer against the provider's; a failure shows 3.
    bool DnsStage() {
        if (!LocalAnswer()) {
            Fail(kDnsFailed);
            return false;
        }
        if (!Pause(100) || !ProviderServer() || Stopped()) return false;
        if (!ProviderAnswer()) {
            Fail(kDnsFailed);
            return false;
        }
        if (!Pause(100)) return false;
        if (!SameAnswers()) {
            Fail(kDnsFailed);
            return false;
        }
        return true;
    }

    // The connection's whole answer against the provider's (the layers'
    // rule): a domain behind several lines answers its addresses in a new
    // order each time, so two first addresses that differ may still be the
    // same answer. "" asks the system's servers, as the first query did.
    bool SameAnswers() {
        AddressList local;
        if (LookupAddresses(m_localServer, m_domain, local) == 0) local.push_back(m_localAddress);
        return WithinProviderAnswers(local);
    }

    // The provider's own servers may each give one address of a set: what the
    // chosen server gives comes first, and only an answer outside it asks the
    // provider's other DNS servers too, once; together they are the reference.
    bool WithinProviderAnswers(const AddressList& answer) {
        if (!m_bProviderAsked) {
            m_bProviderAsked = true;
            NsLookup(m_providerAddresses, m_server.c_str(), m_domain.c_str(), true);
            AppendAddressOnce(m_providerAddresses, m_providerAddress);
        }
        if (AddressesWithin(answer, m_providerAddresses)) return true;
        if (!m_bAllProvidersAsked) {
            m_bAllProvidersAsked = true;
            for (const std::string& server : ProviderServerCandidates())
                if (server != m_server) NsLookup(m_providerAddresses, server.c_str(), m_domain.c_str(), false);
        }
        return AddressesWithin(answer, m_providerAddresses);
    }

    bool IsProviderAddress(const std::string& address) {
        return !address.empty() && WithinProviderAnswers({address});
    }

    // The address the system resolver (cache, hosts file) gives, against the
    // provider's. The echo is sent too; only the address counts.
    void CacheStage() {
        char address[kPingAddressSize] = {};
        m_icmp.Ping(m_domain.c_str(), address, false, nullptr, nullptr);
        m_view.ReportAnswer(AnswerSource::Resolver, "", address);
        if (!Pause(100)) return;
        m_view.ShowCheckStage(IsProviderAddress(address) ? kDnsCachePassed : kDnsCacheFailed);
        if (!Pause(100)) return;
        m_view.CheckAllDone();
    }

    ICheckAllView& m_view;
    const CIcmpEcho& m_icmp;
    const std::string m_domain;
    const std::string m_programKey;
    std::string m_localAddress, m_providerAddress, m_server, m_localServer;
    AddressList m_providerAddresses;  // every address the provider's servers gave, once each
    bool m_bProviderAsked = false, m_bAllProvidersAsked = false;
};

}  // namespace


ProviderDnsOutcome FindProviderDnsServer(const std::string& programKey, std::string& server) {
    server = SavedProviderServer(programKey);
    if (!server.empty() && ResolvesWebHost(server)) return ProviderDnsOutcome::SavedUsable;

    srand((unsigned)time(nullptr));
    const size_t start = (size_t)rand();
    const AddressList candidates = ProviderServerCandidates();
    if (candidates.empty()) {
        WriteLog("Resolve localdns domain return empty,and the backup ip is useless\n");
        return ProviderDnsOutcome::NoCandidates;
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        server = candidates[(start + i) % candidates.size()];
        if (ResolvesWebHost(server)) {
            WriteRegistryString(programKey.c_str(), kProviderServerValue, server);
            return ProviderDnsOutcome::Discovered;
        }
    }
    WriteLog("All the ip resoved is useless\n");
    return ProviderDnsOutcome::NoneUsable;
}

void CheckAllWorker(ICheckAllView& view, const CIcmpEcho& icmp, const std::string& domain,
                    const std::string& programKey) {
    CheckRun(view, icmp, domain, programKey).Run();
}

std::string AnswerRowText(AnswerSource source, const std::string& server, const std::string& address) {
    static const char* const kSourceNames[] = {"本机DNS", "服务商DNS", "系统解析"};
    std::string row = kSourceNames[(int)source];
    if (source != AnswerSource::Resolver) row += " " + (server.empty() ? std::string("(系统默认)") : server);
    row += "：";
    row += address.empty() ? "无结果" : address;
    return UiText(row.c_str());
}
