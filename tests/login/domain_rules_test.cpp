/*
 * Tests the login's domain checks in two layers: the pure rules (character and length rule,
 * provider suffixes, parent zone, probe name, server list, NAT hint) against fixed tables, and the
 * whole CheckDomainResolution run. For the full run, FakeDns answers lookups from a map and
 * records every question, while the rank query answers from a set of NAT accounts. The registry
 * values the check reads are deleted before and after each test, so a value written by one test
 * never reaches another. Messages come back in the ANSI code page and are converted to UTF-8
 * before comparison.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "domain_rules.h"
#include "login/recording_view.h"
#include "registry_store.h"

namespace {

// Expected messages: kBad for domains refused before any lookup, and kNotRegistered when a
// provider domain resolves like the probe name or to loopback.
const std::string kBad = u8"域名输入有误，请重新输入";
const std::string kNotRegistered = u8"域名未注册，请检查Vantel客户端是否登录或域名输入是否正确。";
const std::string kProbeOrg = "NIMBEXPROBENOSUCHCUSTOMERLABEL.kvdns.org";
const std::string kProbeNet = "NIMBEXPROBENOSUCHCUSTOMERLABEL.kvdns.net";

struct DomainCase {
    std::string domain;
    // The provider and parent columns are only checked when passes is true, and the parent only
    // when provider is false.
    bool passes;        // character and length rule
    bool provider;      // takes the provider path
    std::string parent; // the own path's parent zone ("" refused)
};

TEST(DomainRules, CharactersLengthsSuffixesAndParents) {
    const std::string label63(63, 'a');
    // 63+1+63+1+63+1+57+4 = 253 characters, the longest that passes. Appending "x" makes 254,
    // which fails, and substr(64) drops the first label and its dot to give the parent.
    const std::string long253 = label63 + "." + label63 + "." + label63 + "." + std::string(57, 'b') + ".net";
    const DomainCase cases[] = {
        {"", true, false, ""},
        {"abc", true, false, ""},
        {"example.com", true, false, ""},
        {"www.example.com", true, false, "example.com"},
        {"a.b.example.com", true, false, "b.example.com"},
        {".example.com", true, false, "example.com"},
        {"my-host.kvdns.net", true, true, "kvdns.net"},
        {"-.kvdns.org", true, true, "kvdns.org"},
        {"x.kvdns.com", true, true, "kvdns.com"},
        {".kvdns.net", true, false, "kvdns.net"},     // 10 characters: not above the suffix
        {"a.kvdns.cc", true, false, "kvdns.cc"},      // 10 characters with the 9-character suffix
        {"ab.kvdns.cc", true, true, "kvdns.cc"},
        {"HOST.KVDNS.NET", true, false, "KVDNS.NET"}, // suffixes compare exactly
        {"host.kvdns.net.", true, false, "kvdns.net."},
        {".", true, false, ""},
        {"a..kvdns.net", false, false, ""},
        {"...", false, false, ""},
        {"a_b.kvdns.net", false, false, ""},
        {"a b.kvdns.net", false, false, ""},
        {"a/b.kvdns.net", false, false, ""},
        {"a@b.kvdns.net", false, false, ""},
        {u8"中文.kvdns.net", false, true, ""},
        {label63 + ".kvdns.net", true, true, "kvdns.net"},
        {label63 + "a.kvdns.net", false, true, ""},
        {long253, true, false, long253.substr(64)},
        {long253 + "x", false, false, ""},
        {std::string(300, 'a'), false, false, ""},
    };
    for (const DomainCase& c : cases) {
        SCOPED_TRACE(c.domain.substr(0, 40) + " (" + std::to_string(c.domain.size()) + ")");
        EXPECT_EQ(PassesCharacterRule(c.domain), c.passes);
        // A domain that fails the character rule never reaches the provider or parent checks.
        if (!c.passes) continue;
        EXPECT_EQ(IsProviderDomain(c.domain), c.provider);
        if (!c.provider) {
            EXPECT_EQ(OwnDomainParent(c.domain), c.parent);
        }
    }
}

TEST(DomainRules, ProbeSuffixServerListAndNatHint) {
    // "1", "01" and "1x" all read as the number 1 and select the net probe. Empty text, "x", "2",
    // "11" and a number too large for any int all select org.
    const std::pair<const char*, const std::string*> suffixes[] = {
        {"", &kProbeOrg}, {"1", &kProbeNet}, {"01", &kProbeNet}, {"1x", &kProbeNet},
        {"x", &kProbeOrg}, {"2", &kProbeOrg}, {"11", &kProbeOrg}, {"99999999999999", &kProbeOrg}};
    for (const auto& s : suffixes) EXPECT_EQ(ProbeName(s.first), *s.second) << s.first;

    const std::vector<std::string> base = {"localdns.korvel.com", "ns1.korvel.com", "ns1.korvel.cn",
                                           "114.114.114.114", ""};
    EXPECT_EQ(DomainCheckServers(""), base);
    EXPECT_EQ(DomainCheckServers("dns.example.com"), base) << "a host name is no override";
    EXPECT_EQ(DomainCheckServers("255.255.255.255"), base);
    std::vector<std::string> withOverride = base;
    withOverride.insert(withOverride.begin(), "127.0.0.9");
    EXPECT_EQ(DomainCheckServers("127.0.0.9"), withOverride);

    // The prefix is the domain without ".kvdns.org". As checked here, it is given for 10.x and
    // 172.16.x addresses but not for 192.168.x, a .net domain or an empty address.
    EXPECT_EQ(NatHintPrefix("home.kvdns.org", "10.1.2.3"), "home");
    EXPECT_EQ(NatHintPrefix("a.b.kvdns.org", "172.16.0.1"), "a.b");
    EXPECT_EQ(NatHintPrefix("home.kvdns.org", "192.168.1.1"), "");
    EXPECT_EQ(NatHintPrefix("home.kvdns.net", "10.1.2.3"), "");
    EXPECT_EQ(NatHintPrefix("home.kvdns.org", ""), "");
    const std::string hint = AnsiToUtf8(NatHintText("home", ".kvdns.cc"));
    EXPECT_NE(hint.find("home.kvdns.cc"), std::string::npos) << hint;
    EXPECT_NE(hint.find("home.kvdns.org"), std::string::npos) << hint;
}

// Answers from a table instead of the network (Wine cannot read NS answers),
// and records every question as "server name type".
class FakeDns {
public:
    // Keys are "name type", with type 1 for address records and 2 for name server records, as the
    // tests use them.
    std::map<std::string, std::string> records;  // "name type" -> result
    std::set<std::string> silentServers;
    std::vector<std::string> asked;

    DnsRecordQuery Query() {
        // The lambda captures this, so the FakeDns must outlive any settings holding the query;
        // the fixture keeps both as members. The result is cleared first, so a failed answer never
        // carries an address. Silent servers return 2 with a timeout message, and unknown names
        // return 3.
        return [this](const std::string& server, const std::string& name, std::string& result,
                      std::string& message, WORD type) {
            asked.push_back(server + " " + name + " " + std::to_string(type));
            result.clear();
            if (silentServers.count(server)) {
                message = UiText(u8"请求超时 ");
                return 2;
            }
            auto found = records.find(name + " " + std::to_string(type));
            if (found == records.end()) {
                message = "no such name";
                return 3;
            }
            result = found->second;
            return 0;
        };
    }
};

class DomainCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.registryPath = kKey;
        settings.queryRecord = dns.Query();
        // The rank query answers 2 for a user in natAccounts and 0 otherwise. Every user asked is
        // recorded so the tests can see the order in which suffixes were tried.
        settings.queryRank = [this](const std::string& user, std::string&) {
            rankQuestions.push_back(user);
            return natAccounts.count(user) ? 2 : 0;
        };
        // Deleting the values here, not only in TearDown, also clears values left behind by an
        // aborted earlier run.
        DeleteRegistryValue(kKey, "QueryDNSServer");
        DeleteRegistryValue(kKey, "KorvelDomainSuffix");
        dns.records[kProbeOrg + " 1"] = "10.7.0.250";
        dns.records[kProbeNet + " 1"] = "10.7.0.251";
    }
    void TearDown() override {
        DeleteRegistryValue(kKey, "QueryDNSServer");
        DeleteRegistryValue(kKey, "KorvelDomainSuffix");
    }
    bool Check(const std::string& domain) {
        // The sentinel shows whether the check wrote a message at all; a passing provider domain
        // leaves it unchanged.
        message = "untouched";
        bool passed = CheckDomainResolution(domain, &view, message, settings);
        message = AnsiToUtf8(message);
        return passed;
    }

    static constexpr const char* kKey = "SOFTWARE\\Korvel\\NimbexLoginTest";
    FakeDns dns;
    DomainCheckSettings settings;
    CRecordingLoginView view;
    std::set<std::string> natAccounts;
    std::vector<std::string> rankQuestions;
    std::string message;
};

TEST_F(DomainCheckTest, ProviderDomainsAgainstTheProbe) {
    dns.records["free.kvdns.net 1"] = "10.7.1.1";
    dns.records["ghost.kvdns.org 1"] = "10.7.0.250";
    dns.records["loop.kvdns.net 1"] = "127.0.0.1";
    dns.records["bare.kvdns.net 1"] = "";  // answered without an address
    EXPECT_TRUE(Check("free.kvdns.net"));
    EXPECT_EQ(message, "untouched");
    // The domain is asked first and the org probe second, both on the first server because it
    // answered.
    EXPECT_EQ(dns.asked, (std::vector<std::string>{"localdns.korvel.com free.kvdns.net 1",
                                                   "localdns.korvel.com " + kProbeOrg + " 1"}));
    EXPECT_FALSE(Check("ghost.kvdns.org"));
    EXPECT_EQ(message, kNotRegistered);
    EXPECT_FALSE(Check("loop.kvdns.net"));
    EXPECT_EQ(message, kNotRegistered);
    // An answer without an address is not refused.
    EXPECT_TRUE(Check("bare.kvdns.net"));
    // With oemVendor set, the not-registered message is shorter.
    settings.oemVendor = true;
    EXPECT_FALSE(Check("ghost.kvdns.org"));
    EXPECT_EQ(message, u8"域名未注册。");
}

TEST_F(DomainCheckTest, RefusedBeforeAnyLookup) {
    for (const std::string& domain : {std::string(""), std::string("nodot"), std::string("example.com"),
                                      std::string("a..kvdns.net"), std::string(300, 'a'),
                                      std::string(64, 'a') + ".kvdns.net", std::string("a$b.kvdns.net")}) {
        EXPECT_FALSE(Check(domain)) << domain;
        EXPECT_EQ(message, kBad) << domain;
    }
    // None of the refused domains caused a single question.
    EXPECT_TRUE(dns.asked.empty());
}

TEST_F(DomainCheckTest, ServersThatDoNotAnswerPassToTheNext) {
    dns.records["free.kvdns.net 1"] = "10.7.1.1";
    dns.silentServers = {"localdns.korvel.com", "ns1.korvel.com"};
    EXPECT_TRUE(Check("free.kvdns.net"));
    EXPECT_EQ(dns.asked.front(), "localdns.korvel.com free.kvdns.net 1");
    EXPECT_EQ(dns.asked.back(), "ns1.korvel.cn " + kProbeOrg + " 1");

    dns.asked.clear();
    dns.silentServers = {"localdns.korvel.com", "ns1.korvel.com", "ns1.korvel.cn", "114.114.114.114", ""};
    EXPECT_FALSE(Check("free.kvdns.net"));
    // With every server silent, all five are asked and the message comes from the last lookup.
    EXPECT_EQ(message, u8"请求超时 ") << "the last lookup's message";
    EXPECT_EQ(dns.asked.size(), 5u);
    EXPECT_EQ(dns.asked.back(), " free.kvdns.net 1") << "the system's servers come last";
}

TEST_F(DomainCheckTest, OverrideServerAndProbeSuffixFromTheRegistry) {
    dns.records["ghost.kvdns.net 1"] = "10.7.0.251";  // the net wildcard
    ASSERT_TRUE(WriteRegistryString(kKey, "QueryDNSServer", "127.0.0.9"));
    // ghost resolves to the net probe's address, but the default org probe differs, so the check
    // passes.
    EXPECT_TRUE(Check("ghost.kvdns.net")) << "differs from the org probe";
    EXPECT_EQ(dns.asked.front(), "127.0.0.9 ghost.kvdns.net 1");

    // The leading number 1 in "01" switches the comparison to the net probe, so the same domain
    // now fails.
    ASSERT_TRUE(WriteRegistryString(kKey, "KorvelDomainSuffix", "01"));
    EXPECT_FALSE(Check("ghost.kvdns.net"));
    EXPECT_EQ(message, kNotRegistered);
    EXPECT_EQ(dns.asked.back(), "127.0.0.9 " + kProbeNet + " 1");

    dns.asked.clear();
    // A host name is not taken as an override, and "x" falls back to the org probe.
    ASSERT_TRUE(WriteRegistryString(kKey, "QueryDNSServer", "dns.example.com"));
    ASSERT_TRUE(WriteRegistryString(kKey, "KorvelDomainSuffix", "x"));
    EXPECT_TRUE(Check("ghost.kvdns.net"));
    EXPECT_EQ(dns.asked.front(), "localdns.korvel.com ghost.kvdns.net 1");
}

TEST_F(DomainCheckTest, OwnDomainsNeedTheProvidersNameServers) {
    // Own domains ask for the parent zone's name servers (type 2), and the answer must be one of
    // the provider's servers, compared exactly. An address equal to the probe's still fails, while
    // loopback is accepted.
    dns.records["example.com 2"] = "ns1.korvel.cn";
    dns.records["www.example.com 1"] = "192.0.2.7";
    dns.records["loop.example.com 1"] = "127.0.0.1";
    dns.records["ghost.example.com 1"] = "10.7.0.250";
    dns.records["other.net 2"] = "ns1.elsewhere.net";
    dns.records["UPPER.KVDNS.ORG 2"] = "NS1.KORVEL.COM";
    EXPECT_TRUE(Check("www.example.com"));
    EXPECT_EQ(dns.asked.front(), "localdns.korvel.com example.com 2");
    EXPECT_TRUE(Check("loop.example.com")) << "127.0.0.1 is not tested on this path";
    EXPECT_FALSE(Check("ghost.example.com"));
    EXPECT_EQ(message, kNotRegistered);
    EXPECT_FALSE(Check("www.other.net"));
    EXPECT_EQ(message, u8"输入域名无效！");
    EXPECT_FALSE(Check("HOME.UPPER.KVDNS.ORG")) << "takes the own path; NS names compare exactly";
    EXPECT_EQ(message, u8"输入域名无效！");
    dns.silentServers = {"localdns.korvel.com"};
    dns.asked.clear();
    EXPECT_TRUE(Check("www.example.com"));
    EXPECT_EQ(dns.asked.front(), "localdns.korvel.com example.com 2");
    // A silent first server moves the name server question to the next server in the list.
    EXPECT_EQ(dns.asked[1], "ns1.korvel.com example.com 2");
}

TEST_F(DomainCheckTest, NatHintForAPrivateOrgAddress) {
    // A private address on a .kvdns.org domain triggers the rank query for the .net name, then the
    // .cc name. When a NAT account is found and confirmNotices accepts the notice, the check fails
    // and asks the user to log in again.
    dns.records["home.kvdns.org 1"] = "10.0.0.5";
    natAccounts = {"home.kvdns.net"};
    view.confirmNotices = true;
    EXPECT_FALSE(Check("home.kvdns.org"));
    EXPECT_EQ(message, u8"请重新登录");
    ASSERT_EQ(view.Lines().size(), 1u);
    EXPECT_NE(view.Lines()[0].find("home.kvdns.net"), std::string::npos) << view.Lines()[0];

    view.confirmNotices = false;
    rankQuestions.clear();
    EXPECT_TRUE(Check("home.kvdns.org")) << "declined: the probe decides";
    // Declining the notice stops the search, so .cc is never asked, and the probe comparison
    // decides the result.
    EXPECT_EQ(rankQuestions, std::vector<std::string>{"home.kvdns.net"}) << "cc is not tried then";

    natAccounts = {"home.kvdns.cc"};
    view.confirmNotices = true;
    rankQuestions.clear();
    EXPECT_FALSE(Check("home.kvdns.org"));
    EXPECT_EQ(rankQuestions, (std::vector<std::string>{"home.kvdns.net", "home.kvdns.cc"}));
    EXPECT_NE(view.Lines().back().find("home.kvdns.cc"), std::string::npos) << view.Lines().back();

    natAccounts.clear();
    dns.records["home.kvdns.org 1"] = "172.20.0.5";
    size_t notices = view.Lines().size();
    // Without a NAT account, no notice is shown and the probe comparison decides.
    EXPECT_TRUE(Check("home.kvdns.org"));
    EXPECT_EQ(view.Lines().size(), notices) << "no NAT account: no notice";
}

}  // namespace
