// The main window with scripted workers: what each command starts, what the
// reports look like, which worker may run beside which, and that no control
// changes off the UI thread or after the window is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>

#include "account_state.h"
#include "ansi_text.h"
#include "app_globals.h"
#include "fake_workers.h"
#include "fixed_wait.h"
#include "main_window.h"
#include "nat_flag.h"
#include "registry_store.h"
#include "window_fixture.h"

namespace {

const char kTestKey[] = "SOFTWARE\\NimbexTest\\MainWindow";
const char* const kValues[] = {"DefaultDomain", "NotFirstStart", "FirstDNS", "SecondDNS"};

// Answers every message box that opens while a test runs (OK), counting them.
std::atomic<int> g_boxes{0};
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = FindWindowA("CKRMessageBoxDlg", nullptr)) {
        if (!GetPropA(box, "answered")) {
            SetPropA(box, "answered", (HANDLE)1);
            ++g_boxes;
            PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
        }
    }
}

class MainWindowWorkersTest : public SkinnedWindowTest {
protected:
    void SetUp() override {
        SkinnedWindowTest::SetUp();
        savedPath = g_strRegistryPath;
        g_strRegistryPath = kTestKey;
        for (const char* value : kValues) DeleteRegistryValue(kTestKey, value);
        WriteRegistryString(kTestKey, "NotFirstStart", "1");
        g_fakeWorkers = FakeWorkers();
        g_bOemVendor = false;
        SetFixedWaitPercentForTest(0);
        g_boxes = 0;
        boxTimer = SetTimer(nullptr, 0, 30, &AnswerBoxes);
        wrongThreadBefore = UiWrongThreadCalls();
    }
    void TearDown() override {
        Close();
        KillTimer(nullptr, boxTimer);
        EXPECT_EQ(UiWrongThreadCalls(), wrongThreadBefore) << "a control changed off the UI thread";
        for (const char* value : kValues) DeleteRegistryValue(kTestKey, value);
        g_strRegistryPath = savedPath;
        g_bOemVendor = false;
        SetFixedWaitPercentForTest(100);
        SkinnedWindowTest::TearDown();
    }
    void Open() {
        window = new CKRMainDlg("Nimbex test", FakeWorkerTable());
        ASSERT_NE(window->Create(nullptr, "test", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
        hwnd = window->GetHWND();
        window->ShowWindow(true, true);
        Pump();
    }
    void Close() {
        if (!window) return;
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        delete window;
        window = nullptr;
    }
    // A logged-in window on the main panel.
    void OpenLoggedIn(const char* domain = "demo.kvdns.net") {
        WriteRegistryString(kTestKey, "DefaultDomain", domain);
        g_fakeWorkers.login = [](ILoginView& view) {
            view.SetLoginKind(LoginKind::Free);
            view.ShowLoginResult(AccountTerms());
        };
        Open();
        ASSERT_TRUE(PumpUntil([&] { return UiGetCurSel(pm(), "switch0") == 1; }));
        ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_login"); }));
    }
    // Runs one check with the scripted stages; returns when its worker is done.
    void RunCheck(std::function<void(ICheckAllView&)> script) {
        g_fakeWorkers.checkAll = [script](ICheckAllView& view, const std::string&) { script(view); };
        window->OnReturnClick();
        ASSERT_TRUE(UiClick(pm(), "btn_checkall"));
        ASSERT_TRUE(PumpUntil([&] { return !window->State().CheckBusy(); }));
    }
    int DetailRows() {
        auto* list = static_cast<CListUI*>(UiFind(pm(), "list_check_details"));
        return list ? list->GetCount() : -1;
    }
    CPaintManagerUI& pm() { return window->PaintManager(); }

    CKRMainDlg* window = nullptr;
    HWND hwnd = nullptr;
    std::string savedPath;
    UINT_PTR boxTimer = 0;
    long wrongThreadBefore = 0;
};

TEST_F(MainWindowWorkersTest, HealthyCheckShowsEveryStagePassedWithItsAnswers) {
    OpenLoggedIn();
    RunCheck([](ICheckAllView& view) {
        view.StartStageAnimation(0);
        view.ShowCheckStage(2);
        view.StartStageAnimation(1);
        view.ReportAnswer(AnswerSource::LocalDns, "10.1.0.53", "203.0.113.7");
        view.ReportAnswer(AnswerSource::ProviderDns, "10.9.0.1", "203.0.113.7");
        view.ShowCheckStage(4);
        view.StartStageAnimation(2);
        view.ReportAnswer(AnswerSource::Resolver, "", "203.0.113.7");
        view.ShowCheckStage(6);
        view.CheckAllDone();
    });
    EXPECT_EQ(UiGetCurSel(pm(), "switch1"), 1);
    for (const char* label : {"label_check_result", "label_dns_result", "label_dns_cache_result"}) {
        EXPECT_EQ(UiGetText(pm(), label), UiText("正常")) << label;
        EXPECT_EQ(UiGetTextColor(pm(), label), 0xFF50D137u) << label;
    }
    EXPECT_TRUE(UiIsVisible(pm(), "text_check_message2"));
    EXPECT_FALSE(UiIsVisible(pm(), "text_check_message"));
    EXPECT_FALSE(UiIsVisible(pm(), "text_check_message3"));
    EXPECT_TRUE(UiIsVisible(pm(), "btn_recheck"));
    EXPECT_FALSE(UiIsVisible(pm(), "btn_repaire"));
    EXPECT_EQ(UiGetBkImage(pm(), "control_gif"), "det_ok.png");
    EXPECT_EQ(UiGetGifImage(pm(), "control_gif"), "");
    EXPECT_EQ(UiGetBkImage(pm(), "control_dns_cache_gif"), "dns-cache.png");
    EXPECT_EQ(UiGetGifImage(pm(), "control_dns_cache_gif"), "");
    EXPECT_EQ(DetailRows(), 3);
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_checkall"));
}

TEST_F(MainWindowWorkersTest, FailedDnsStageOffersRepairWhichReportsThroughTheDoneMessage) {
    OpenLoggedIn();
    RunCheck([](ICheckAllView& view) {
        view.ShowCheckStage(2);
        view.ReportAnswer(AnswerSource::LocalDns, "10.1.0.53", "198.51.100.1");
        view.ReportAnswer(AnswerSource::ProviderDns, "10.9.0.1", "203.0.113.7");
        view.ShowCheckStage(3);
    });
    EXPECT_EQ(UiGetText(pm(), "label_dns_result"), UiText("异常"));
    EXPECT_EQ(UiGetTextColor(pm(), "label_dns_result"), 0xFFEF5D5Du);
    EXPECT_EQ(UiGetText(pm(), "label_dns_cache_result"), "");
    EXPECT_TRUE(UiIsVisible(pm(), "text_check_message3"));
    EXPECT_EQ(UiGetText(pm(), "text_check_message3"), UiText("检测异常!"));
    EXPECT_EQ(UiGetBkImage(pm(), "control_gif"), "det_warnning.png");
    EXPECT_EQ(window->State().failedStage, FailedStage::Dns);
    EXPECT_EQ(DetailRows(), 2);
    ASSERT_TRUE(UiIsVisible(pm(), "btn_repaire"));

    std::atomic<int> repairs{0};
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_fakeWorkers.providerDns = [&] {
        ++repairs;
        WaitForSingleObject(release, 5000);
        return DnsChangeOutcome::Switched;
    };
    ASSERT_TRUE(UiClick(pm(), "btn_repaire"));
    UiClick(pm(), "btn_repaire");   // a second press while the repair runs does nothing
    EXPECT_EQ(UiGetText(pm(), "text_check_message3"), UiText("正在修复..."));
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_repaire"));
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_korveldns")) << "no DNS switch beside the repair";
    // A check started here showed "修复完成" over a DNS stage still failed.
    std::atomic<int> checks{0};
    g_fakeWorkers.checkAll = [&](ICheckAllView&, const std::string&) { ++checks; };
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_checkall")) << "no check beside the repair";
    window->OnCheckAllClick();
    Pump(600);
    EXPECT_EQ(checks, 0);
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 1 && !FindWindowA("CKRMessageBoxDlg", nullptr); }));
    CloseHandle(release);
    EXPECT_EQ(repairs, 1);
    EXPECT_EQ(UiGetText(pm(), "text_check_message3"), UiText("修复完成!"));
    EXPECT_EQ(UiGetBkImage(pm(), "control_gif"), "det_ok.png");
    EXPECT_FALSE(UiIsVisible(pm(), "btn_repaire"));
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_repaire"));
    EXPECT_TRUE(UiIsVisible(pm(), "btn_recheck"));
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_korveldns"));
}

