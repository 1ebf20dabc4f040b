// Whole logins inside the world of tests/world/login_world.sh: dnsmasq as
// every DNS server, the account simulator as the provider's DDNS servers, and
// the tunnel and adapter stand-ins beside this program.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "account_state.h"
#include "ansi_text.h"
#include "app_window/nimbex_process.h"
#include "diag_log.h"
#include "fixed_wait.h"
#include "login/recording_view.h"
#include "login_worker.h"
#include "nat_flag.h"
#include "netservices_dns/process_run.h"
#include "registry_store.h"
#include "settings.h"
#include "test_support.h"
#include "ui_remote.h"

namespace {

// The failure text expected for a domain the DNS check treats as unregistered. It is compared
// after AnsiToUtf8 because the worker's texts are in the ANSI code page.
const std::string kNotRegistered = u8"域名未注册，请检查Vantel客户端是否登录或域名输入是否正确。";
// The line the recording view writes for the notice shown while the network adapter is installed
// before a NAT login.
const std::string kInstallNotice = u8"notice 正在安装网卡，若弹出安装警告，请点击“安装”或“确认”";
// A registry key used only by these tests. SetUp points the domain check at it and deletes its
// suffix value, so each test starts with the default suffix.
constexpr const char* kKey = "SOFTWARE\\Korvel\\NimbexLoginWorld";

using Lines = std::vector<std::string>;

bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
int CountOf(const Lines& lines, const std::string& line) {
    return (int)std::count(lines.begin(), lines.end(), line);
}

// Runs the real login worker against the servers the world script provides. Environment variables
// steer how the tunnel library behaves, and a pause hook records every wait the session asks for.
class LoginWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The world script sets NXL_DNS. Without it the servers these tests depend on do not
        // exist, so the test stops here.
        ASSERT_FALSE(EnvText("NXL_DNS").empty()) << "run through tests/world/login_world.sh (ctest -R login_world)";
        log = GetProgramDir() + "standin_calls.txt";
        // Removing the old call log leaves Calls() with only this test's calls. The path goes into
        // the environment for the code that writes the log.
        remove(log.c_str());
        SetEnvironmentVariableA("NIMBEX_STANDIN_LOG", log.c_str());
        // Short login and restart times for the tunnel library, so tunnel tests finish within
        // seconds.
        SetEnvironmentVariableA("NIMBEX_STUN_LOGIN_MS", "100");
        SetEnvironmentVariableA("NIMBEX_STUN_RESTART_MS", "300");
        // Sets the fixed-wait scale to 0 percent, so waits governed by it take no time in these
        // in-process logins.
        SetFixedWaitPercentForTest(0);
        DeleteRegistryValue(kKey, "KorvelDomainSuffix");
        settings.check.registryPath = kKey;
        // Replaces the session's waits. It records the requested milliseconds, which the back-off
        // and poll tests check, and then sleeps only 20 ms.
        session.pause = [this](DWORD ms) {
            pauses.push_back(ms);
            Sleep(20);  // lets the stand-in's login move on
        };
    }
    void TearDown() override {
        // Stops any tunnel a test left running, waiting up to 3000 ms, so the next test starts
        // without one.
        session.StopTunnel(3000);
    }

    // Runs one login on a thread of its own, as the window does; true when it ended.
    bool Login(const std::string& domain, bool autorun = false, DWORD timeoutMs = 60000) {
        // A fresh view for each login, so ViewLines() reports only this login. stopWhen is copied
        // at this moment, so it must be set before Login is called.
        view = std::make_unique<CRecordingLoginView>(domain);
        view->stopWhen = stopWhen;
        settings.startedByAutorun = autorun;
        // The worker blocks until the login ends, so it runs on its own thread and the test can
        // give up after timeoutMs.
        HANDLE thread = CreateThread(nullptr, 0, &Worker, this, 0, nullptr);
        bool ended = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
        // On time-out the tunnel is stopped first so the worker can return, and the thread is then
        // terminated as a last resort. Login returns false either way.
        if (!ended) {
            session.StopTunnel(3000);
            TerminateThread(thread, 0);
        }
        CloseHandle(thread);
        return ended;
    }
    // Thread entry point. self is the fixture, which outlives the thread because Login either
    // waits for it or terminates it.
    static DWORD WINAPI Worker(LPVOID self) {
        auto* test = static_cast<LoginWorld*>(self);
        LoginWorker(*test->view, test->session, test->settings);
        return 0;
    }
    Lines ViewLines() { return view->Lines(); }
    Lines Calls() const {
        Lines lines;
        std::string text = ReadFileBytes(log);
        // Splits the log at each newline. Text after the last newline is not returned as a line.
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    Lines TunnelCalls() const {
        Lines lines;
        for (const std::string& line : Calls())
            if (line.compare(0, 6, "Tunnel") == 0)
                lines.push_back(line.compare(0, 12, "TunnelStart ") == 0 ? "TunnelStart" : line);
        return lines;
    }
    void StopAfterResults(int count) {
        // The view checks this through ShouldStop. It ends a login that would otherwise keep
        // restarting the tunnel once count result lines have been shown.
        stopWhen = [count](const Lines& lines) { return CountOf(lines, "result") >= count; };
    }

    std::string log;
    CLoginSession session;
    LoginSettings settings;
    std::unique_ptr<CRecordingLoginView> view;
    std::function<bool(const Lines&)> stopWhen;
    std::vector<DWORD> pauses;
};

