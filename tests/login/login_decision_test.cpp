/*
 * Checks the login decision table and two helpers without any network. Each table row builds a
 * LoginFacts for one step through small builder functions, runs DecideLoginStep, and compares what
 * is shown, the next step, and four side-effect flags. A second test pins the pause schedule for
 * tunnel starts that return at once, together with the poll budget. A third pins the tunnel user
 * and keys derived from the NAT domain and the machine facts, so any change in how those inputs
 * are combined shows up as a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "login_decision.h"

namespace {

using S = LoginStep;
using Show = LoginShow;
using Next = LoginNext;

// One table row: the input facts, then every output the decision is expected to produce, in the
// order the loop compares them.
struct StepCase {
    const char* name;
    LoginFacts facts;
    Show show;
    Next next;
    bool storeRank, armRelogin, stopTunnel, clearNatFlag;
};

// Starts from default-constructed facts so each case sets only the fields its step depends on.
LoginFacts Facts(S step, bool autorun = false) {
    LoginFacts facts;
    facts.step = step;
    facts.startedByAutorun = autorun;
    return facts;
}
LoginFacts Checked(bool passed, bool autorun) {
    LoginFacts f = Facts(S::DomainChecked, autorun);
    f.checkPassed = passed;
    return f;
}
LoginFacts Queried(int rank, bool autorun = false) {
    LoginFacts f = Facts(S::AccountQueried, autorun);
    f.rank = rank;
    return f;
}
LoginFacts Polled(int state, int pollsLeft, bool autorun = false) {
    LoginFacts f = Facts(S::TunnelPolled, autorun);
    f.tunnelState = state;
    f.pollsLeft = pollsLeft;
    return f;
}
// Sets all three booleans to one value, so a single builder serves the NAT-flag, tunnel-library
// and subnet rows, where only that value varies. The number is used by the TunnelStarted rows as
// the start result: 1, 0 and -1 in the table.
LoginFacts With(S step, bool value, int number = 0) {
    LoginFacts f = Facts(step);
    f.natFlagHeld = f.tunnelLoaded = f.subnetConflict = value;
    f.startResult = number;
    return f;
}

TEST(LoginDecision, EachStepLeadsOn) {
    // In this table the relogin timer is armed only when the check or query fails under autorun.
    // stopTunnel and clearNatFlag are set together when polling gives up or a subnet conflict is
    // found, and a missing tunnel library clears the flag without a stop.
    const StepCase cases[] = {
        // name                         facts                      shown              next               rank relog stop clear
        {"check passes",                Checked(true, true),       Show::Nothing,     Next::QueryAccount, false, false, false, false},
        {"check fails",                 Checked(false, false),     Show::CheckMessage, Next::End,        false, false, false, false},
        {"check fails at autorun",      Checked(false, true),      Show::CheckMessage, Next::End,        false, true,  false, false},
        {"query fails",                 Queried(-1),               Show::QueryFailed, Next::End,         false, false, false, false},
        {"query fails at autorun",      Queried(-1, true),         Show::QueryFailed, Next::End,         false, true,  false, false},
        {"free account",                Queried(0, true),          Show::Result,      Next::End,         true,  false, false, false},
        {"paid account",                Queried(1),                Show::Result,      Next::End,         true,  false, false, false},
        {"NAT account",                 Queried(2),                Show::Nothing,     Next::ReadNatFlag, true,  false, false, false},
        {"NAT flag held elsewhere",     With(S::NatFlagRead, true), Show::NatHeldNotice, Next::End,      false, false, false, false},
        {"NAT flag free",               With(S::NatFlagRead, false), Show::Nothing,   Next::StartNatLogin, false, false, false, false},
        {"no tunnel library",           With(S::TunnelLoaded, false), Show::TunnelFailed, Next::End,     false, false, false, true},
        {"tunnel library bound",        With(S::TunnelLoaded, true), Show::Nothing,   Next::StartTunnel, false, false, false, false},
        {"start began a login",         With(S::TunnelStarted, false, 1), Show::Nothing, Next::PollTunnel, false, false, false, false},
        {"start returned 0",            With(S::TunnelStarted, false, 0), Show::Nothing, Next::TestSubnet, false, false, false, false},
        {"start returned -1",           With(S::TunnelStarted, false, -1), Show::Nothing, Next::TestSubnet, false, false, false, false},
        {"logged in",                   Polled(2, 10),             Show::Nothing,     Next::TestSubnet,  false, false, false, false},
        {"logged in on the last poll",  Polled(2, 0),              Show::Nothing,     Next::TestSubnet,  false, false, false, false},
        {"login failed 3",              Polled(3, 10, true),       Show::TunnelFailed, Next::End,        false, false, false, false},
        {"login failed 5",              Polled(5, 0),              Show::TunnelFailed, Next::End,        false, false, false, false},
        {"still in progress",           Polled(1, 1),              Show::Nothing,     Next::PollTunnel,  false, false, false, false},
        {"idle while polling",          Polled(6, 1),              Show::Nothing,     Next::PollTunnel,  false, false, false, false},
        {"poll gives up",               Polled(1, 0, true),        Show::TunnelFailed, Next::End,        false, false, true,  true},
        {"no subnet conflict",          With(S::SubnetTested, false), Show::Result,   Next::StartTunnel, false, false, false, false},
        {"subnet conflict",             With(S::SubnetTested, true), Show::SubnetConflict, Next::End,    false, false, true,  true},
    };
    for (const StepCase& c : cases) {
        // Names the row in any failure message; otherwise every case would report the same EXPECT
        // line.
        SCOPED_TRACE(c.name);
        LoginDecision d = DecideLoginStep(c.facts);
        EXPECT_EQ(d.show, c.show);
        EXPECT_EQ(d.next, c.next);
        EXPECT_EQ(d.storeRank, c.storeRank);
        EXPECT_EQ(d.armRelogin, c.armRelogin);
        EXPECT_EQ(d.stopTunnel, c.stopTunnel);
        EXPECT_EQ(d.clearNatFlag, c.clearNatFlag);
    }
}

TEST(LoginDecision, PauseGrowsForStartsThatComeBackAtOnce) {
    // Pairs of (count of starts that returned at once, expected pause in ms). Counts 0 and 1 give
    // no pause, and the pause doubles from 1000: 4 gives 4000 and 7 gives 32000. From 8 on the
    // pause would reach 64000, so it is capped at 60000.
    const std::pair<int, DWORD> pauses[] = {{0, 0},    {1, 0},     {2, 1000},  {3, 2000}, {4, 4000},
                                            {7, 32000}, {8, 60000}, {9, 60000}, {1000, 60000}};
    for (const auto& p : pauses) EXPECT_EQ(TunnelPauseMs(p.first), p.second) << p.first;
    // Whatever the two constants are, their product must stay at 60000 ms. The world test relies
    // on this when it counts poll pauses.
    EXPECT_EQ(kTunnelPollLimit * kTunnelPollMs, 60000u) << "the poll gives up after about a minute";
}

TEST(LoginDecision, TunnelKeysBindTheNatDomainToTheMachine) {
    // The user is the NAT domain with a fixed prefix. Both keys are pinned as fixed 32-hex-digit
    // strings, so changing any input or the way the inputs are combined breaks these expectations.
    TunnelKeys keys = BuildTunnelKeys("nat.kvdns.org", "WD-123", "WDC WD10", "00-11-22-33-44-55 ");
    EXPECT_EQ(keys.user, "kr_ddnsnat.kvdns.org");
    EXPECT_EQ(keys.machineKey, "fde0af6bb7b4cc50875917ed9b64d9c3");
    EXPECT_EQ(keys.loginKey, "dc51b435e5327d0b1b5f75f8dcaec01d");
    // All-empty inputs still yield definite keys, pinned separately so the empty case stays
    // covered.
    TunnelKeys bare = BuildTunnelKeys("", "", "", "");
    EXPECT_EQ(bare.machineKey, "9756ab422061016f3e5cde58b7cc5927") << "empty facts add nothing";
    EXPECT_EQ(bare.loginKey, "a435938f0a4a40cf6d490362e00b9e4e");
}

}  // namespace