// A change the adapter did not take was reported as done.
TEST_F(MainWindowWorkersTest, RepairThatDidNotTakeShowsTheFailure) {
    OpenLoggedIn();
    RunCheck([](ICheckAllView& view) { view.ShowCheckStage(3); });
    for (DnsChangeOutcome outcome : {DnsChangeOutcome::Failed, DnsChangeOutcome::NoProviderServer}) {
        g_fakeWorkers.providerDns = [outcome] { return outcome; };
        ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_repaire"); }));
        UiClick(pm(), "btn_repaire");
        ASSERT_TRUE(PumpUntil([&] { return UiGetText(pm(), "text_check_message3") == UiText("修复失败!"); }));
        EXPECT_EQ(UiGetBkImage(pm(), "control_gif"), "det_failed.png");
        EXPECT_EQ(g_boxes, 0) << "no success notice";
        // Shown again for the second outcome.
        SendMessageA(hwnd, WM_SETKORVELDNSDONE, 0, 5);   // other modes change nothing
        EXPECT_EQ(UiGetText(pm(), "text_check_message3"), UiText("修复失败!"));
        window->ShowCheckStage(kDnsFailed);
        SendMessageA(hwnd, WM_NULL, 0, 0);   // the record is applied after each message
    }
}

TEST_F(MainWindowWorkersTest, RepairAfterANetworkOrCacheFailureChecksAgain) {
    OpenLoggedIn();
    for (int failed : {1, 5}) {
        std::atomic<int> runs{0};
        RunCheck([&, failed](ICheckAllView& view) {
            ++runs;
            view.ShowCheckStage(runs == 1 ? failed : 6);
        });
        ASSERT_TRUE(UiIsVisible(pm(), "btn_repaire")) << failed;
        ASSERT_TRUE(UiClick(pm(), "btn_repaire"));
        ASSERT_TRUE(PumpUntil([&] { return runs == 2 && !window->State().CheckBusy(); })) << failed;
        EXPECT_TRUE(UiIsVisible(pm(), "text_check_message2")) << failed;
        EXPECT_FALSE(UiIsVisible(pm(), "btn_repaire"));
    }
}