TEST_F(LoginWorld, ProviderDomainsAgainstDnsmasq) {
    // A local object that hides the fixture's member. Only its registry path is set, pointing at
    // the test key.
    DomainCheckSettings settings;
    settings.registryPath = kKey;
    std::string message;
    EXPECT_TRUE(CheckDomainResolution("free.kvdns.net", nullptr, message, settings)) << AnsiToUtf8(message);
    EXPECT_FALSE(CheckDomainResolution("ghost.kvdns.org", nullptr, message, settings));
    EXPECT_EQ(AnsiToUtf8(message), kNotRegistered) << "the probe's wildcard address";
    // Cleared so the next expectation cannot pass on the text left by the previous check.
    message.clear();
    EXPECT_FALSE(CheckDomainResolution("loop.kvdns.net", nullptr, message, settings));
    EXPECT_EQ(AnsiToUtf8(message), kNotRegistered) << "127.0.0.1";
    // With the default suffix, an unknown net name is compared with a different wildcard probe, so
    // it passes the check.
    EXPECT_TRUE(CheckDomainResolution("ghost.kvdns.net", nullptr, message, settings))
        << "the net wildcard differs from the org probe";
    // Setting the suffix value to "1" makes the check probe under the net suffix, so the same
    // unknown net name now fails.
    ASSERT_TRUE(WriteRegistryString(kKey, "KorvelDomainSuffix", "1"));
    EXPECT_FALSE(CheckDomainResolution("ghost.kvdns.net", nullptr, message, settings));
    EXPECT_EQ(AnsiToUtf8(message), kNotRegistered) << "the probe under the net suffix";
}

TEST_F(LoginWorld, FreeAndPaidAccountsShowTheirResult) {
    ASSERT_TRUE(Login("free.kvdns.net"));
    // "kind 0" is LoginKind 0 as the view records it. A free account shows its result and the
    // login ends.
    EXPECT_EQ(ViewLines(), (Lines{"kind 0", "result"}));
    EXPECT_EQ(view->shownTerms.rank, 0);
    ASSERT_TRUE(Login("vip.kvdns.net"));
    EXPECT_EQ(ViewLines(), (Lines{"kind 1", "result"}));
    EXPECT_EQ(view->shownTerms.serviceStart, "2024-01-01") << "the terms travel with the result";
    EXPECT_EQ(view->shownTerms.serviceEnd, "2025-12-31");
    // Accounts without NAT make no tunnel calls and never create a NAT flag object in the view.
    EXPECT_TRUE(TunnelCalls().empty());
    EXPECT_EQ(view->natFlag, nullptr) << "no NAT flag for accounts without NAT";
}

TEST_F(LoginWorld, ReloginTimerOnlyForEarlyFailuresUnderAutorun) {
    // The same domain twice: without autorun only the failure line appears; with autorun the
    // relogin line follows it.
    ASSERT_TRUE(Login("ghost.kvdns.org"));
    EXPECT_EQ(ViewLines(), Lines{"failed " + kNotRegistered});
    ASSERT_TRUE(Login("ghost.kvdns.org", true));
    EXPECT_EQ(ViewLines(), (Lines{"failed " + kNotRegistered, "relogin"}));
    ASSERT_TRUE(Login("stranger.kvdns.net", true)) << "registered in DNS, unknown to the account service";
    EXPECT_EQ(ViewLines(), (Lines{u8"failed 查询失败", "relogin"}));
    ASSERT_TRUE(Login("a..kvdns.net", true));
    EXPECT_EQ(ViewLines(), (Lines{u8"failed 域名输入有误，请重新输入", "relogin"}));
    // The mode stays set for the rest of this test. A NAT login whose tunnel fails must not arm
    // the relogin timer, even under autorun.
    SetEnvironmentVariableA("NIMBEX_STUN_MODE", "fail3");
    ASSERT_TRUE(Login("nat.kvdns.net", true));
    EXPECT_FALSE(Has(ViewLines(), "relogin")) << "tunnel failures never arm it";
}

