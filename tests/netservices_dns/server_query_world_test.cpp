// Queries put to one named server, of either address family, on the world's
// dnsmasq servers: what each kind of answer comes back as, and that the query
// reaches the server it names when resolv.conf puts an IPv6 server in front
// (under Wine 8 a DnsQuery_A aimed at an IPv4 server then goes to the IPv6 one).
#include <gmock/gmock.h>

#include "dns_server_query.h"
#include "world_support.h"

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

constexpr unsigned kBoundMs = 1500;

TEST_F(MainWorld, AServerQueryGivesEachKindOfAnswerAsItIs) {
    const std::string local1 = World("LOCAL1");
    DnsServerAnswer a = QueryServerAddresses(local1, "multi.nxtest", DnsFamily::V4, kBoundMs);
    EXPECT_EQ(a.status, DnsServerStatus::Answer);
    EXPECT_THAT(a.addresses, UnorderedElementsAre("10.9.0.1", "10.9.0.2"));
    EXPECT_EQ(a.ttl, 300);
    a = QueryServerAddresses(local1, "dup.nxtest", DnsFamily::V4, kBoundMs);
    EXPECT_THAT(a.addresses, UnorderedElementsAre("10.9.0.5", "10.9.0.6")) << "a duplicate once";
    a = QueryServerAddresses(local1, "alias.nxtest", DnsFamily::V4, kBoundMs);
    EXPECT_THAT(a.addresses, UnorderedElementsAre("10.9.0.1", "10.9.0.2")) << "through the CNAME chain";
    a = QueryServerAddresses(local1, "dual.nxtest", DnsFamily::V6, kBoundMs);
    EXPECT_EQ(a.status, DnsServerStatus::Answer);
    EXPECT_THAT(a.addresses, UnorderedElementsAre("fd00:9::31", "fd00:9::32"));
    a = QueryServerAddresses(local1, "multi.nxtest", DnsFamily::V6, kBoundMs);
    EXPECT_EQ(a.status, DnsServerStatus::NoRecord) << "a name with A records only";
    EXPECT_THAT(a.addresses, IsEmpty());
    EXPECT_EQ(a.ttl, -1);
    EXPECT_EQ(QueryServerAddresses(local1, "nosuch.nxtest", DnsFamily::V4, kBoundMs).status,
              DnsServerStatus::NoSuchName);
    EXPECT_EQ(QueryServerAddresses(World("SERVFAIL"), "multi.nxtest", DnsFamily::V4, kBoundMs).status,
              DnsServerStatus::ServerFailure);
    EXPECT_EQ(QueryServerAddresses(World("SILENT"), "multi.nxtest", DnsFamily::V4, 300).status,
              DnsServerStatus::Silent);
    EXPECT_THAT(QueryServerAddresses(World("CLOSED"), "multi.nxtest", DnsFamily::V4, 300).status,
                AnyOf(DnsServerStatus::Unreachable, DnsServerStatus::Silent));
    for (const char* bad : {"", "localdns.korvel.com", "127.0.0.53#0", "127.0.0.53#70000", "::1#x"})
        EXPECT_EQ(QueryServerAddresses(bad, "multi.nxtest", DnsFamily::V4, kBoundMs).status,
                  DnsServerStatus::BadServer)
            << bad;
    EXPECT_EQ(QueryServerAddresses(local1, "", DnsFamily::V4, kBoundMs).status, DnsServerStatus::BadServer);
}

// The connection's IPv6 server in front (LOCAL1 on ::1, which still gives the
// stale address) must not answer for the provider's server or the IPv4 one.
TEST_F(DualStackWorld, AQueryReachesTheServerItNamesWithAnIpv6ServerInFront) {
    const struct {
        std::string server;
        const char* expected;
    } cases[] = {
        {World("PDNS1"), "STALE_NEW"},
        {World("PROVIDER1"), "STALE_NEW"},
        {"::1", "STALE_OLD"},
        {World("LOCAL2"), "STALE_OLD"},
    };
    for (const auto& c : cases) {
        const DnsServerAnswer a = QueryServerAddresses(c.server, "stale.kvdns.net", DnsFamily::V4, kBoundMs);
        EXPECT_EQ(a.status, DnsServerStatus::Answer) << c.server;
        EXPECT_THAT(a.addresses, ElementsAre(World(c.expected))) << c.server;
    }
    const DnsServerAnswer v6 = QueryServerAddresses("::1", "dual.nxtest", DnsFamily::V6, kBoundMs);
    EXPECT_THAT(v6.addresses, UnorderedElementsAre("fd00:9::31", "fd00:9::32")) << "AAAA over IPv6";
    EXPECT_EQ(QueryServerAddresses(World("LOCAL2"), "dual.nxtest", DnsFamily::V6, kBoundMs).status,
              DnsServerStatus::NoSuchName)
        << "LOCAL2 does not know dual.nxtest: the IPv6 server did not answer for it";
}

}  // namespace