TEST_F(MainWindowWorkersTest, CheckAndLinkCheckNeverRunTogether) {
    OpenLoggedIn();
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> checks{0}, links{0};
    g_fakeWorkers.checkAll = [&](ICheckAllView& view, const std::string&) {
        ++checks;
        WaitForSingleObject(release, 5000);
        view.ShowCheckStage(6);
    };
    g_fakeWorkers.linkCheck = [&](ILinkCheckView&, const std::string&) { ++links; };
    ASSERT_TRUE(UiClick(pm(), "btn_checkall"));
    UiClick(pm(), "btn_checkall");
    ASSERT_TRUE(PumpUntil([&] { return checks == 1; }));
    window->StartCheckAll();          // e.g. a recheck while one runs
    window->StartLinkCheck();
    EXPECT_FALSE(window->State().linkCheckRunning) << "refused at once: no link-check worker";
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_checknetwork"));
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return !window->State().CheckBusy(); }));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(links, 0);
    window->StartLinkCheck();
    ASSERT_TRUE(PumpUntil([&] { return links == 1; }));
    CloseHandle(release);
}

TEST_F(MainWindowWorkersTest, LinkCheckShowsTranscriptAndVerdict) {
    OpenLoggedIn("live.kvdns.net");
    std::string checkedDomain;
    for (bool timeout : {false, true}) {
        g_fakeWorkers.linkCheck = [&, timeout](ILinkCheckView& view, const std::string& domain) {
            checkedDomain = domain;
            view.ShowLinkCheckState(LinkCheckMode::Running, " ", LinkVerdict::Connected);
            view.ShowLinkCheckState(LinkCheckMode::Finished, "transcript\n",
                                    timeout ? LinkVerdict::Unreachable : LinkVerdict::Connected);
        };
        window->OnReturnClick();
        ASSERT_TRUE(UiClick(pm(), "btn_check_link"));
        EXPECT_EQ(UiGetCurSel(pm(), "switch1"), 2);
        EXPECT_TRUE(UiIsVisible(pm(), "btn_checknetwork"));
        EXPECT_FALSE(UiIsVisible(pm(), "text_checknatwork_end2"));
        ASSERT_TRUE(UiClick(pm(), "btn_checknetwork"));
        ASSERT_TRUE(PumpUntil([&] { return !window->State().linkCheckRunning; }));
        EXPECT_EQ(checkedDomain, "live.kvdns.net");
        EXPECT_FALSE(UiIsVisible(pm(), "btn_checknetwork"));
        EXPECT_TRUE(UiIsVisible(pm(), "text_checknatwork_finish"));
        EXPECT_FALSE(UiIsVisible(pm(), "text_checknatwork_running"));
        EXPECT_TRUE(UiIsVisible(pm(), "text_checknatwork_end2"));
        EXPECT_EQ(UiGetBkImage(pm(), "checknetwork_gif"), "checknetwork.png");
        EXPECT_EQ(UiGetText(pm(), "text_checknatwork_result"),
                  UiText(timeout ? "连接失败，请查看服务器防火墙是否未关闭。"
                                 : "连接服务器成功，如还无法打开程序，请查看服务器程序端口是否开放。"));
    }
}

