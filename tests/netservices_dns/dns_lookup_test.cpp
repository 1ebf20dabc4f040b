/*
 * Tests how DNS answers are walked and how query failures are reported, then drives
 * QueryDnsRecord, NsLookup and LookupAddresses through FakeResolver, which SetDnsQueryForTest puts
 * in place of the platform query and free functions. Records builds the answer lists the fake
 * hands back. Each call's name, type, options and server are recorded for the checks, and TearDown
 * puts the platform functions back.
 */
#include <winsock2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "ansi_text.h"
#include "dns_answer.h"
#include "dns_lookup.h"

using ::testing::ElementsAre;

namespace {

// An answer list in the platform's record layout.
class Records {
public:
    // Appends a zeroed record and links the previous one to it; an A record gets its address as a
    // number, and any other type gets a name pointer into m_names. Both are deques, so adding at
    // the end leaves earlier records and names in place, and the pNext and pNameHost pointers stay
    // valid.
    Records& Add(WORD type, DWORD section, const char* data) {
        m_records.emplace_back();
        DNS_RECORD& record = m_records.back();
        memset(&record, 0, sizeof(record));
        record.wType = type;
        record.Flags.S.Section = section;
        if (type == DNS_TYPE_A) {
            record.Data.A.IpAddress = inet_addr(data);
        } else {
            m_names.emplace_back(data);
            record.Data.NS.pNameHost = &m_names.back()[0];  // CNAME shares the layout
        }
        if (m_records.size() > 1) m_records[m_records.size() - 2].pNext = &record;
        return *this;
    }
    // Null for an empty list, which the walkers treat as no answer.
    DNS_RECORD* First() { return m_records.empty() ? nullptr : &m_records.front(); }

private:
    std::deque<DNS_RECORD> m_records;
    std::deque<std::string> m_names;
};

constexpr DWORD kAnswer = DnsSectionAnswer;
constexpr DWORD kAdditional = DnsSectionAddtional;

TEST(DnsAnswerWalk, NsLookupTakesAnswerSectionARecordsOnceEach) {
    Records records;
    records.Add(DNS_TYPE_CNAME, kAnswer, "mid.nxtest")
        .Add(DNS_TYPE_A, kAnswer, "10.9.0.1")
        .Add(DNS_TYPE_A, kAnswer, "10.9.0.2")
        .Add(DNS_TYPE_A, kAnswer, "10.9.0.1")
        .Add(DNS_TYPE_NS, kAnswer, "ns1.nxtest")
        .Add(DNS_TYPE_A, kAdditional, "10.9.0.3");
    AddressList list = {"10.9.0.2"};
    AppendAnswerAddresses(records.First(), list);
    EXPECT_THAT(list, ElementsAre("10.9.0.2", "10.9.0.1"));
}

TEST(DnsAnswerWalk, QueryResultIsTheFirstAOrNsRecordInAnySection) {
    Records nsFirst, aFirst, cnameOnly, additional;
    nsFirst.Add(DNS_TYPE_NS, kAnswer, "ns1.korvel.com").Add(DNS_TYPE_A, kAnswer, "10.9.0.1");
    aFirst.Add(DNS_TYPE_CNAME, kAnswer, "x").Add(DNS_TYPE_A, kAnswer, "10.9.0.1")
        .Add(DNS_TYPE_NS, kAnswer, "ns1.korvel.com");
    cnameOnly.Add(DNS_TYPE_CNAME, kAnswer, "x");
    additional.Add(DNS_TYPE_A, kAdditional, "10.9.0.7");
    // The CNAME is passed over; an NS yields its host name and an A its address, and the
    // additional section counts too.
    EXPECT_EQ(FirstAddressOrNameServer(nsFirst.First()), "ns1.korvel.com");
    EXPECT_EQ(FirstAddressOrNameServer(aFirst.First()), "10.9.0.1");
    EXPECT_EQ(FirstAddressOrNameServer(cnameOnly.First()), "");
    EXPECT_EQ(FirstAddressOrNameServer(additional.First()), "10.9.0.7");
    EXPECT_EQ(FirstAddressOrNameServer(nullptr), "");
}

TEST(DnsFailureResult, StatusesMapToCodesAndMessages) {
    struct Case { DNS_STATUS status; const char* systemText; int code; std::string message; };
    // 10065 and 1460 map to codes 1 and 2 with fixed messages, whatever the system text. Any other
    // status gives 3 with the system text, or with a message naming the status when that text is
    // empty.
    const Case cases[] = {
        {10065, "unreachable", 1, UiText("连接服务器失败，请检查网络设置！")},
        {1460, "timed out", 2, UiText("请求超时 ")},
        {9002, "", 3, UiText("DNS 查询失败，错误码 9002")},
        {9003, "DNS name does not exist.\r\n", 3, "DNS name does not exist.\r\n"},
    };
    for (const Case& c : cases) {
        std::string message = "earlier";
        EXPECT_EQ(DnsFailureResult(c.status, c.systemText, message), c.code) << c.status;
        EXPECT_EQ(message, c.message) << c.status;
    }
}

// The query seam: what QueryDnsRecord and NsLookup asked, and what they get.
struct FakeResolver {
    // Set by each test: s_status is returned, and s_pAnswer is handed back only when the status is
    // 0.
    static DNS_STATUS s_status;
    static Records* s_pAnswer;
    static std::string s_name;
    static WORD s_type;
    static DWORD s_options;
    static bool s_hadServers;
    static IP4_ADDRESS s_server;
    static int s_frees;