TEST_F(LoginWorld, OfflineStartThenLoginFillsTheServerList) {
    // Fault: the list was filled only at the window's start; after a start
    // before the network was up every login failed with "查询失败".
    SetProviderServers({});
    // The server list was emptied above, so this login must fill it before it can query the
    // account.
    ASSERT_TRUE(Login("free.kvdns.net"));
    EXPECT_EQ(ViewLines(), (Lines{"kind 0", "result"}));
    const std::vector<std::string> servers = ProviderServersCopy();
    ASSERT_FALSE(servers.empty());
    // The first entry must be the account server the world script names in NXL_ACCOUNT.
    EXPECT_EQ(servers.front(), EnvText("NXL_ACCOUNT"));
}

// Waits until the log holds part; the log's text at that moment.
std::string WaitForLog(const std::string& part, DWORD timeoutMs) {
    // Reads the log every 200 ms until part appears or the time runs out. It returns the last text
    // read even on time-out, so callers check for part themselves.
    std::string text;
    for (DWORD waited = 0; waited <= timeoutMs; waited += 200) {
        text = ReadFileBytes(kLogFilePath);
        if (text.find(part) != std::string::npos) break;
        Sleep(200);
    }
    return text;
}

TEST_F(LoginWorld, AutorunStartBeforeTheServiceIsUpLogsInOnceItIs) {
    // Fault: start-up set the autorun flag after the window's creation, whose
    // login thread had already read it: no relogin timer, and the user stayed
    // logged out after a log-on start that came before the network.
    const std::string gate = WinPathFromUnix(EnvText("NXL_SERVICE_GATE"));
    // An existing gate file keeps the account service from answering. Deleting it further down
    // brings the service up.
    WriteFileBytes(gate, "");  // the account service is not up yet
    // Creates the log marker and removes the old log, so the searches below see only this run's
    // lines.
    WriteFileBytes(kLogMarkerPath, "");
    DeleteFileA(kLogFilePath);
    ASSERT_TRUE(WriteRegistryString(kDefaultRegistryPath, "DefaultDomain", "vip.kvdns.net"));
    SetEnvironmentVariableA("NIMBEX_STANDIN_SILENT", "1");
    SetEnvironmentVariableA(kFixedWaitPercentVariable, "10");  // the relogin after 6 s
    NimbexInstall install("logon");
    NimbexProcess nimbex(install, "-autorun");
    ASSERT_TRUE(nimbex.Started());
    HWND window = nimbex.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    // Started with -autorun, the window must stay hidden.
    EXPECT_FALSE(IsWindowVisible(window)) << "a log-on start stays in the tray";

    // Waits up to a minute for the relogin timer to be armed after the failed account query.
    std::string log = WaitForLog("enter SetReloginTimer", 60000);
    EXPECT_NE(log.find("QueryUserRank failed"), std::string::npos) << log;
    ASSERT_NE(log.find("enter SetReloginTimer"), std::string::npos) << log;
    EXPECT_EQ(log.find("Result:00;1;"), std::string::npos) << "no answer while the service is down";

    DeleteFileA(gate.c_str());  // the network is up
    // Allows up to 90 s for the relogin to reach the service and log its answer.
    log = WaitForLog("Result:00;1;", 90000);
    EXPECT_NE(log.find("Result:00;1;"), std::string::npos) << "the relogin reached the service:\n" << log;
    EXPECT_TRUE(nimbex.ExitThroughTrayMenu(window));
    // Restores the registry value, marker and environment variable this test changed, so later
    // tests start without them.
    DeleteRegistryValue(kDefaultRegistryPath, "DefaultDomain");
    DeleteFileA(kLogMarkerPath);
    SetEnvironmentVariableA(kFixedWaitPercentVariable, nullptr);
}