TEST_F(MainWindowWorkersTest, PublicAndRestoreButtonsReportThroughTimer101) {
    WriteRegistryString(kTestKey, "FirstDNS", "DHCP");
    OpenLoggedIn();
    struct Case {
        const char* button;
        DnsChangeOutcome outcome;
        const char* shown;
    } cases[] = {
        {"btn_googledns", DnsChangeOutcome::Switched, "应用设置完成"},
        {"btn_googledns", DnsChangeOutcome::Failed, "网络出错，设置失败"},
        {"btn_recoverdns", DnsChangeOutcome::Switched, "应用设置完成"},
        {"btn_recoverdns", DnsChangeOutcome::Failed, "网络出错，设置失败"},
    };
    ASSERT_TRUE(UiClick(pm(), "btn_change_dns"));
    for (const Case& c : cases) {
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> runs{0};
        std::string got;
        auto work = [&, c](const std::string& a) {
            ++runs;
            got = a;
            WaitForSingleObject(release, 5000);
            return c.outcome;
        };
        g_fakeWorkers.publicDns = work;
        g_fakeWorkers.restoreDns = [&, work](const std::string& first, const std::string& second) {
            return work(first + "|" + second);
        };
        ASSERT_TRUE(UiClick(pm(), c.button));
        for (const char* other : {"btn_googledns", "btn_korveldns", "btn_recoverdns"}) UiClick(pm(), other);
        EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"), UiText("正在应用设置，请稍候"));
        for (const char* b : {"btn_googledns", "btn_korveldns", "btn_recoverdns"}) EXPECT_FALSE(UiIsEnabled(pm(), b));
        SetEvent(release);
        ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_googledns"); })) << c.button;
        CloseHandle(release);
        EXPECT_EQ(runs, 1) << "one DNS worker at a time";
        EXPECT_EQ(got, std::string(c.button) == "btn_googledns" ? "114.114.114.114" : "DHCP|");
        EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"), UiText(c.shown)) << c.button;
    }
}

TEST_F(MainWindowWorkersTest, ProviderDnsButtonAnswersThroughTheDoneMessage) {
    OpenLoggedIn();
    for (auto outcome : {DnsChangeOutcome::Switched, DnsChangeOutcome::NoProviderServer}) {
        g_fakeWorkers.providerDns = [outcome] { return outcome; };
        window->OnReturnClick();
        ASSERT_TRUE(UiClick(pm(), "btn_change_dns"));
        ASSERT_TRUE(UiClick(pm(), "btn_korveldns"));
        ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_korveldns"); }));
        EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"),
                  UiText(outcome == DnsChangeOutcome::Switched ? "应用设置完成" : "网络出错，设置失败"));
    }
    // The message form of the same end, as another sender would post it.
    const LPARAM providerSwitch = static_cast<LPARAM>(DnsChangeKind::ProviderSwitch);
    SendMessageA(hwnd, WM_SETKORVELDNSDONE, 1, providerSwitch);
    EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"), UiText("应用设置完成"));
    SendMessageA(hwnd, WM_SETKORVELDNSDONE, 0, providerSwitch);
    EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"), UiText("网络出错，设置失败"));
}