    static DNS_STATUS WINAPI Query(PCSTR name, WORD type, DWORD options, PIP4_ARRAY servers,
                                   PDNS_RECORD* answers, PVOID*) {
        s_name = name;
        s_type = type;
        s_options = options;
        s_hadServers = servers != nullptr;
        // A server is recorded only when exactly one address was passed.
        s_server = servers && servers->AddrCount == 1 ? servers->AddrArray[0] : 0;
        *answers = (s_status == 0 && s_pAnswer) ? s_pAnswer->First() : nullptr;
        return s_status;
    }
    // Counts frees so the tests can check that each answer list is released once.
    static void WINAPI Free(PVOID, DNS_FREE_TYPE) { ++s_frees; }
};
DNS_STATUS FakeResolver::s_status = 0;
Records* FakeResolver::s_pAnswer = nullptr;
std::string FakeResolver::s_name;
WORD FakeResolver::s_type = 0;
DWORD FakeResolver::s_options = 0;
bool FakeResolver::s_hadServers = false;
IP4_ADDRESS FakeResolver::s_server = 0;
int FakeResolver::s_frees = 0;

class ResolverSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The status, answer and free count are reset for each test; the recorded request fields
        // are overwritten by every query.
        FakeResolver::s_status = 0;
        FakeResolver::s_pAnswer = nullptr;
        FakeResolver::s_frees = 0;
        SetDnsQueryForTest(&FakeResolver::Query, &FakeResolver::Free);
    }
    void TearDown() override { SetDnsQueryForTest(nullptr, nullptr); }
};