TEST_F(LoginWorld, NatAccountInstallsTheAdapterAndStartsTheTunnel) {
    // A NAT login keeps running after its first result, so the view stops it once one result has
    // been shown.
    StopAfterResults(1);
    ASSERT_TRUE(Login("nat.kvdns.net"));
    EXPECT_EQ(ViewLines(), (Lines{"kind 2", kInstallNotice, "result"}));
    ASSERT_NE(view->natFlag, nullptr);
    EXPECT_TRUE(view->natFlag->IsSet()) << "held while the NAT login runs";
    const TunnelKeys keys = MachineTunnelKeys("nat.kvdns.org");
    const Lines calls = Calls();
    // Exactly seven calls: the first removes the adapter, and the last starts the tunnel with the
    // user and both of this machine's keys.
    ASSERT_EQ(calls.size(), 7u) << ReadFileBytes(log);
    EXPECT_NE(calls[0].find("-DelTAP=krnode01"), std::string::npos) << calls[0];
    EXPECT_EQ(calls[6], "TunnelStart kr_ddnsnat.kvdns.org " + keys.machineKey + " " + keys.loginKey);
    // The same call the window makes on a change of domain. The last logged call must be the stop
    // with the same 3000 ms wait.
    session.StopTunnel(3000);  // the window's change of domain
    EXPECT_EQ(Calls().back(), "TunnelStop 3000");
}

TEST_F(LoginWorld, NatFlagHeldByTheProvidersClient) {
    // A separate flag object set to 1, acting as another program's NAT login. The worker must
    // refuse to start its own.
    CNatFlag client;  // the provider's client, holding its own NAT login
    ASSERT_TRUE(client.HasView());
    client.Set(1);
    ASSERT_TRUE(Login("nat.kvdns.net"));
    // After the notice the worker reports a failure with empty text.
    EXPECT_EQ(ViewLines(),
              (Lines{"kind 2",
                     u8"notice 动态域名客户端与Nimbex不能在同一台电脑上同时登录NAT版帐号，请退出任一程序并重新登录",
                     "failed "}));
    EXPECT_TRUE(Calls().empty()) << "no adapter, no tunnel";
    EXPECT_TRUE(client.IsSet()) << "the client's flag stays";
}

TEST_F(LoginWorld, TunnelLoginFailingWith3Or5) {
    for (const char* mode : {"fail3", "fail5"}) {
        SCOPED_TRACE(mode);
        SetEnvironmentVariableA("NIMBEX_STUN_MODE", mode);
        ASSERT_TRUE(Login("nat.kvdns.net"));
        EXPECT_EQ(ViewLines(), (Lines{"kind 2", kInstallNotice, u8"failed 登录失败"}));
        EXPECT_EQ(TunnelCalls().back(), "TunnelStart") << "the worker leaves the tunnel alone";
        // The worker leaves the flag set after a tunnel failure, so the loop clears it through the
        // view and stops the tunnel. The next mode then starts clean.
        EXPECT_TRUE(view->natFlag && view->natFlag->IsSet()) << "the window's failure display clears it";
        view->SetNatFlag(0);
        session.StopTunnel(3000);
    }
}

TEST_F(LoginWorld, RestartAskedThroughTheFlag) {
    SetEnvironmentVariableA("NIMBEX_STUN_MODE", "restart");
    // Three results cover the first login, the held connection, and the login after the restart.
    StopAfterResults(3);
    ASSERT_TRUE(Login("nat.kvdns.net"));
    // Login, held connection asking for a restart, stop once idle, login again.
    const Lines expected = {"TunnelStart", "TunnelStart", "TunnelStop 3000", "TunnelStart"};
    EXPECT_EQ(TunnelCalls(), expected);
    // A pause of kRestartPollMs shows the worker waited for the idle state before stopping.
    EXPECT_TRUE(std::find(pauses.begin(), pauses.end(), kRestartPollMs) != pauses.end())
        << "waits for the idle state in 5 s steps";
}

TEST_F(LoginWorld, TunnelReturningAtOnceIsStartedLessAndLessOften) {
    SetEnvironmentVariableA("NIMBEX_STUN_MODE", "at-once");
    // Six starts that return at once give pauses of 1000, 2000, 4000 and 8000 ms, which match
    // TunnelPauseMs for counts 2 to 5. No pause is recorded before the second start or after the
    // sixth.
    StopAfterResults(6);
    ASSERT_TRUE(Login("nat.kvdns.net"));
    EXPECT_EQ(CountOf(TunnelCalls(), "TunnelStart"), 6);
    EXPECT_EQ(pauses, (std::vector<DWORD>{1000, 2000, 4000, 8000}));
}