// With nothing saved the restore button did nothing at all, without a word.
TEST_F(MainWindowWorkersTest, RecoverWithoutSavedServersChangesNothingAndSaysSo) {
    OpenLoggedIn();
    std::atomic<int> runs{0};
    g_fakeWorkers.restoreDns = [&](const std::string&, const std::string&) {
        ++runs;
        return DnsChangeOutcome::Switched;
    };
    ASSERT_TRUE(UiClick(pm(), "btn_change_dns"));
    ASSERT_TRUE(UiClick(pm(), "btn_recoverdns"));
    EXPECT_FALSE(window->State().dnsRunning) << "refused at once: no restore worker";
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_recoverdns"));
    EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"), UiText("没有保存的DNS设置，无法恢复"));
}

TEST_F(MainWindowWorkersTest, SavedDomainLogsInAtOnceTrimmed) {
    WriteRegistryString(kTestKey, "DefaultDomain", "  demo.kvdns.net  ");
    std::string asked;
    g_fakeWorkers.login = [&](ILoginView& view) {
        asked = view.GetDomain();
        view.SetLoginKind(LoginKind::Paid);
        AccountTerms terms;
        terms.rank = 1;
        terms.serviceStart = "2024-01-01";
        terms.serviceEnd = "2025-12-31";
        view.ShowLoginResult(terms);
    };
    Open();
    ASSERT_TRUE(PumpUntil([&] { return UiGetCurSel(pm(), "switch0") == 1; }));
    EXPECT_EQ(asked, "demo.kvdns.net");
    EXPECT_EQ(UiGetText(pm(), "label_domain"), "demo.kvdns.net");
    EXPECT_EQ(UiGetText(pm(), "domain"), "demo.kvdns.net");
    EXPECT_EQ(UiGetBkImage(pm(), "headImage"), "rank_vip.png");
    EXPECT_EQ(UiGetText(pm(), "domain_time"), "[2024-01-01--2025-12-31]");
    EXPECT_FALSE(UiIsVisible(pm(), "btn_uptovip"));
    std::string saved;
    ReadRegistryString(kTestKey, "DefaultDomain", saved);
    EXPECT_EQ(saved, "demo.kvdns.net");
    EXPECT_EQ(window->State().loginKind, LoginKind::Paid);
    EXPECT_EQ(g_fakeWorkers.loginSettings.check.registryPath, kTestKey) << "taken when the login started";
}

TEST_F(MainWindowWorkersTest, LoginBadInputAndSecondPresses) {
    Open();
    std::atomic<int> logins{0};
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_fakeWorkers.login = [&](ILoginView& view) {
        ++logins;
        WaitForSingleObject(release, 5000);
        view.ShowLoginFailed(UiText("查询失败"));
    };
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "   "));   // spaces only go on to the domain rules
    UiPressKey(pm(), VK_RETURN);
    UiPressKey(pm(), VK_RETURN);
    UiClick(pm(), "btn_login");
    ASSERT_TRUE(PumpUntil([&] { return logins == 1; }));
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_login"));
    EXPECT_EQ(UiGetText(pm(), "label_message0"), UiText("正在登录，请稍候..."));
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_login"); }));
    EXPECT_EQ(UiGetText(pm(), "label_message0"), UiText("查询失败"));
    EXPECT_EQ(UiGetText(pm(), "label_message2"), UiText("查询失败"));

    std::atomic<int> longLogins{0};
    g_fakeWorkers.login = [&](ILoginView&) { ++longLogins; };
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", std::string(300, 'a') + ".kvdns.net"));
    ASSERT_TRUE(UiClick(pm(), "btn_login"));
    ASSERT_TRUE(PumpUntil([&] { return longLogins == 1; }));
    Close();   // waits for every worker the window started
    CloseHandle(release);
    EXPECT_EQ(logins, 1) << "no second login while one runs";
}

TEST_F(MainWindowWorkersTest, ChangeDomainDropsTheRunningLoginAndTheReloginTimer) {
    Open();
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> sawStop{false}, ended{false};
    g_fakeWorkers.login = [&](ILoginView& view) {
        WaitForSingleObject(release, 5000);
        sawStop = view.ShouldStop();
        view.ShowLoginResult(AccountTerms());   // too late: dropped
        ended = true;
    };
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "late.kvdns.net"));
    ASSERT_TRUE(UiClick(pm(), "btn_login"));
    window->SetReloginTimer();
    window->ChangeDomain();
    EXPECT_FALSE(KillTimer(hwnd, kTimerRelogin)) << "timer 106 was killed";
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_login"));
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return ended.load(); }));
    Pump(0);   // runs what the login queued before it ended
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(UiGetCurSel(pm(), "switch0"), 0);
    CloseHandle(release);
}

