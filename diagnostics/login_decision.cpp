/*
 * Turns what one login step found into what the window shows, which step comes next and what must
 * be released. These are pure functions of LoginFacts that make no calls out. The file also
 * computes the back-off before a tunnel start and the keys handed to the tunnel library.
 */
#include "login_decision.h"

#include "md5_hex.h"

namespace {

LoginDecision Decide(LoginShow show, LoginNext next) {
    LoginDecision decision;
    decision.show = show;
    decision.next = next;
    return decision;
}

// An early failure: retried every minute when Windows started the program.
LoginDecision EarlyFailure(LoginShow show, bool startedByAutorun) {
    LoginDecision decision = Decide(show, LoginNext::End);
    decision.armRelogin = startedByAutorun;
    return decision;
}

LoginDecision AfterQuery(const LoginFacts& facts) {
    // Ranks 0 and 1 show the result and end. Rank 2 (NAT) shows nothing yet and moves on to
    // reading the NAT flag. The window keeps every rank except -1.
    if (facts.rank == -1) return EarlyFailure(LoginShow::QueryFailed, facts.startedByAutorun);
    LoginDecision decision = facts.rank == 2 ? Decide(LoginShow::Nothing, LoginNext::ReadNatFlag)
                                             : Decide(LoginShow::Result, LoginNext::End);
    decision.storeRank = true;
    return decision;
}

LoginDecision AfterPoll(const LoginFacts& facts) {
    switch (facts.tunnelState) {
    case kTunnelLoggedIn:
        return Decide(LoginShow::Nothing, LoginNext::TestSubnet);
    case kTunnelFailed3:
    case kTunnelFailed5:
        return Decide(LoginShow::TunnelFailed, LoginNext::End);
    }
    // Any state other than 2, 3 or 5 means the login is still in progress. It is polled again
    // until pollsLeft reaches 0.
    if (facts.pollsLeft > 0) return Decide(LoginShow::Nothing, LoginNext::PollTunnel);
    // A library that never finishes the login: give up and release what we hold.
    LoginDecision decision = Decide(LoginShow::TunnelFailed, LoginNext::End);
    decision.stopTunnel = true;
    decision.clearNatFlag = true;
    return decision;
}

}  // namespace

LoginDecision DecideLoginStep(const LoginFacts& facts) {
    switch (facts.step) {
    case LoginStep::DomainChecked:
        return facts.checkPassed ? Decide(LoginShow::Nothing, LoginNext::QueryAccount)
                                 : EarlyFailure(LoginShow::CheckMessage, facts.startedByAutorun);
    case LoginStep::AccountQueried:
        return AfterQuery(facts);
    case LoginStep::NatFlagRead:
        return facts.natFlagHeld ? Decide(LoginShow::NatHeldNotice, LoginNext::End)
                                 : Decide(LoginShow::Nothing, LoginNext::StartNatLogin);
    case LoginStep::TunnelLoaded: {
        if (facts.tunnelLoaded) return Decide(LoginShow::Nothing, LoginNext::StartTunnel);
        // The worker sets the NAT flag before it loads the library, so a failed load clears the
        // flag again.
        LoginDecision decision = Decide(LoginShow::TunnelFailed, LoginNext::End);
        decision.clearNatFlag = true;
        return decision;
    }
    case LoginStep::TunnelStarted:
        // Only a start result of 1 means a login began and needs polling. Any other result goes
        // straight to the subnet test.
        return Decide(LoginShow::Nothing, facts.startResult == 1 ? LoginNext::PollTunnel : LoginNext::TestSubnet);
    case LoginStep::TunnelPolled:
        return AfterPoll(facts);
    case LoginStep::SubnetTested: {
        // With no conflict, the result is shown and the loop starts the tunnel again for its next
        // pass.
        if (!facts.subnetConflict) return Decide(LoginShow::Result, LoginNext::StartTunnel);
        LoginDecision decision = Decide(LoginShow::SubnetConflict, LoginNext::End);
        decision.stopTunnel = true;
        decision.clearNatFlag = true;
        return decision;
    }
    }
    return Decide(LoginShow::Nothing, LoginNext::End);
}

DWORD TunnelPauseMs(int quickPassesBefore) {
    // Traced: 0 or 1 gives 0, 2 gives 1000, 3 gives 2000 and 4 gives 4000. From 8 on, the doubling
    // reaches 64000 and is capped at 60000. The loop stops doubling once the cap is met, so a
    // large count cannot overflow.
    if (quickPassesBefore <= 1) return 0;
    DWORD pause = 1000;
    for (int i = 2; i < quickPassesBefore && pause < kLongestTunnelPauseMs; ++i) pause *= 2;
    return pause < kLongestTunnelPauseMs ? pause : kLongestTunnelPauseMs;
}

TunnelKeys BuildTunnelKeys(const std::string& natDomain, const std::string& diskSerial,
                           const std::string& diskModel, const std::string& adapterAddresses) {
    TunnelKeys keys;
    keys.user = "kr_ddns" + natDomain;
    // The login key is derived from the machine key, so the machine key has to be computed first.
    keys.machineKey = Md5Hex(diskSerial + diskModel + adapterAddresses + "nimbex");
    keys.loginKey = Md5Hex("pqzlt%^&;}{" + keys.machineKey);
    return keys;
}
