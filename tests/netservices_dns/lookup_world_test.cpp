/*
 * Tests the DNS lookups against the servers of the MainWorld fixture, named through World().
 * NsLookup asks one given server and fills an address list. QueryDnsRecord returns a status code
 * and one result string. ResolveViaLocalDns asks the machine's servers first. ResolveDomainCached
 * adds the host list file as a fallback. SetDnsQueryForTest swaps in a replacement query function,
 * and every test that uses it resets it with nullptr before ending, so later tests get real
 * queries.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include <windows.h>

#include <algorithm>

#include "diag_log.h"
#include "dns_lookup.h"
#include "host_list.h"
#include "world_support.h"

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Each call replaces the list and returns its size. Repeated answers count once, a CNAME is
// followed to its addresses, and NXDOMAIN leaves the list empty.
TEST_F(MainWorld, NsLookupCollectsDistinctAnswerAddresses) {
    const std::string server = World("LOCAL1");
    AddressList list;
    EXPECT_EQ(NsLookup(list, server.c_str(), "multi.nxtest", true), 2);
    EXPECT_THAT(list, UnorderedElementsAre("10.9.0.1", "10.9.0.2"));
    EXPECT_EQ(NsLookup(list, server.c_str(), "dup.nxtest", true), 2) << "10.9.0.5 comes twice";
    EXPECT_THAT(list, UnorderedElementsAre("10.9.0.5", "10.9.0.6"));
    EXPECT_EQ(NsLookup(list, server.c_str(), "alias.nxtest", true), 2) << "CNAME chain";
    EXPECT_THAT(list, UnorderedElementsAre("10.9.0.1", "10.9.0.2"));
    EXPECT_EQ(NsLookup(list, server.c_str(), "nosuch.nxtest", true), 0) << "NXDOMAIN";
    EXPECT_THAT(list, IsEmpty());
    // A 307-character name is past the limit a DNS name can have, so the lookup returns 0.
    const std::string longName = std::string(300, 'a') + ".nxtest";
    EXPECT_EQ(NsLookup(list, server.c_str(), longName.c_str(), true), 0);
}

TEST_F(MainWorld, QueriesToTheProvidersServerLeaveTheThreadsResolverAlone) {
    // Fault: under Wine an explicit-server query left that server as the
    // calling thread's resolver, so the provider's own host names (which only
    // the machine's servers know) stopped resolving on that thread.
    AddressList list;
    // Both explicit-server queries go to PDNS1 first. The checks that follow then show that the
    // thread's later lookups still use the machine's own servers.
    ASSERT_EQ(NsLookup(list, World("PDNS1").c_str(), "healthy.kvdns.net", true), 1);
    std::string result, message;
    ASSERT_EQ(QueryDnsRecord(World("PDNS1"), "www.korvel.com", result, message, DNS_TYPE_A), 0);

    AddressList servers;
    GetDnsServerList(servers);
    EXPECT_THAT(servers, ElementsAre(World("LOCAL1"), World("LOCAL2"))) << "the machine's servers";
    EXPECT_EQ(QueryDnsRecord("", "localdns.korvel.com", result, message, DNS_TYPE_A), 0) << message;
    EXPECT_EQ(NsLookup(list, "ns1.korvel.com", "provider-only.nxtest", true), 1) << "ns1 by its name";
    WSADATA data;
    // gethostbyname needs Winsock started on this thread, and WSACleanup balances that start.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_NE(gethostbyname("ddns.korvel.com"), nullptr) << "the system resolver";
    WSACleanup();
}

TEST_F(MainWorld, NsLookupServerGivenByHostName) {
    AddressList list;
    EXPECT_EQ(NsLookup(list, "ns1.korvel.com", "provider-only.nxtest", true), 1);
    EXPECT_THAT(list, ElementsAre("10.9.3.1"));
    EXPECT_EQ(NsLookup(list, "nosuch-server.nxtest", "provider-only.nxtest", true), 0);
}

// One process per case: Wine keeps the server of an explicit query as the
// process's server list, and this operation starts from that list.
struct LocalDnsCase {
    const char* name;
    AddressList expected;
};

class MainWorldLocalDns : public WorldTest, public ::testing::WithParamInterface<LocalDnsCase> {};

TEST_P(MainWorldLocalDns, MachinesServersFirstThenTheProviders) {
    // "stale" shows that the list is replaced. The list is sorted because the answer order is not
    // fixed, and every expected list is written in sorted order.
    AddressList list = {"stale"};
    EXPECT_EQ(ResolveViaLocalDns(GetParam().name, list, true), (int)GetParam().expected.size());
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWorldLocalDns,
    ::testing::Values(
        LocalDnsCase{"both.nxtest", {"10.9.1.53"}},
        // The first server has no such name, the second two addresses; the
        // provider's server (10.9.3.99) is not reached.
        LocalDnsCase{"second-only.nxtest", {"10.9.2.1", "10.9.2.2"}},
        LocalDnsCase{"provider-only.nxtest", {"10.9.3.1"}},
        LocalDnsCase{"nowhere.nxtest", {}},
        LocalDnsCase{"", {}}));

// Counts the calls to the replacement query function and answers each one with a failure status. A
// count of zero therefore proves that the real answer came from somewhere else.
int g_nQueries = 0;
DNS_STATUS WINAPI CountingQuery(PCSTR, WORD, DWORD, PIP4_ARRAY, PDNS_RECORD*, PVOID*) {
    ++g_nQueries;
    return 9003;
}

// With the marker file present, ResolveViaLocalDns still returns the real answer while
// CountingQuery is never called. The reset runs after the marker is created and again after it is
// deleted, so neither state carries into later tests.
TEST_F(MainWorld, ResolveViaLocalDnsWithTheDebugMarkerUsesTheSystemResolver) {
    HANDLE marker = CreateFileA(kLogMarkerPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(marker, INVALID_HANDLE_VALUE);
    CloseHandle(marker);
    ResetLookupMarkerForTest();
    g_nQueries = 0;
    SetDnsQueryForTest(&CountingQuery, nullptr);
    AddressList list;
    EXPECT_EQ(ResolveViaLocalDns("both.nxtest", list, true), 1);
    EXPECT_THAT(list, ElementsAre("10.9.1.53"));
    EXPECT_EQ(g_nQueries, 0);
    SetDnsQueryForTest(nullptr, nullptr);
    DeleteFileA(kLogMarkerPath);
    ResetLookupMarkerForTest();
}

TEST_F(MainWorld, QueryDnsRecordOnRealServers) {
    // An empty server means the system's servers. Failures return 3 with result "". The result
    // starts as "stale", so a failing case also proves that it was cleared, and Contains lets a
    // name with two answers match either one. An empty name gives -1.
    struct Case { std::string server; const char* name; int code; std::vector<std::string> results; };
    const Case cases[] = {
        {"", "both.nxtest", 0, {"10.9.1.53"}},  // the system's servers, asked first (see above)
        {World("LOCAL1"), "both.nxtest", 0, {"10.9.1.53"}},
        {"ns1.korvel.com", "provider-only.nxtest", 0, {"10.9.3.1"}},
        {World("LOCAL1"), "alias.nxtest", 0, {"10.9.0.1", "10.9.0.2"}},
        {World("LOCAL1"), "nosuch.nxtest", 3, {""}},
        {World("SERVFAIL"), "both.nxtest", 3, {""}},
        {World("CLOSED"), "both.nxtest", 3, {""}},
    };
    for (const Case& c : cases) {
        std::string result = "stale", message;
        EXPECT_EQ(QueryDnsRecord(c.server, c.name, result, message, DNS_TYPE_A), c.code)
            << c.server << " " << c.name;
        EXPECT_THAT(c.results, ::testing::Contains(result)) << c.server << " " << c.name;
    }
    std::string result, message;
    EXPECT_EQ(QueryDnsRecord(World("LOCAL1"), "", result, message, DNS_TYPE_A), -1);
}

TEST_F(MainWorld, QueryDnsRecordSilentServerIsNoAnswer) {
    // Wine reports a server that never answers as 9002, not ERROR_TIMEOUT.
    std::string result = "stale", message = "earlier";
    // Both result and message start non-empty. The check on result shows that a server which never
    // answers still clears it.
    EXPECT_EQ(QueryDnsRecord(World("SILENT"), "both.nxtest", result, message, DNS_TYPE_A), 3);
    EXPECT_EQ(result, "");
}

// Always fails with the status that the comment on the silent-server test gives, so every lookup
// through it fails.
DNS_STATUS WINAPI FailingQuery(PCSTR, WORD, DWORD, PIP4_ARRAY, PDNS_RECORD*, PVOID*) {
    return 9002;
}

// The first call, with working DNS, writes its answers under the name as the key. Once queries
// fail, the same name is answered from that key, while a name never stored gives 0. The stored
// order depends on the answers, so both orders are accepted.
TEST_F(MainWorld, ResolveDomainCachedRemembersAnswersAndFallsBackToThem) {
    DeleteFileA(HostListPath().c_str());
    AddressList list;
    EXPECT_EQ(ResolveDomainCached("multi.nxtest", list, true), 2);
    char raw[256] = {};
    GetPrivateProfileStringA("DNSNames", "multi.nxtest", "", raw, sizeof(raw), HostListPath().c_str());
    EXPECT_THAT(std::string(raw), AnyOf("10.9.0.1;10.9.0.2;", "10.9.0.2;10.9.0.1;"));

    SetDnsQueryForTest(&FailingQuery, nullptr);  // local DNS broken from now on
    EXPECT_EQ(ResolveDomainCached("multi.nxtest", list, true), 2);
    EXPECT_THAT(list, UnorderedElementsAre("10.9.0.1", "10.9.0.2"));
    EXPECT_EQ(ResolveDomainCached("both.nxtest", list, true), 0);
    // The default "absent" tells a missing key apart from a key stored with an empty value.
    GetPrivateProfileStringA("DNSNames", "both.nxtest", "absent", raw, sizeof(raw), HostListPath().c_str());
    EXPECT_STREQ(raw, "absent") << "a failed lookup writes no key";
    SetDnsQueryForTest(nullptr, nullptr);
    DeleteFileA(HostListPath().c_str());
}

}  // namespace