TEST_F(MainWindowWorkersTest, StartLoginKillsTheReloginTimerAndReloginWaitsForARunningLogin) {
    Open();
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> logins{0};
    g_fakeWorkers.login = [&](ILoginView&) {
        ++logins;
        WaitForSingleObject(release, 5000);
    };
    window->SetReloginTimer();
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "typed.kvdns.net"));
    UiPressKey(pm(), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return logins == 1; }));
    EXPECT_FALSE(KillTimer(hwnd, kTimerRelogin));
    window->SetSavedDomain("saved.kvdns.net");
    window->Relogin();
    EXPECT_EQ(window->GetDomain(), "typed.kvdns.net") << "the relogin keeps the typed domain";
    SetEvent(release);
    Close();   // waits for every worker the window started
    CloseHandle(release);
    EXPECT_EQ(logins, 1);
}

TEST_F(MainWindowWorkersTest, TheOtherProgramsNatFlagIsNeverCleared) {
    CNatFlag other;
    ASSERT_TRUE(other.HasView());
    other.Set(1);
    Open();
    EXPECT_TRUE(window->IsNatFlagSet());
    window->ShowLoginFailed("x");
    window->ChangeDomain();
    EXPECT_TRUE(other.IsSet());
    window->SetNatFlag(1);
    window->SetNatFlag(0);
    EXPECT_FALSE(other.IsSet()) << "a flag Nimbex set, Nimbex clears";
}

TEST_F(MainWindowWorkersTest, ClosingWhileWorkersRunTouchesNothingAfterward) {
    OpenLoggedIn();
    std::atomic<bool> stopped{false};
    g_fakeWorkers.checkAll = [&](ICheckAllView& view, const std::string&) {
        for (int i = 0; i < 5; ++i) view.AddListRow("row", true);
        while (!view.ShouldStop()) {
            view.ShowCheckStage(kNetworkPassed);
            Sleep(5);
        }
        view.ShowCheckStage(kDnsCachePassed);   // after the window: dropped
        stopped = true;
    };
    ASSERT_TRUE(UiClick(pm(), "btn_checkall"));
    ASSERT_TRUE(PumpUntil([&] { return DetailRows() == 5; }));
    Close();
    EXPECT_TRUE(stopped) << "the worker heard the stop and ended before the window went";
    Pump(0);   // what it sent after the window went is dropped (the wrong-thread count stays)
}

// An exit during a DNS switch cut it between its commands and left the
// connection with one server.
TEST_F(MainWindowWorkersTest, ExitLetsAStartedDnsChangeFinishItsCommands) {
    OpenLoggedIn();
    std::atomic<bool> started{false}, finished{false};
    g_fakeWorkers.providerDns = [&] {
        started = true;
        Sleep(1000);   // the commands and their fixed waits
        finished = true;
        return DnsChangeOutcome::Switched;
    };
    ASSERT_TRUE(UiClick(pm(), "btn_change_dns"));
    ASSERT_TRUE(UiClick(pm(), "btn_korveldns"));
    ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
    Close();
    EXPECT_TRUE(finished) << "the change ended its sequence before the window went";
}

TEST_F(MainWindowWorkersTest, OemVariant) {
    g_bOemVendor = true;
    Open();
    EXPECT_FALSE(UiIsVisible(pm(), "renew"));
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_tandrix"));
    auto* dns = static_cast<CButtonUI*>(UiFind(pm(), "btn_korveldns"));
    ASSERT_NE(dns, nullptr);
    EXPECT_EQ(dns->GetNormalImage(), "file='btn_commondns.png' source='0,0,215,53'");
    EXPECT_EQ(dns->GetDisabledImage(), "file='btn_commondns.png' source='645,0,860,53'");
}

