#pragma once
// What the login does after each of its steps, on plain data: the worker
// (login_worker.cpp) reports what a step found and carries out the answer.
#include <windows.h>

#include <string>

enum class LoginStep {
    DomainChecked,   // checkPassed
    AccountQueried,  // rank: -1 failed, 0 free, 1 paid, 2 NAT
    NatFlagRead,     // natFlagHeld: the provider's client holds a NAT login
    TunnelLoaded,    // tunnelLoaded: the tunnel library and its three calls were found
    TunnelStarted,   // startResult of TunnelStart
    TunnelPolled,    // tunnelState of TunnelState(0); pollsLeft after this one
    SubnetTested,    // subnetConflict
};

struct LoginFacts {
    LoginStep step = LoginStep::DomainChecked;
    bool startedByAutorun = false;
    bool checkPassed = false;
    int rank = -1;
    bool natFlagHeld = false;
    bool tunnelLoaded = false;
    int startResult = 0;
    int tunnelState = 0;
    int pollsLeft = 0;
    bool subnetConflict = false;
};

// What the window shows.
enum class LoginShow {
    Nothing,
    CheckMessage,    // the domain check's own message as the failure text
    QueryFailed,     // "查询失败"
    Result,          // rank badge and service period
    NatHeldNotice,   // the double-login notice, then an empty failure text
    TunnelFailed,    // "登录失败"
    SubnetConflict,  // the conflict notice
};

enum class LoginNext {
    End,
    QueryAccount,
    ReadNatFlag,
    StartNatLogin,  // set the NAT flag, provision the adapter, build the keys, load the tunnel
    StartTunnel,    // the next pass of the tunnel loop
    PollTunnel,     // TunnelState(0) again after the poll pause
    TestSubnet,
};

struct LoginDecision {
    LoginShow show = LoginShow::Nothing;
    LoginNext next = LoginNext::End;
    bool storeRank = false;   // the window keeps the rank (m_nLoginKind)
    bool armRelogin = false;  // timer 106 (only for autorun starts)
    bool stopTunnel = false;  // TunnelStop(&0)
    bool clearNatFlag = false;
};

LoginDecision DecideLoginStep(const LoginFacts& facts);

// The tunnel states and pauses the loop relies on.
constexpr int kTunnelLoggedIn = 2;
constexpr int kTunnelFailed3 = 3;
constexpr int kTunnelFailed5 = 5;
constexpr int kTunnelIdle = 6;
constexpr DWORD kTunnelPollMs = 800;
constexpr DWORD kRestartPollMs = 5000;
constexpr int kTunnelPollLimit = 75;        // about 60 s of 800 ms polls
constexpr DWORD kQuickPassMs = 1000;        // a TunnelStart shorter than this came back at once
constexpr DWORD kLongestTunnelPauseMs = 60000;

// The pause before a tunnel start, given how many passes in a row came back
// at once just before it: none after one (a start that only begins a login
// returns at once), then 1 s, doubling up to 60 s. A start that stays up
// resets the count.
DWORD TunnelPauseMs(int quickPassesBefore);

// The values handed to the tunnel library for a NAT login.
struct TunnelKeys {
    std::string user;        // "kr_ddns" + NAT domain
    std::string machineKey;  // Md5Hex(serial + model + adapters + "nimbex")
    std::string loginKey;    // Md5Hex("pqzlt%^&;}{" + machine key)
};
TunnelKeys BuildTunnelKeys(const std::string& natDomain, const std::string& diskSerial,
                           const std::string& diskModel, const std::string& adapterAddresses);