TEST_F(ResolverSeamTest, QueryDnsRecordCodesOneAndTwoCarryTheirMessages) {
    struct Case { DNS_STATUS status; int code; std::string message; };
    const Case cases[] = {
        {10065, 1, UiText("连接服务器失败，请检查网络设置！")},
        {1460, 2, UiText("请求超时 ")},
    };
    for (const Case& c : cases) {
        FakeResolver::s_status = c.status;
        std::string result = "stale", message;
        // On failure the result is emptied, even though it held text.
        EXPECT_EQ(QueryDnsRecord("127.0.0.53", "demo.kvdns.net", result, message, DNS_TYPE_A), c.code);
        EXPECT_EQ(result, "");
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(ResolverSeamTest, QueryDnsRecordAsksTheGivenServerPastTheCache) {
    Records answer;
    answer.Add(DNS_TYPE_A, kAnswer, "10.9.0.1").Add(DNS_TYPE_NS, kAnswer, "ns1.korvel.com");
    FakeResolver::s_pAnswer = &answer;
    std::string result, message = "kept on success";
    EXPECT_EQ(QueryDnsRecord("127.0.0.53", "demo.kvdns.net", result, message, DNS_TYPE_NS), 0);
    EXPECT_EQ(result, "10.9.0.1") << "an NS query answered first with an A record";
    EXPECT_EQ(message, "kept on success");
    EXPECT_EQ(FakeResolver::s_name, "demo.kvdns.net");
    EXPECT_EQ(FakeResolver::s_type, DNS_TYPE_NS);
    // Exactly the bypass-cache option, and only the one given server.
    EXPECT_EQ(FakeResolver::s_options, (DWORD)DNS_QUERY_BYPASS_CACHE);
    EXPECT_TRUE(FakeResolver::s_hadServers);
    EXPECT_EQ(FakeResolver::s_server, inet_addr("127.0.0.53"));
    EXPECT_EQ(FakeResolver::s_frees, 1);

    Records nsAnswer;
    nsAnswer.Add(DNS_TYPE_NS, kAnswer, "ns1.korvel.com");
    FakeResolver::s_pAnswer = &nsAnswer;
    // An empty server sends no server array, and a success leaves the message as it was.
    EXPECT_EQ(QueryDnsRecord("", "kvdns.net", result, message, DNS_TYPE_NS), 0);
    EXPECT_EQ(result, "ns1.korvel.com");
    EXPECT_FALSE(FakeResolver::s_hadServers) << "empty server: the system's servers";
}

TEST_F(ResolverSeamTest, QueryDnsRecordRefusesAnEmptyName) {
    std::string result = "stale", message = "kept";
    FakeResolver::s_name = "untouched";
    EXPECT_EQ(QueryDnsRecord("127.0.0.53", "", result, message, DNS_TYPE_A), -1);
    EXPECT_EQ(result, "");
    EXPECT_EQ(message, UiText("域名为空")) << "every failure code comes with a message";
    EXPECT_EQ(FakeResolver::s_name, "untouched") << "no query sent";
}

TEST_F(ResolverSeamTest, NsLookupBypassesTheHostsFileAndEmptiesTheListOnFailure) {
    Records answer;
    answer.Add(DNS_TYPE_A, kAnswer, "10.9.0.5").Add(DNS_TYPE_A, kAnswer, "10.9.0.5");
    FakeResolver::s_pAnswer = &answer;
    AddressList list = {"old"};
    EXPECT_EQ(NsLookup(list, "127.0.0.53", "dup.nxtest", true), 1);
    EXPECT_THAT(list, ElementsAre("10.9.0.5"));
    EXPECT_EQ(FakeResolver::s_options, (DWORD)DNS_QUERY_NO_HOSTS_FILE);
    EXPECT_EQ(FakeResolver::s_type, DNS_TYPE_A);

    FakeResolver::s_status = 9003;
    EXPECT_EQ(NsLookup(list, "127.0.0.53", "gone.nxtest", true), 0);
    EXPECT_TRUE(list.empty());
}

// With the connection's first server blank (the system's servers), the
// check could not read the whole local answer and compared first addresses.
TEST_F(ResolverSeamTest, LookupAddressesAsksTheSystemsServersForABlankServer) {
    Records answer;
    answer.Add(DNS_TYPE_A, kAnswer, "10.70.1.12").Add(DNS_TYPE_A, kAnswer, "10.70.1.11")
        .Add(DNS_TYPE_A, kAnswer, "10.70.1.12");
    FakeResolver::s_pAnswer = &answer;
    AddressList list = {"old"};
    EXPECT_EQ(LookupAddresses("", "lines.kvdns.net", list), 2);
    EXPECT_THAT(list, ElementsAre("10.70.1.12", "10.70.1.11"));
    EXPECT_FALSE(FakeResolver::s_hadServers);
    EXPECT_EQ(FakeResolver::s_options, (DWORD)DNS_QUERY_BYPASS_CACHE) << "as the first address was asked";
    EXPECT_EQ(FakeResolver::s_frees, 1);

    // With a server given, that server alone is asked.
    EXPECT_EQ(LookupAddresses("127.0.0.53", "lines.kvdns.net", list), 2);
    EXPECT_TRUE(FakeResolver::s_hadServers);
    EXPECT_EQ(FakeResolver::s_server, inet_addr("127.0.0.53"));

    FakeResolver::s_status = 9003;
    EXPECT_EQ(LookupAddresses("", "gone.kvdns.net", list), 0);
    EXPECT_TRUE(list.empty());
}

// No query seam is set here, so both calls return 0 without querying: an empty server empties the
// list, while a null name leaves it untouched.
TEST(NsLookup, MissingServerOrNameSendsNothing) {
    AddressList list = {"old"};
    EXPECT_EQ(NsLookup(list, "", "demo.kvdns.net", true), 0);
    EXPECT_TRUE(list.empty());
    list = {"old"};
    EXPECT_EQ(NsLookup(list, "127.0.0.53", nullptr, false), 0);
    EXPECT_THAT(list, ElementsAre("old"));
}

}  // namespace

// Round-robin servers gave a failed DNS stage for one answer in new orders,
// and servers that each give one address of a set for most answers.
TEST(DnsAnswerSet, AnAnswerAgreesWhenEachOfItsAddressesIsTheProvidersOwn) {
    struct Case { AddressList answer, reference; bool agrees; };
    const Case cases[] = {
        {{"10.9.0.1", "10.9.0.2", "10.9.0.3"}, {"10.9.0.3", "10.9.0.1", "10.9.0.2"}, true},
        {{"10.9.0.1", "10.9.0.1"}, {"10.9.0.1"}, true},
        {{"10.9.0.2"}, {"10.9.0.1", "10.9.0.2"}, true},  // one address of the set
        {{"10.9.0.1", "10.9.0.2"}, {"10.9.0.1"}, false},
        {{"10.9.0.1"}, {"10.9.0.2"}, false},
        {{}, {"10.9.0.1"}, false},  // no answer is no agreement
        {{}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AddressesWithin(c.answer, c.reference), c.agrees) << c.answer.size();
}
