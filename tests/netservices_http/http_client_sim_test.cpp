#include <gtest/gtest.h>

#include "http_client.h"
#include "sim_fixture.h"
#include "test_support.h"

using HttpClientSim = AccountSimTest;

TEST_F(HttpClientSim, CurlLegAnswersAndSendsNoHostValueOrAgent) {
    EXPECT_EQ(HttpGetText(SimUrl("ACCOUNT", kNatListPath), "ddns.korvel.com:5353"), kNatListReply);
    std::vector<SimRequest> requests = SimRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, kNatListPath);
    EXPECT_EQ(requests[0].host, SimAddress("ACCOUNT") + ":5353");
    EXPECT_EQ(requests[0].agent, "");
}

TEST_F(HttpClientSim, WinInetLegSendsHostValueAgentAndPath) {
    SetCurlLegDisabledForTest(true);
    struct Case { const char* path; const char* body; };
    const Case cases[] = {
        {kNatListPath, kNatListReply},
        {"/client_getNatDomainList.php", ""},  // no Rand: status 400
    };
    for (const Case& c : cases) {
        ClearSimRequests();
        EXPECT_EQ(HttpGetText(SimUrl("ACCOUNT", c.path), "ddns.korvel.com:5353"), c.body) << c.path;
        std::vector<SimRequest> requests = SimRequests();
        ASSERT_EQ(requests.size(), 1u) << c.path;
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(requests[0].host, "ddns.korvel.com:5353");
        EXPECT_EQ(requests[0].agent, kWinInetUserAgent);
    }
}

TEST_F(HttpClientSim, PostOnBothLegs) {
    HttpRequestArgs args = Get(SimUrl("ACCOUNT", kNatListPath));
    args.method = "POST";
    args.postData = "a=1&b=2";
    EXPECT_EQ(CurlHttpRequest(args), kNatListReply);
    EXPECT_EQ(WinInetHttpRequest(args), kNatListReply);
    std::vector<SimRequest> requests = SimRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (const SimRequest& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.type, "application/x-www-form-urlencoded");
    }
}

// Which leg answers what, and how many requests reach the server.
TEST_F(HttpClientSim, FailureModesOfTheServer) {
    struct Case { const char* server; const char* method; std::string result; size_t requests; };
    const Case cases[] = {
        {"EMPTY", "GET", "", 2},                 // libcurl yields nothing: asked again through WinINet
        {"CLOSED", "GET", "", 2},
        {"ERROR", "GET", "<html><body>500 Internal Server Error</body></html>", 1},  // libcurl's error page
        {"NUL", "GET", "Result:01;1;before", 1},  // text ends at the NUL byte
        {"ACCOUNT", "get", "", 0},               // methods are exact: no request at all
        {"ACCOUNT", "PUT", "", 0},
    };
    for (const Case& c : cases) {
        ClearSimRequests();
        HttpRequestArgs args = Get(SimUrl(c.server, kNatListPath));
        args.method = c.method;
        EXPECT_EQ(DoCurlHTTPRequest(args), c.result) << c.server << " " << c.method;
        std::vector<SimRequest> requests = SimRequests(SimAddress(c.server));
        EXPECT_EQ(requests.size(), c.requests) << c.server << " " << c.method;
        if (c.requests == 2) {
            EXPECT_EQ(requests[1].agent, kWinInetUserAgent) << c.server;
        }
    }
}

TEST_F(HttpClientSim, WinInetLegRefusesAnErrorStatus) {
    EXPECT_EQ(WinInetHttpRequest(Get(SimUrl("ERROR", "/x"))), "");
    EXPECT_EQ(SimRequests().size(), 1u);
}

TEST_F(HttpClientSim, OnlyCurlCutsTheBodyAt4096Bytes) {
    std::string body = BigBody();
    EXPECT_EQ(CurlHttpRequest(Get(SimUrl("BIG", "/x"))), body.substr(0, 4096));
    EXPECT_EQ(WinInetHttpRequest(Get(SimUrl("BIG", "/x"))), body);
}

TEST_F(HttpClientSim, TrimsWhiteSpaceAroundTheBody) {
    EXPECT_EQ(HttpGetText(SimUrl("SPACED", "/x"), ""), "Result:01;0;;");
}

