#pragma once
// Base of the tests that talk to the account-service simulator: a clean
// request log, both HTTP legs on, quick watchdog steps (a loopback answer
// takes milliseconds; the step count is what the watchdog's tests check),
// no provider servers and stale published account fields.
#include <gtest/gtest.h>

#include <cstring>

#include "account_state.h"
#include "http_curl.h"
#include "http_wininet.h"
#include "sim_world.h"

inline void QuickWatchdogStep(DWORD) {
    Sleep(50);
}

class AccountSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(SimAddress("ACCOUNT").empty()) << "run under tests/world/with_account_sim.sh";
        ClearSimRequests();
        SetCurlLegDisabledForTest(false);
        SetWatchdogSleepForTest(&QuickWatchdogStep);
        SetProviderServers({});
        g_nUserRank = -99;
        strcpy(g_szServiceStart, "stale");
        strcpy(g_szServiceEnd, "stale");
    }
    void TearDown() override {
        SetCurlLegDisabledForTest(false);
        SetWatchdogSleepForTest(nullptr);
        SetProviderServers({});
    }
    static HttpRequestArgs Get(const std::string& url, int timeoutMs = kHttpGetTextTimeoutMs) {
        HttpRequestArgs args;
        args.url = url;
        args.method = "GET";
        args.timeoutMs = timeoutMs;
        return args;
    }
};

// What the simulator's "big" mode sends: a rank reply with a long field, 5000 bytes.
inline std::string BigBody() {
    std::string body = "Result:01;3;";
    while (body.size() < 5000) body += "0123456789";
    return body.substr(0, 5000);
}

constexpr const char* kNatListPath = "/client_getNatDomainList.php?DomainNames=nat.kvdns.net&Rand=7";
constexpr const char* kNatListReply = "APIResult;nat.kvdns.net,nat.kvdns.org;shared.kvdns.cc;";