TEST_F(MainWindowWorkersTest, PeriodicFlushChosenEarlierRunsFromTheStart) {
    std::string before;
    bool had = ReadRegistryString(kFixedProgramKey, "FlushDNS", before);
    for (const char* value : {"1", "0"}) {
        WriteRegistryString(kFixedProgramKey, "FlushDNS", value);
        Open();
        EXPECT_EQ(KillTimer(hwnd, kTimerFlushDns) != FALSE, std::string(value) == "1") << value;
        Close();
    }
    if (had)
        WriteRegistryString(kFixedProgramKey, "FlushDNS", before);
    else
        DeleteRegistryValue(kFixedProgramKey, "FlushDNS");
}

// What the window showed at the moment its tray icon was added.
struct AtTrayAdd {
    bool seen = false;
    INT_PTR marker = 0;
    int page = -1;
};
AtTrayAdd g_atTrayAdd;
CKRMainDlg* g_trayWindow = nullptr;

BOOL WINAPI NoteTrayAdd(DWORD message, PNOTIFYICONDATAA record) {
    if (message == NIM_ADD && !g_atTrayAdd.seen && g_trayWindow) {
        g_atTrayAdd.seen = true;
        g_atTrayAdd.marker = (INT_PTR)GetPropA(record->hWnd, "Nimbex");
        g_atTrayAdd.page = UiGetCurSel(g_trayWindow->PaintManager(), "switch0");
    }
    SkinnedWindowTest::s_trayCalls.push_back({message, record->szTip, record->hIcon});
    return TRUE;
}

// The icon follows the first frame; a login result that arrives before the
// first paint, or a second start looking for the running copy, must still
// find it: the running-copy marker comes after it, and a result brings it first.
TEST_F(MainWindowWorkersTest, TrayIconComesBeforeTheMarkerAndBeforeAnyLoginResult) {
    CSystemTray::s_pfnNotifyIcon = &NoteTrayAdd;
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "started hidden (log-on)" : "started shown");
        WriteRegistryString(kTestKey, "DefaultDomain", "demo.kvdns.net");
        g_fakeWorkers.login = [](ILoginView& view) {
            view.SetLoginKind(LoginKind::Free);
            view.ShowLoginResult(AccountTerms());
        };
        g_atTrayAdd = AtTrayAdd();
        s_trayCalls.clear();
        window = new CKRMainDlg("Nimbex test", FakeWorkerTable());
        g_trayWindow = window;
        ASSERT_NE(window->Create(nullptr, "test", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
        hwnd = window->GetHWND();
        window->ShowWindow(!hidden, true);
        ASSERT_TRUE(PumpUntil([&] { return UiGetCurSel(pm(), "switch0") == 1; })) << "the login result";
        ASSERT_TRUE(g_atTrayAdd.seen);
        EXPECT_EQ(g_atTrayAdd.page, 0) << "the icon was there before the result";
        EXPECT_EQ(g_atTrayAdd.marker, 0) << "no hand-over to a copy without an icon";
        EXPECT_EQ((INT_PTR)GetPropA(hwnd, "Nimbex"), 1);
        Pump();
        EXPECT_EQ(std::count_if(s_trayCalls.begin(), s_trayCalls.end(),
                                [](const TrayCall& call) { return call.message == NIM_ADD; }),
                  1) << "one icon";
        Close();
        g_trayWindow = nullptr;
    }
}

// The provider's server names were looked up on the UI thread before the
// first frame: with a resolver that never answers, no window, no tray icon
// and no answer to input for the lookups' whole time-out.
TEST_F(MainWindowWorkersTest, WindowOpensAndAnswersWhileTheServerLookupsWait) {
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> asked{0};
    g_fakeWorkers.resolve = [release, &asked](const char*, AddressList& list) {
        ++asked;
        WaitForSingleObject(release, 20000);
        list.push_back("127.0.0.9");
        return 1;
    };
    Open();
    EXPECT_TRUE(PumpUntil([&] { return !s_trayCalls.empty(); })) << "the tray icon, after the first frame";
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "demo.kvdns.net"));
    EXPECT_EQ(UiGetText(pm(), "edit_domain"), "demo.kvdns.net");
    EXPECT_EQ(asked.load(), 1) << "the first lookup still waits";
    EXPECT_FALSE(WaitForProviderServers(0)) << "the list is pending";

    SetEvent(release);
    EXPECT_TRUE(PumpUntil([&] { return WaitForProviderServers(0); }));
    EXPECT_EQ(ProviderServersCopy(), std::vector<std::string>(4, "127.0.0.9"));
    Close();
    CloseHandle(release);
}

}  // namespace