TEST_F(HttpClientSim, OutputFileIsWrittenByBothLegsAndNamedAsResult) {
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof(folder), folder), 0u);
    std::string path = std::string(folder) + "nx_http_output.txt";
    HttpRequestArgs args = Get(SimUrl("ACCOUNT", kNatListPath));
    args.outputFile = path;
    EXPECT_EQ(DoCurlHTTPRequest(args), path);
    EXPECT_EQ(ReadFileBytes(path), kNatListReply);
    std::vector<SimRequest> requests = SimRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].agent, kWinInetUserAgent);

    args.outputFile = std::string(folder) + "no such folder\\out.txt";
    EXPECT_EQ(WinInetHttpRequest(args), "") << "a file that cannot be written is no success";
    DeleteFileA(path.c_str());
}

namespace {

int g_nWatchdogSteps = 0;

void CountedWatchdogStep(DWORD milliseconds) {
    ++g_nWatchdogSteps;
    Sleep(milliseconds);
}

// The simulator notices the client's close asynchronously.
std::vector<std::string> AwaitHoldEnds(const std::string& addr, size_t count) {
    std::vector<std::string> ends;
    for (int i = 0; i < 100 && (ends = SimHoldEnds(addr)).size() < count; ++i) Sleep(50);
    return ends;
}

}  // namespace

TEST_F(HttpClientSim, WatchdogEndsAHeldRequestAfterTheTimeOutRoundedUp) {
    struct Case { int timeoutMs; int steps; };
    const Case cases[] = {{300, 1}, {1200, 3}};
    SetWatchdogSleepForTest(&CountedWatchdogStep);
    std::string held = SimAddress("HOLD");
    for (const Case& c : cases) {
        g_nWatchdogSteps = 0;
        EXPECT_EQ(WinInetHttpRequest(Get(SimUrl("HOLD", "/held"), c.timeoutMs)), "");
        EXPECT_EQ(g_nWatchdogSteps, c.steps) << c.timeoutMs;
    }
    EXPECT_EQ(SimRequests(held).size(), 2u);
    // The client gave up, not the server. (Wine does not abort a send when the
    // watchdog closes its handle; the request's receive time-out ends it there.)
    EXPECT_EQ(AwaitHoldEnds(held, 2), (std::vector<std::string>{"client-closed", "client-closed"}));
}

// A body that stops short of its promised length (STALL) or never ends
// (ENDLESS) within the request's time-out is no answer on either leg: a cut
// reply must not pass for a whole one, and the client gives up in time.
TEST_F(HttpClientSim, BodyUnfinishedWithinTheTimeOutIsNoAnswer) {
    for (const char* server : {"STALL", "ENDLESS"}) {
        HttpRequestArgs args = Get(SimUrl(server, "/x"), 1000);
        EXPECT_EQ(CurlHttpRequest(args), "") << server;
        EXPECT_EQ(WinInetHttpRequest(args), "") << server;
        EXPECT_EQ(AwaitHoldEnds(SimAddress(server), 2),
                  (std::vector<std::string>{"client-closed", "client-closed"}))
            << server;
    }
}

// A server that redirected to itself kept the WinINet leg busy for ever (the
// platform follows without a bound). Both legs now follow a bounded number of
// redirections and fail after that.
TEST_F(HttpClientSim, RedirectLoopEndsOnBothLegs) {
    HttpRequestArgs args = Get(SimUrl("REDIRECT", kNatListPath));
    EXPECT_EQ(CurlHttpRequest(args), "");
    EXPECT_EQ(SimRequests().size(), (size_t)kHttpMaxRedirects + 1);
    ClearSimRequests();
    EXPECT_EQ(WinInetHttpRequest(args), "");
    std::vector<SimRequest> requests = SimRequests();
    EXPECT_EQ(requests.size(), (size_t)kHttpMaxRedirects + 1);
    for (const SimRequest& request : requests) EXPECT_EQ(request.path, kNatListPath);
}

// A reply whose connection closed before the promised length came back whole
// from the WinINet leg. A cut body is no answer on either leg.
TEST_F(HttpClientSim, ReplyCutShortOfItsLengthIsNoAnswer) {
    HttpRequestArgs args = Get(SimUrl("CUT", kNatListPath));
    EXPECT_EQ(CurlHttpRequest(args), "");
    EXPECT_EQ(WinInetHttpRequest(args), "");
    EXPECT_EQ(DoCurlHTTPRequest(args), "");
    EXPECT_EQ(SimRequests().size(), 4u);
}

TEST_F(HttpClientSim, ServerRefusesAWrongSignature) {
    std::string url = SimUrl("ACCOUNT", "/ddnsAssistant.php?userName=vip.kvdns.net"
                                        "&PassPhrase=09865dbacda9c7a672f4fa03e2bf19cc&MD5STR=0");
    EXPECT_EQ(HttpGetText(url, ""), "Result:03;0;;");
}