TEST_F(LoginWorld, LoginThatNeverCompletesGivesUpAfterAMinute) {
    SetEnvironmentVariableA("NIMBEX_STUN_MODE", "stuck");
    // In this mode the login never completes. Polling runs out, the tunnel is stopped with 0, and
    // the flag is cleared.
    ASSERT_TRUE(Login("nat.kvdns.net", true));
    EXPECT_EQ(ViewLines(), (Lines{"kind 2", kInstallNotice, u8"failed 登录失败"}));
    EXPECT_EQ(TunnelCalls(), (Lines{"TunnelStart", "TunnelStop 0"}));
    // One pause between each pair of polls, so the limit minus one pauses of the poll interval.
    EXPECT_EQ(pauses, std::vector<DWORD>(kTunnelPollLimit - 1, kTunnelPollMs)) << "75 polls, 800 ms apart";
    ASSERT_NE(view->natFlag, nullptr);
    EXPECT_FALSE(view->natFlag->IsSet()) << "the flag Nimbex set is cleared";
}

TEST_F(LoginWorld, SubnetConflictStopsTheTunnelAndClearsTheFlag) {
    // Fault: the flag stayed set and blocked the provider's client and the next NAT login.
    session.hasSubnetConflict = [] { return true; };
    ASSERT_TRUE(Login("nat.kvdns.net"));
    EXPECT_EQ(ViewLines(), (Lines{"kind 2", kInstallNotice, "conflict"}));
    EXPECT_EQ(TunnelCalls(), (Lines{"TunnelStart", "TunnelStop 0"}));
    ASSERT_NE(view->natFlag, nullptr);
    EXPECT_FALSE(view->natFlag->IsSet());
}

TEST_F(LoginWorld, TunnelThatNeverAnswersIsStoppedByChangeOfDomain) {
    SetEnvironmentVariableA("NIMBEX_STUN_MODE", "never");
    std::atomic<bool> changeDomain{false}, ended{false};
    // The view asks the worker to stop only after the test sets changeDomain.
    stopWhen = [&changeDomain](const Lines&) { return changeDomain.load(); };
    // Login runs on its own thread here, because the test must act while the worker is blocked in
    // the tunnel.
    std::thread login([&] { ended = Login("nat.kvdns.net"); });
    // Waits up to 10 s for the first tunnel call before acting.
    WaitUntil([&] { return !TunnelCalls().empty(); }, 10000);
    const Lines started = TunnelCalls();
    changeDomain = true;   // stopped whatever happened, so the thread is joined before any verdict
    session.StopTunnel(3000);
    login.join();
    ASSERT_EQ(started, Lines{"TunnelStart"});
    EXPECT_TRUE(ended) << "the worker came back once the tunnel was stopped";
    EXPECT_FALSE(Has(ViewLines(), "result"));
}

TEST_F(LoginWorld, NxdiagLoginPrintsEachStep) {
    // Quoted so a program folder containing spaces survives the command line.
    const std::string nxdiag = "\"" + GetProgramDir() + "nxdiag.exe\"";
    ASSERT_TRUE(WriteRegistryString(kDefaultRegistryPath, "vendor", "korvel"));  // not a reseller
    ProgramRun paid = RunProgram(nxdiag + " login vip.kvdns.net");
    EXPECT_EQ(paid.exitCode, 0u) << paid.out << paid.err;
    // The diagnostic program prints each login step, in order, on its own line.
    EXPECT_NE(paid.out.find("domain check: passed\naccount: 1 (paid account)\nrank: 1\n"
                            "service: 2024-01-01 -- 2025-12-31\n"), std::string::npos) << paid.out;
    ProgramRun nat = RunProgram(nxdiag + " login nat.kvdns.net");
    EXPECT_EQ(nat.exitCode, 0u);
    EXPECT_NE(nat.out.find("nat domain: nat.kvdns.org"), std::string::npos) << nat.out;
    ProgramRun ghost = RunProgram(nxdiag + " login ghost.kvdns.org");
    // Exit code 1 marks a failed login; the failure text follows "failed: ".
    EXPECT_EQ(ghost.exitCode, 1u);
    EXPECT_NE(AnsiToUtf8(ghost.out).find("failed: " + kNotRegistered), std::string::npos) << ghost.out;
    ProgramRun id = RunProgram(nxdiag + " machine-id");
    EXPECT_EQ(id.exitCode, 0u);
    // Must match the machine key derived in this process with an empty domain.
    EXPECT_NE(id.out.find("machine key: " + MachineTunnelKeys("").machineKey), std::string::npos) << id.out;
}

