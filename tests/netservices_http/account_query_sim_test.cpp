#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "account_query.h"
#include "diag_log.h"
#include "sim_fixture.h"
#include "test_support.h"

namespace {

struct Outcome {
    int result;
    int rank;
    std::string start, end, nat;
};

bool operator==(const Outcome& a, const Outcome& b) {
    return a.result == b.result && a.rank == b.rank && a.start == b.start && a.end == b.end && a.nat == b.nat;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{" << o.result << ", " << o.rank << ", \"" << o.start << "\", \"" << o.end << "\", \""
               << o.nat << "\"}";
}

// Asks the named simulator servers, in order; nat is "untouched" unless written.
Outcome Query(const std::string& user, std::initializer_list<const char*> servers) {
    std::vector<std::string> addresses;
    for (const char* server : servers) addresses.push_back(SimAddress(server));
    SetProviderServers(addresses);
    std::string nat = "untouched";
    int result = QueryUserRank(user, nat);
    return Outcome{result, g_nUserRank, g_szServiceStart, g_szServiceEnd, nat};
}

}  // namespace

// Every account kind of the simulator's table, over either HTTP leg.
class AccountQuerySim : public AccountSimTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AccountQuerySim, ResultCodesAndPublishedFields) {
    SetCurlLegDisabledForTest(GetParam());
    struct Case { const char* user; Outcome outcome; };
    const Case cases[] = {
        {"free.kvdns.net", {0, 0, "", "", "untouched"}},
        {"vip.kvdns.net", {1, 1, "2024-01-01", "2025-12-31", "untouched"}},
        {"corp.kvdns.com", {1, 2, "2023-06-15", "2026-06-14", "untouched"}},
        {"home.kvdns.org", {1, 3, "2024-09-01", "2025-08-31", "untouched"}},
        {"nat.kvdns.net", {2, 5, "2024-02-01", "2025-01-31", "nat.kvdns.org"}},  // first of two
        {"natmobile.kvdns.net", {2, 6, "2024-03-01", "2025-02-28", "natmobile.kvdns.org"}},
        {"natyun.kvdns.net", {2, 7, "2024-04-01", "2025-03-31", "natyun.kvdns.org"}},
        {"shared.kvdns.cc", {1, 1, "2024-05-01", "2025-04-30", "untouched"}},  // NAT list of another user
        {"nobody.kvdns.net", {-1, 0, "", "", "untouched"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Query(c.user, {"ACCOUNT"}), c.outcome) << c.user;
    for (const SimRequest& request : SimRequests()) {
        EXPECT_EQ(request.host, GetParam() ? "ddns.korvel.com:5353" : SimAddress("ACCOUNT") + ":5353");
        if (request.path.find("client_getNatDomainList.php") != std::string::npos) {
            EXPECT_TRUE(std::regex_search(request.path, std::regex("&Rand=[0-9]+$"))) << request.path;
        }
    }
}

// A cut reply logged in with a cut service period; a redirection loop never
// ended. Neither is an answer: nothing is published, the next server is asked.
TEST_P(AccountQuerySim, CutOrLoopingReplyIsNoAnswer) {
    SetCurlLegDisabledForTest(GetParam());
    const Outcome unpublished{-1, -99, "stale", "stale", "untouched"};
    for (const char* server : {"CUT", "REDIRECT"}) {
        SetUp();
        SetCurlLegDisabledForTest(GetParam());
        EXPECT_EQ(Query("vip.kvdns.net", {server}), unpublished) << server;
        EXPECT_EQ(Query("vip.kvdns.net", {server, "ACCOUNT"}),
                  (Outcome{1, 1, "2024-01-01", "2025-12-31", "untouched"}))
            << server;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLegs, AccountQuerySim, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WinInet" : "Curl"; });

using AccountQueryServers = AccountSimTest;

TEST_F(AccountQueryServers, WhichServersAreAsked) {
    struct Case {
        const char* user;
        std::initializer_list<const char*> servers;
        Outcome outcome;
        std::vector<size_t> requests;  // per server, in order
    };
    const Case cases[] = {
        // Any code but 00 and 01 ends the search, with the fields published.
        {"vip.kvdns.net", {"CODE02", "ACCOUNT"}, {-1, 1, "x", "y", "untouched"}, {1, 0}},
        // "Result:0" is no rank reply: the next server is asked.
        {"vip.kvdns.net", {"SHORT", "ACCOUNT"}, {1, 1, "2024-01-01", "2025-12-31", "untouched"}, {2, 2}},
        // Nobody answers the NAT list: the rank is asked again of the next server.
        {"nat.kvdns.net", {"PAID", "EMPTY"}, {-1, 1, "a", "b", "untouched"}, {2, 4}},
        // Over-long fields are cut to 19 characters; text ends at a NUL byte.
        {"free.kvdns.net", {"BIG"}, {0, 3, "0123456789012345678", "", "untouched"}, {1}},
        {"free.kvdns.net", {"NUL"}, {0, 1, "before", "", "untouched"}, {1}},
        {"free.kvdns.net", {}, {-1, -99, "stale", "stale", "untouched"}, {}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SetUp();
        EXPECT_EQ(Query(c.user, c.servers), c.outcome) << "case " << i;
        std::vector<size_t> requests;
        for (const char* server : c.servers) requests.push_back(SimRequests(SimAddress(server)).size());
        EXPECT_EQ(requests, c.requests) << "case " << i;
    }
}

// Bounded by both legs' time-outs (up to twice 8 s), then the next server.
TEST_F(AccountQueryServers, ServerThatNeverAnswersIsLeftForTheNext) {
    EXPECT_EQ(Query("free.kvdns.net", {"HOLD", "ACCOUNT"}), (Outcome{0, 0, "", "", "untouched"}));
    EXPECT_EQ(SimRequests(SimAddress("HOLD")).size(), 2u);  // libcurl, then WinINet
}

class AccountQueryLog : public AccountSimTest {
protected:
    void SetUp() override {
        AccountSimTest::SetUp();
        remove(kLogFilePath);
        WriteFileBytes(kLogMarkerPath, "");
        ResetLogSwitchForTest();
    }
    void TearDown() override {
        remove(kLogMarkerPath);
        remove(kLogFilePath);
        ResetLogSwitchForTest();
        AccountSimTest::TearDown();
    }
};

TEST_F(AccountQueryLog, LogsTheServerCountAndEachQueryWithItsReply) {
    EXPECT_EQ(Query("nat.kvdns.net", {}).result, -1);
    EXPECT_EQ(Query("nat.kvdns.net", {"ACCOUNT"}).result, 2);
    std::string log = ReadFileBytes(kLogFilePath);
    const char* expected[] = {
        "QueryUserRank get 0 servers\r\n",
        "QueryUserRank get 1 servers\r\n",
        "DoCurlHTTPRequest:Result:00;5;2024-02-01;2025-01-31 \r\n",
        ":5353/ddnsAssistant.php?userName=nat.kvdns.net&PassPhrase=",
        " Result:00;5;2024-02-01;2025-01-31\r\n",
        "Query NAT:http://",
        " APIResult;nat.kvdns.net,nat.kvdns.org;shared.kvdns.cc;\r\n",
    };
    size_t at = 0;
    for (const char* text : expected) {
        size_t found = log.find(text, at);
        EXPECT_NE(found, std::string::npos) << text << "\nin\n" << log;
        if (found != std::string::npos) at = found;
    }
}