// The worlds where servers never answer (tests/world/login_world.sh phases,
// with one-second resolver time-outs): every server of the domain check is
// asked in turn and the login ends with the last lookup's text.
class SilentServersWorld : public LoginWorld {};
class SilentMachineDnsWorld : public LoginWorld {};

bool IsLookupFailureText(const std::string& line) {
    // A lookup failure is either of two fixed texts or a DNS error text with a code. rfind at
    // position 0 works as a prefix test.
    for (const char* text : {u8"failed 连接服务器失败，请检查网络设置！", u8"failed 请求超时 "})
        if (line == text) return true;
    return line.rfind(u8"failed DNS 查询失败，错误码 ", 0) == 0;
}

TEST_F(SilentServersWorld, LoginEndsWithTheLastLookupsText) {
    // Allows 180 s, because each server is asked in turn with its own one-second time-out.
    ASSERT_TRUE(Login("vip.kvdns.net", true, 180000)) << "the login ended";
    const Lines lines = ViewLines();
    // Exactly two lines: one failure, then the relogin.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(IsLookupFailureText(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], "relogin") << "a log-on start tries again later";
}

TEST_F(SilentMachineDnsWorld, LoginEndsWithTheLastLookupsText) {
    // Allows 300 s, because the login must first fill the server list through a resolver that
    // never answers.
    SetProviderServers({});  // a start before the network: the list is filled by the login
    ASSERT_TRUE(Login("vip.kvdns.net", true, 300000)) << "the login ended";
    const Lines lines = ViewLines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(IsLookupFailureText(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], "relogin");
}

// A start before the network is up, as at log-on: the machine's DNS server
// never answers and the resolver keeps its own time-outs, so each of the
// provider's server names waits seconds.
class SilentStartWorld : public LoginWorld {};

// One request to the program's remote port (uilib/ui_remote.h); true when the
// window carried it out within 10 s.
bool RemoteRequest(HWND window, const std::string& request) {
    // Tagged data whose size excludes the terminating null.
    COPYDATASTRUCT data = {kUiRemoteTag, (DWORD)request.size(), (PVOID)request.c_str()};
    DWORD_PTR result = 0;
    // True only when the message was delivered within 10 s and the window returned 1.
    // SMTO_ABORTIFHUNG makes the call return at once if the window is hung.
    return SendMessageTimeoutA(window, WM_COPYDATA, 0, (LPARAM)&data, SMTO_ABORTIFHUNG, 10000, &result) &&
           result == 1;
}

TEST_F(SilentStartWorld, WindowShowsAndAnswersWhileTheServerLookupsWait) {
    // Fault: the provider's server names were looked up on the UI thread
    // before the first frame: no window, no tray icon and no answer to input
    // for the resolver's whole time-out.
    WriteFileBytes(kLogMarkerPath, "");
    DeleteFileA(kLogFilePath);
    DeleteRegistryValue(kDefaultRegistryPath, "DefaultDomain");
    SetEnvironmentVariableA(kUiRemoteVariable, "1");
    NimbexInstall install("silent_start");
    NimbexProcess nimbex(install, "");
    ASSERT_TRUE(nimbex.Started());
    HWND window = nimbex.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    // The window must become visible within 30 s even though the server lookups are still waiting.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 30000));
    EXPECT_TRUE(RemoteRequest(window, "type\tedit_domain\tvip.kvdns.net")) << "the window answers";
    std::string log = WaitForLog(": m_cTray init success", 30000);
    EXPECT_NE(log.find(": m_cTray init success"), std::string::npos) << log;
    // No lookup result in the log yet proves the window and tray came up before the lookups
    // finished.
    EXPECT_EQ(log.find("provider servers:"), std::string::npos) << "the lookups still wait:\n" << log;

    log = WaitForLog("provider servers:", 300000);
    // Nothing answered, so the logged server count is 0.
    EXPECT_NE(log.find("provider servers: 0"), std::string::npos) << "nothing answered:\n" << log;
    // The window must still answer input once the lookups are over.
    EXPECT_TRUE(RemoteRequest(window, "type\tedit_domain\tfree.kvdns.net"));
    EXPECT_TRUE(nimbex.ExitThroughTrayMenu(window));
    DeleteFileA(kLogMarkerPath);
    SetEnvironmentVariableA(kUiRemoteVariable, nullptr);
}

}  // namespace
