// The main window with scripted workers: what each command starts, what the
// reports look like, which worker may run beside which, and that no control
// changes off the UI thread or after the window is gone.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "account_state.h"
#include "ansi_text.h"
#include "app_globals.h"
#include "fake_workers.h"
#include "fixed_wait.h"
#include "main_window.h"
#include "message_box.h"
#include "nat_flag.h"
#include "registry_store.h"
#include "resource_ids.h"
#include "window_fixture.h"

namespace {

// g_strRegistryPath points here for every test, so the program's own settings are read and written
// under a test key; the kValues are deleted before and after each test so no test sees another's
// domain or saved servers.
const char kTestKey[] = "SOFTWARE\\NimbexTest\\MainWindow";
const char* const kValues[] = {"DefaultDomain", "NotFirstStart", "FirstDNS", "SecondDNS"};

// Answers every message box that opens while a test runs (OK, or Cancel
// while g_cancelBoxes is set), counting them and keeping the last one's text.
std::atomic<int> g_boxes{0};
bool g_cancelBoxes = false;
std::string g_lastBoxText;
// Runs as a thread timer callback every 30 ms, so it is called only while this thread dispatches
// messages. The "answered" property on a box keeps a box that is still open at the next tick from
// being counted or answered twice. The text is read through the dialog object stored in
// GWLP_USERDATA; Escape is posted when g_cancelBoxes is set, otherwise Return.
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = FindWindowA("CKRMessageBoxDlg", nullptr)) {
        if (!GetPropA(box, "answered")) {
            SetPropA(box, "answered", (HANDLE)1);
            ++g_boxes;
            if (auto* dialog = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrA(box, GWLP_USERDATA)))
                g_lastBoxText = static_cast<CKRMessageBoxDlg*>(dialog)->m_strText;
            PostMessageA(box, WM_KEYDOWN, g_cancelBoxes ? VK_ESCAPE : VK_RETURN, 0);
        }
    }
}

class MainWindowWorkersTest : public SkinnedWindowTest {
protected:
    // The registry path is redirected and NotFirstStart written before any window exists, so the
    // window reads only test settings. Fixed waits are set to 0 percent so scripted DNS changes do
    // not sleep; TearDown sets them back to 100. wrongThreadBefore is the baseline for the
    // wrong-thread count compared at the end.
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
        g_cancelBoxes = false;
        g_lastBoxText.clear();
        boxTimer = SetTimer(nullptr, 0, 30, &AnswerBoxes);
        wrongThreadBefore = UiWrongThreadCalls();
    }
    void TearDown() override {
        // Close runs first so every worker the window started has ended before the wrong-thread
        // count is compared and the test key is cleared.
        Close();
        KillTimer(nullptr, boxTimer);
        EXPECT_EQ(UiWrongThreadCalls(), wrongThreadBefore) << "a control changed off the UI thread";
        for (const char* value : kValues) DeleteRegistryValue(kTestKey, value);
        g_strRegistryPath = savedPath;
        g_bOemVendor = false;
        SetFixedWaitPercentForTest(100);
        SkinnedWindowTest::TearDown();
    }
    // Made and shown; none of its messages has run yet.
    void Show() {
        // Show does not pump, so a test can act before the first frame is drawn; Open pumps once
        // after it.
        window = new CKRMainDlg("Nimbex test", FakeWorkerTable());
        ASSERT_NE(window->Create(nullptr, "test", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
        hwnd = window->GetHWND();
        window->ShowWindow(true, true);
    }
    void Open() {
        Show();
        Pump();
    }
    void Close() {
        // Safe to call twice: a test that already closed leaves window null, and TearDown's call
        // then does nothing.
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
        // The script is captured by value because the stored lambda outlives this call's argument.
        // OnReturnClick first brings the home page back, where btn_checkall is.
        g_fakeWorkers.checkAll = [script](ICheckAllView& view, const std::string&) { script(view); };
        window->OnReturnClick();
        ASSERT_TRUE(UiClick(pm(), "btn_checkall"));
        ASSERT_TRUE(PumpUntil([&] { return !window->State().CheckBusy(); }));
    }
    int DetailRows() {
        auto* list = static_cast<CListUI*>(UiFind(pm(), "list_check_details"));
        // -1 when the list is missing, so a missing list is told apart from an empty one.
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
    // Three passing stages, each with its animation, and three ReportAnswer calls; each answer
    // adds one detail row, which gives the three rows counted at the end.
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
    // programKey is recorded by the fake when the check starts, so it must equal the test key that
    // g_strRegistryPath held then.
    EXPECT_EQ(g_fakeWorkers.programKey, kTestKey) << "taken when the check started";
}

TEST_F(MainWindowWorkersTest, FailedDnsStageOffersRepairWhichReportsThroughTheDoneMessage) {
    OpenLoggedIn();
    // The local answer differs from the provider's, and stage 3 ends the check there: the cache
    // label stays empty and failedStage is Dns.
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
    // A manual-reset event holds the repair worker, so the test can look at the busy state, try a
    // second press and a check, and then release it.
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
    // Called directly to pass the disabled button; Pump(600) gives a check that wrongly started
    // time to reach the counter.
    window->OnCheckAllClick();
    Pump(600);
    EXPECT_EQ(checks, 0);
    SetEvent(release);
    // A successful repair announces itself with one message box; waiting until AnswerBoxes has
    // closed it makes sure the done message has been handled before the text and images are read.
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 1 && !FindWindowA("CKRMessageBoxDlg", nullptr); }));
    CloseHandle(release);
    EXPECT_EQ(repairs, 1);
    EXPECT_EQ(UiGetText(pm(), "text_check_message3"), UiText("修复完成!"));
    EXPECT_EQ(UiGetBkImage(pm(), "control_gif"), "det_ok.png");
    EXPECT_FALSE(UiIsVisible(pm(), "btn_repaire"));
    // Hidden after success but enabled again, so the next failed check shows a button that works.
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_repaire"));
    EXPECT_TRUE(UiIsVisible(pm(), "btn_recheck"));
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_korveldns"));
}

// A change the adapter did not take was reported as done.
TEST_F(MainWindowWorkersTest, RepairThatDidNotTakeShowsTheFailure) {
    OpenLoggedIn();
    RunCheck([](ICheckAllView& view) { view.ShowCheckStage(3); });
    // Both outcomes must show the failure text and image, and neither may open the success box.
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
        // ShowCheckStage with kDnsFailed records a failed DNS stage again; the WM_NULL send makes
        // the window apply that record, which re-enables btn_repaire for the next outcome's
        // PumpUntil.
        window->ShowCheckStage(kDnsFailed);
        SendMessageA(hwnd, WM_NULL, 0, 0);   // the record is applied after each message
    }
}

TEST_F(MainWindowWorkersTest, RepairAfterANetworkOrCacheFailureChecksAgain) {
    OpenLoggedIn();
    // For failed stages 1 and 5 the repair button runs the check again: the script fails at that
    // stage on its first run and passes with stage 6 on its second, which is why runs reaches 2.
    for (int failed : {1, 5}) {
        std::atomic<int> runs{0};
        // runs is captured by reference and lives for one loop pass; the PumpUntil below waits for
        // both runs within that pass.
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
    // The check worker blocks on the event, so the second click, StartCheckAll and StartLinkCheck
    // all arrive while it runs and must be refused.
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
    // Once the check has ended, the same call is accepted and the link worker runs once.
    window->StartLinkCheck();
    ASSERT_TRUE(PumpUntil([&] { return links == 1; }));
    CloseHandle(release);
}

TEST_F(MainWindowWorkersTest, LinkCheckShowsTranscriptAndVerdict) {
    OpenLoggedIn("live.kvdns.net");
    std::string checkedDomain;
    for (bool timeout : {false, true}) {
        // The worker records the domain it was given; a first Running report and then a Finished
        // report with the transcript, whose verdict chooses one of two result texts.
        g_fakeWorkers.linkCheck = [&, timeout](ILinkCheckView& view, const std::string& domain) {
            checkedDomain = domain;
            view.ShowLinkCheckState(LinkCheckMode::Running, " ", LinkVerdict::Connected);
            view.ShowLinkCheckState(LinkCheckMode::Finished, "transcript\n",
                                    timeout ? LinkVerdict::Unreachable : LinkVerdict::Connected);
        };
        // OnReturnClick returns to the home page each pass, so btn_check_link is reachable for the
        // second pass too.
        window->OnReturnClick();
        ASSERT_TRUE(UiClick(pm(), "btn_check_link"));
        EXPECT_EQ(UiGetCurSel(pm(), "switch1"), 2);
        EXPECT_TRUE(UiIsVisible(pm(), "btn_checknetwork"));
        EXPECT_FALSE(UiIsVisible(pm(), "text_checknatwork_end2"));
        ASSERT_TRUE(UiClick(pm(), "btn_checknetwork"));
        // The link check ends when linkCheckRunning drops; the domain handed over must be the
        // logged-in one passed to OpenLoggedIn.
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
    // Only FirstDNS is saved, so the restore worker gets "DHCP" and an empty second server, which
    // the fake joins as "DHCP|".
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
        // Each case has a new event and counters; publicDns and restoreDns both go through this
        // lambda, so runs counts any DNS worker that started, whichever button did it.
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
        // Clicks on every DNS button while the first change is held must start nothing, so runs
        // stays 1.
        for (const char* other : {"btn_googledns", "btn_korveldns", "btn_recoverdns"}) UiClick(pm(), other);
        EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"), UiText("正在应用设置，请稍候"));
        for (const char* b : {"btn_googledns", "btn_korveldns", "btn_recoverdns"}) EXPECT_FALSE(UiIsEnabled(pm(), b));
        SetEvent(release);
        ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_googledns"); })) << c.button;
        CloseHandle(release);
        EXPECT_EQ(runs, 1) << "one DNS worker at a time";
        // The public button hands over the public server address; the restore button hands over
        // the saved servers joined by the fake.
        EXPECT_EQ(got, std::string(c.button) == "btn_googledns" ? "114.114.114.114" : "DHCP|");
        EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"), UiText(c.shown)) << c.button;
    }
}

TEST_F(MainWindowWorkersTest, ProviderDnsButtonAnswersThroughTheDoneMessage) {
    OpenLoggedIn();
    for (auto outcome : {DnsChangeOutcome::Switched, DnsChangeOutcome::NoProviderServer}) {
        g_fakeWorkers.providerDns = [outcome] { return outcome; };
        // Back to home each pass so btn_change_dns can be clicked again; the fake's programKey is
        // cleared at the end of the pass so the next pass proves it is recorded again.
        window->OnReturnClick();
        ASSERT_TRUE(UiClick(pm(), "btn_change_dns"));
        ASSERT_TRUE(UiClick(pm(), "btn_korveldns"));
        ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_korveldns"); }));
        EXPECT_EQ(UiGetText(pm(), "label_change_dns_message"),
                  UiText(outcome == DnsChangeOutcome::Switched ? "应用设置完成" : "网络出错，设置失败"));
        EXPECT_EQ(g_fakeWorkers.programKey, kTestKey) << "taken when the switch started";
        g_fakeWorkers.programKey.clear();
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
    // Counts any call; the restore must be refused before a worker starts, since no FirstDNS or
    // SecondDNS is saved.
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
    // The saved domain has spaces around it; the login must receive it trimmed, the labels must
    // show it trimmed and the registry must hold it trimmed afterwards.
    WriteRegistryString(kTestKey, "DefaultDomain", "  demo.kvdns.net  ");
    std::string asked;
    g_fakeWorkers.login = [&](ILoginView& view) {
        asked = view.GetDomain();
        view.SetLoginKind(LoginKind::Paid);
        AccountTerms terms;
        // A paid login with rank 1 selects rank_vip.png and hides btn_uptovip; the service dates
        // are shown in brackets joined by "--".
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
    // The first login is held on the event; the Return presses and the click that follow it must
    // not start a second login worker.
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
    // A domain of more than 300 characters still reaches the login worker; Close then waits for
    // that worker as well.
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
    // The login worker reads ShouldStop only after release, so it sees the stop set by
    // ChangeDomain; its ShowLoginResult then comes too late and must leave switch0 on page 0.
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
    // KillTimer returns FALSE when no such timer exists, which proves ChangeDomain had already
    // killed the relogin timer.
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
    // The held login keeps running while Relogin is called; Relogin must neither start a second
    // login nor replace the typed domain with the saved one.
    g_fakeWorkers.login = [&](ILoginView&) {
        ++logins;
        WaitForSingleObject(release, 5000);
    };
    window->SetReloginTimer();
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "typed.kvdns.net"));
    UiPressKey(pm(), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return logins == 1; }));
    // Pressing Return to start a login must already have killed the relogin timer set above.
    EXPECT_FALSE(KillTimer(hwnd, kTimerRelogin));
    window->SetSavedDomain("saved.kvdns.net");
    window->Relogin();
    EXPECT_EQ(window->GetDomain(), "typed.kvdns.net") << "the relogin keeps the typed domain";
    SetEvent(release);
    Close();   // waits for every worker the window started
    CloseHandle(release);
    EXPECT_EQ(logins, 1);
}

// A change of domain let a new login start while the abandoned one was still
// in its account query: both used the one login session record.
TEST_F(MainWindowWorkersTest, ALoginAfterAChangeOfDomainWaitsForTheAbandonedOne) {
    Open();
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> running{0}, most{0}, logins{0};
    std::mutex lock;
    std::vector<std::string> domains;
    // running counts workers inside the fake at once and most keeps its highest value; only the
    // first login waits on the event, and neither stops on the stop flag.
    g_fakeWorkers.login = [&](ILoginView& view) {
        most = std::max(most.load(), ++running);
        {
            std::lock_guard<std::mutex> hold(lock);
            domains.push_back(view.GetDomain());
        }
        if (++logins == 1) WaitForSingleObject(release, 10000);   // the account query, deaf to the stop
        view.ShowLoginFailed(UiText("查询失败"));
        --running;
    };
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "first.kvdns.net"));
    ASSERT_TRUE(UiClick(pm(), "btn_login"));
    ASSERT_TRUE(PumpUntil([&] { return logins == 1; }));
    window->ChangeDomain();
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "second.kvdns.net"));
    ASSERT_TRUE(UiClick(pm(), "btn_login"));
    EXPECT_EQ(UiGetText(pm(), "label_message0"), UiText("正在登录，请稍候...")) << "the second login is under way";
    // Gives a second worker that started early time to raise the login count before it is checked.
    Pump(300);
    EXPECT_EQ(logins, 1) << "the second waits for the first to end";
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return logins == 2 && UiIsEnabled(pm(), "btn_login"); }));
    CloseHandle(release);
    EXPECT_EQ(most, 1) << "one login at a time";
    EXPECT_EQ(domains, (std::vector<std::string>{"first.kvdns.net", "second.kvdns.net"}));
    EXPECT_EQ(UiGetText(pm(), "label_message0"), UiText("查询失败")) << "the second's own outcome";
}

// Typing while a login ran cleared "正在登录" and the old domain's outcome then
// showed under the new text.
TEST_F(MainWindowWorkersTest, ALoginFailureShowsOnlyUnderItsOwnDomain) {
    Open();
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The failure arrives after the domain in the box has changed, so it must not be written under
    // the new text.
    g_fakeWorkers.login = [&](ILoginView& view) {
        WaitForSingleObject(release, 5000);
        view.ShowLoginFailed(UiText("域名未注册"));
    };
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "old.kvdns.net"));
    ASSERT_TRUE(UiClick(pm(), "btn_login"));
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "new.kvdns.net"));
    EXPECT_EQ(UiGetText(pm(), "label_message0"), UiText("正在登录，请稍候...")) << "typing keeps the login's line";
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return UiIsEnabled(pm(), "btn_login"); }));
    CloseHandle(release);
    EXPECT_EQ(UiGetText(pm(), "label_message0"), "") << "old.kvdns.net's refusal is not new.kvdns.net's";
    EXPECT_EQ(UiGetText(pm(), "edit_domain"), "new.kvdns.net");
}

TEST_F(MainWindowWorkersTest, TheOtherProgramsNatFlagIsNeverCleared) {
    // The other instance sets the shared flag before the window opens; the window must see it set,
    // and its failure path and ChangeDomain must leave it set.
    CNatFlag other;
    ASSERT_TRUE(other.HasView());
    other.Set(1);
    Open();
    EXPECT_TRUE(window->IsNatFlagSet());
    window->ShowLoginFailed("x");
    window->ChangeDomain();
    EXPECT_TRUE(other.IsSet());
    // After the window sets and then clears the flag itself, the other instance reads it as clear.
    window->SetNatFlag(1);
    window->SetNatFlag(0);
    EXPECT_FALSE(other.IsSet()) << "a flag Nimbex set, Nimbex clears";
}

TEST_F(MainWindowWorkersTest, ClosingWhileWorkersRunTouchesNothingAfterward) {
    OpenLoggedIn();
    std::atomic<bool> stopped{false};
    // Five rows, then stage reports until ShouldStop; the last report after the loop comes once
    // the window is going and must be dropped rather than touch a control.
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
    // The worker sleeps a full second as if running its commands; Close must wait for it, so
    // finished is true as soon as Close returns.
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

// A log-off or shut-down ends the process once WM_ENDSESSION returns: the
// session ended between the netsh commands and left the connection with one
// server. The change under way now finishes first, whichever it is.
TEST_F(MainWindowWorkersTest, ASessionEndLetsTheDnsChangeUnderWayFinish) {
    // A saved FirstDNS lets the restore case start a worker instead of being refused.
    WriteRegistryString(kTestKey, "FirstDNS", "10.1.0.53");
    OpenLoggedIn();
    std::atomic<bool> started{false}, finished{false};
    auto change = [&] {
        started = true;
        Sleep(800);   // the commands and their fixed waits
        finished = true;
        return DnsChangeOutcome::Switched;
    };
    g_fakeWorkers.providerDns = change;
    g_fakeWorkers.restoreDns = [change](const std::string&, const std::string&) { return change(); };
    const struct {
        const char* what;
        std::function<void()> start;
    } cases[] = {
        {"switch", [&] { UiClick(pm(), "btn_change_dns"), UiClick(pm(), "btn_korveldns"); }},
        {"restore", [&] { UiClick(pm(), "btn_change_dns"), UiClick(pm(), "btn_recoverdns"); }},
        {"repair",
         [&] {
             RunCheck([](ICheckAllView& view) { view.ShowCheckStage(kDnsFailed); });
             UiClick(pm(), "btn_repaire");
         }},
    };
    // Each case sends WM_QUERYENDSESSION while the change runs, which must answer TRUE, then
    // WM_ENDSESSION, which may return only after the change has finished; the last waits let
    // dnsRunning drop before the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        started = finished = false;
        // Back to the home page so btn_change_dns and btn_checkall are reachable in every case.
        window->OnReturnClick();
        c.start();
        ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
        EXPECT_EQ(SendMessageA(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE) << "the session may end";
        SendMessageA(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        EXPECT_TRUE(finished) << "the change ended its sequence before WM_ENDSESSION returned";
        ASSERT_TRUE(PumpUntil([&] { return !window->State().dnsRunning; }));
        Pump();
    }
}

// The start-up's backup ran after the provider lookups (tens of seconds with a
// silent server) and nothing made a DNS change wait for it: a switch in that
// time had the provider's servers saved as the user's own. The backup now
// comes before the lookups, and each change takes it first.
TEST_F(MainWindowWorkersTest, TheDnsBackupComesBeforeTheLookupsAndBeforeEveryChange) {
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::mutex lock;
    std::vector<std::string> order;
    auto note = [&](const std::string& what) {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(what);
    };
    // Every backup, lookup and switch is appended to one list under a mutex; lookups block on the
    // event, so the start-up lookups stay pending while the two switches run.
    g_fakeWorkers.backupFirstDns = [&](const std::string& key) { note("backup " + key); };
    g_fakeWorkers.resolve = [&](const char*, AddressList& list) {
        note("lookup");
        WaitForSingleObject(release, 20000);   // a silent server
        list.push_back("127.0.0.9");
        return 1;
    };
    g_fakeWorkers.publicDns = [&](const std::string&) { return note("switch"), DnsChangeOutcome::Switched; };
    g_fakeWorkers.providerDns = [&] { return note("switch"), DnsChangeOutcome::Switched; };
    OpenLoggedIn();
    // Waits until the first lookup has begun, which the expected order says comes after the
    // start-up backup.
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> hold(lock);
        return !order.empty() && order.back() == "lookup";
    }));
    window->OnChangeDnsPage();
    ASSERT_TRUE(UiClick(pm(), "btn_googledns"));
    ASSERT_TRUE(PumpUntil([&] { return !window->State().dnsRunning; }));
    ASSERT_TRUE(UiClick(pm(), "btn_korveldns"));
    ASSERT_TRUE(PumpUntil([&] { return !window->State().dnsRunning; }));
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return WaitForProviderServers(0); }));
    Close();
    CloseHandle(release);
    const std::string backup = std::string("backup ") + kTestKey;
    // Expected: the start-up backup, the first lookup, then a backup before each of the two
    // switches, and the three remaining lookups once the event is set.
    EXPECT_THAT(order, ::testing::ElementsAre(backup, "lookup", backup, "switch", backup, "switch", "lookup", "lookup",
                                              "lookup"));
}

// A switch clicked during a check made the check compare answers from before
// and after the change.
TEST_F(MainWindowWorkersTest, NoDnsChangeStartsWhileACheckReadsTheDns) {
    OpenLoggedIn();
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> checking{false};
    std::atomic<int> changes{0};
    // The check worker blocks on the event, so every DNS button and both direct calls below reach
    // the window while the check still reads the DNS.
    g_fakeWorkers.checkAll = [&](ICheckAllView&, const std::string&) {
        checking = true;
        WaitForSingleObject(release, 5000);
    };
    g_fakeWorkers.providerDns = [&] { return ++changes, DnsChangeOutcome::Switched; };
    g_fakeWorkers.publicDns = [&](const std::string&) { return ++changes, DnsChangeOutcome::Switched; };
    ASSERT_TRUE(UiClick(pm(), "btn_checkall"));
    ASSERT_TRUE(PumpUntil([&] { return checking.load(); }));
    window->OnChangeDnsPage();
    for (const char* button : {"btn_korveldns", "btn_googledns", "btn_recoverdns"}) {
        EXPECT_FALSE(UiIsEnabled(pm(), button)) << button;
        UiClick(pm(), button);
    }
    // Direct calls go past the disabled buttons; the window itself must refuse them, so no change
    // is counted and dnsRunning stays false.
    window->OnKorvelDnsClick();   // as a key or a script would, past the disabled button
    window->StartPublicDns();
    Pump(100);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(window->State().dnsRunning);
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return !window->State().CheckBusy(); }));
    CloseHandle(release);
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_korveldns")) << "free again once the check ended";
}

TEST_F(MainWindowWorkersTest, OemVariant) {
    // Set before the window opens, so the window builds the vendor variant: renew hidden,
    // btn_tandrix disabled and the common DNS image on btn_korveldns.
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
        // KillTimer succeeds only for a timer that exists, so the periodic flush timer must be
        // running right after opening when FlushDNS is "1", and absent when it is "0".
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

// Set as the notify-icon function: it records only the first add while g_trayWindow is set,
// appends every call to s_trayCalls and returns TRUE, so the window takes each call as having
// worked.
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
    // Both a hidden start and a shown start must add the icon before the login result moves
    // switch0 to page 1, and before the marker property is set.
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
        // The first argument decides whether the window is shown; the login still runs when it is
        // hidden.
        window->ShowWindow(!hidden, true);
        ASSERT_TRUE(PumpUntil([&] { return UiGetCurSel(pm(), "switch0") == 1; })) << "the login result";
        ASSERT_TRUE(g_atTrayAdd.seen);
        EXPECT_EQ(g_atTrayAdd.page, 0) << "the icon was there before the result";
        EXPECT_EQ(g_atTrayAdd.marker, 0) << "no hand-over to a copy without an icon";
        EXPECT_EQ((INT_PTR)GetPropA(hwnd, "Nimbex"), 1);
        Pump();
        // Counted after a further Pump, so a second add made by a later frame would also be
        // caught.
        EXPECT_EQ(std::count_if(s_trayCalls.begin(), s_trayCalls.end(),
                                [](const TrayCall& call) { return call.message == NIM_ADD; }),
                  1) << "one icon";
        Close();
        g_trayWindow = nullptr;
    }
}

// A shell that restarts before the first frame has finished: the icon was
// added without its image, and the start's own add then failed against it.
TEST_F(MainWindowWorkersTest, TaskbarCreatedBeforeTheFirstFrameLeavesOneIconWithItsImage) {
    // The taskbar-created message is sent before any pumping, so it arrives before the first
    // frame; afterwards exactly one add with a non-null icon may be recorded.
    s_trayCalls.clear();
    Show();
    SendMessageA(hwnd, g_uTaskbarCreatedMsg, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !s_trayCalls.empty(); }));
    Pump();
    std::vector<TrayCall> adds;
    std::copy_if(s_trayCalls.begin(), s_trayCalls.end(), std::back_inserter(adds),
                 [](const TrayCall& call) { return call.message == NIM_ADD; });
    ASSERT_EQ(adds.size(), 1u) << "one icon";
    EXPECT_NE(adds[0].icon, nullptr) << "with its image";
}

// The provider's server names were looked up on the UI thread before the
// first frame: with a resolver that never answers, no window, no tray icon
// and no answer to input for the lookups' whole time-out. The lookups' worker
// now starts once the first frame is drawn, and the window answers while they
// wait.
TEST_F(MainWindowWorkersTest, ServerLookupsStartAfterTheFirstFrameAndTheWindowAnswersWhileTheyWait) {
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> asked{0};
    // Each lookup blocks on the event and then returns one address; the window must still handle
    // typing while they wait.
    g_fakeWorkers.resolve = [release, &asked](const char*, AddressList& list) {
        ++asked;
        WaitForSingleObject(release, 20000);
        list.push_back("127.0.0.9");
        return 1;
    };
    Show();
    // Sleep without pumping: nothing the window posts has run, so a lookup begun now would have
    // begun before the first frame.
    Sleep(300);   // no messages run: the first frame has not been drawn
    EXPECT_EQ(asked.load(), 0) << "a lookup began before the first frame";

    EXPECT_TRUE(PumpUntil([&] { return !s_trayCalls.empty(); })) << "the tray icon, after the first frame";
    EXPECT_TRUE(PumpUntil([&] { return asked.load() == 1; })) << "the first lookup, after the first frame";
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "demo.kvdns.net"));
    EXPECT_EQ(UiGetText(pm(), "edit_domain"), "demo.kvdns.net");
    EXPECT_EQ(asked.load(), 1) << "the first lookup still waits";
    EXPECT_FALSE(WaitForProviderServers(0)) << "the list is pending";

    SetEvent(release);
    EXPECT_TRUE(PumpUntil([&] { return WaitForProviderServers(0); }));
    // Four lookups, each giving one address, make a list of four identical entries once the event
    // is set.
    EXPECT_EQ(ProviderServersCopy(), std::vector<std::string>(4, "127.0.0.9"));
    Close();
    CloseHandle(release);
}

}  // namespace

namespace {

// ttl defaults to -1 and line to 0; the layers page shows an empty time-left column for -1.
LayerRow Layer(LayerKind kind, const char* server, const char* origin, LayerState state,
               std::vector<std::string> addresses, long ttl = -1, int line = 0, const char* note = "") {
    LayerRow row;
    row.kind = kind;
    row.server = server;
    row.origin = origin;
    row.state = state;
    row.addresses = std::move(addresses);
    row.ttl = ttl;
    row.line = line;
    row.note = note;
    return row;
}

// A machine in the layers' words: the provider says 203.0.113.7; a hosts
// line, a connection server or nothing holds 198.51.100.1.
std::vector<LayerRow> Layers(bool hostsPin, bool staleServer) {
    // The resolver follows the hosts line or the stale connection server, so it disagrees with the
    // provider whenever either is present.
    const char* resolverAnswer = hostsPin || staleServer ? "198.51.100.1" : "203.0.113.7";
    std::vector<LayerRow> rows;
    if (hostsPin)
        rows.push_back(Layer(LayerKind::HostsFile, "", "", LayerState::Answer, {"198.51.100.1"}, -1, 3,
                             "198.51.100.1 demo.kvdns.net"));
    else
        rows.push_back(Layer(LayerKind::HostsFile, "", "", LayerState::NoRecord, {}));
    rows.push_back(Layer(LayerKind::Resolver, "", "", LayerState::Answer, {resolverAnswer}));
    // ttl 300 is shown as 5 minutes 0 seconds; the provider row's ttl 0 is shown as 0 seconds.
    rows.push_back(Layer(LayerKind::ConnectionServer, "10.1.0.53", "dhcp", LayerState::Answer,
                         {staleServer ? "198.51.100.1" : "203.0.113.7"}, 300));
    rows.push_back(Layer(LayerKind::ProviderServer, "10.9.0.1", "localdns.korvel.com", LayerState::Answer,
                         {"203.0.113.7"}, 0));
    rows.push_back(Layer(LayerKind::PublicResolver, "114.114.114.114", "", LayerState::Silent, {}));
    return rows;
}

CControlUI* RowPart(CPaintManagerUI& pm, CListUI* list, int index, const char* name) {
    // nullptr for a missing list, a missing row or a missing part; RowText then returns "(none)",
    // so a missing label fails a comparison instead of crashing the test.
    CControlUI* row = list ? list->GetItemAt(index) : nullptr;
    return row ? pm.FindSubControlByName(row, name) : nullptr;
}
std::string RowText(CPaintManagerUI& pm, CListUI* list, int index, const char* name) {
    CControlUI* label = RowPart(pm, list, index, name);
    return label ? AnsiToUtf8(label->GetText()) : std::string("(none)");
}

}  // namespace

// The layers page: read on a worker after the check, one row per layer, the
// verdict and its fix; a hosts line is commented out only after the user
// agreed, and the layers are read again after the fix.
TEST_F(MainWindowWorkersTest, LayersPageShowsTheHostsPinAndFixesItAfterAsking) {
    OpenLoggedIn();
    EXPECT_FALSE(UiIsVisible(pm(), "btn_layers")) << "offered only once a check ended";
    // The layers and report buttons appear only after a check has ended, here one that failed at
    // the DNS cache stage.
    RunCheck([](ICheckAllView& view) { view.ShowCheckStage(kDnsCacheFailed); });
    ASSERT_TRUE(UiIsShown(pm(), "btn_layers"));
    EXPECT_TRUE(UiIsShown(pm(), "btn_report"));

    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> reads{0};
    std::string readDomain;
    // pinned is read by every layers reading; the fixLayer fake clears it, so the reading after
    // the repair finds no hosts line.
    bool pinned = true;
    g_fakeWorkers.readLayers = [&](const std::string& domain) {
        readDomain = domain;
        ++reads;
        WaitForSingleObject(release, 5000);
        return Layers(pinned, false);
    };
    ASSERT_TRUE(UiClick(pm(), "btn_layers"));
    EXPECT_EQ(UiGetCurSel(pm(), "switch1"), kPageLayers);
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "text_layers_verdict")), "正在读取各层的解析结果，请稍候...");
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_layers_again"));
    // Called while the first reading is held; it must not start a second one, so reads is still 1
    // when the first ends.
    window->OnLayersAgainClick();   // a second reading waits for the first
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return window->State().layersPhase == LayersPhase::Read; }));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(readDomain, "demo.kvdns.net");

    auto* list = static_cast<CListUI*>(UiFind(pm(), "list_layers"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 5);
    const struct {
        int row;
        const char *layer, *answer, *agree, *server, *ttl;
    } rows[] = {
        {0, "hosts文件 第3行", "198.51.100.1", "不一致", "198.51.100.1 demo.kvdns.net", ""},
        {1, "系统解析(程序所得)", "198.51.100.1", "不一致", "-", ""},
        {2, "连接DNS(DHCP)", "203.0.113.7", "一致", "10.1.0.53", "剩余5分钟0秒"},
        {3, "服务商DNS", "203.0.113.7", "一致", "10.9.0.1  localdns.korvel.com", "剩余0秒"},
        {4, "公共DNS", "无应答", "-", "114.114.114.114", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(RowText(pm(), list, r.row, "label_layer"), r.layer);
        EXPECT_EQ(RowText(pm(), list, r.row, "label_layer_answer"), r.answer);
        EXPECT_EQ(RowText(pm(), list, r.row, "label_layer_agree"), r.agree);
        EXPECT_EQ(RowText(pm(), list, r.row, "label_layer_server"), r.server);
        EXPECT_EQ(RowText(pm(), list, r.row, "label_layer_ttl"), r.ttl);
    }
    EXPECT_EQ(RowPart(pm(), list, 0, "label_layer_agree")->GetTextColor(), 0xFFEF5D5Du);
    EXPECT_EQ(RowPart(pm(), list, 2, "label_layer_agree")->GetTextColor(), 0xFF50D137u);
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "text_layers_verdict")),
              "hosts文件第3行把 demo.kvdns.net 固定为 198.51.100.1，而服务商的当前地址是 203.0.113.7。"
              "可以注释掉这一行（修改前在旁边备份hosts文件）。");
    ASSERT_TRUE(UiIsShown(pm(), "btn_layers_fix"));
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "btn_layers_fix")), "注释掉hosts行");

    // Cancelled: the hosts file is left alone.
    std::atomic<int> fixes{0};
    LayersVerdict fixedVerdict;
    g_fakeWorkers.fixLayer = [&](const std::vector<LayerRow>&, const LayersVerdict& verdict) {
        ++fixes;
        fixedVerdict = verdict;
        pinned = false;
        return LayerFixReport{LayerFixOutcome::Fixed, UiText("已注释掉hosts文件第3行")};
    };
    // With g_cancelBoxes set, AnswerBoxes sends Escape; the box must quote the hosts line, and
    // after Pump(100) neither the fixLayer worker nor a new reading may have run.
    g_cancelBoxes = true;
    ASSERT_TRUE(UiClick(pm(), "btn_layers_fix"));
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 1 && !FindWindowA("CKRMessageBoxDlg", nullptr); }));
    EXPECT_THAT(AnsiToUtf8(g_lastBoxText), ::testing::HasSubstr("将注释掉hosts文件第3行"));
    EXPECT_THAT(g_lastBoxText, ::testing::HasSubstr("198.51.100.1 demo.kvdns.net"));
    Pump(100);
    EXPECT_EQ(fixes, 0);
    EXPECT_EQ(reads, 1);

    // Agreed: the fix, then a new reading, on the worker.
    g_cancelBoxes = false;
    // Answered with Return this time: the fixLayer worker runs once with the verdict for hosts row
    // 0, then a second reading replaces all five rows.
    ASSERT_TRUE(UiClick(pm(), "btn_layers_fix"));
    ASSERT_TRUE(PumpUntil([&] { return reads == 2 && window->State().layersPhase == LayersPhase::Read; }));
    EXPECT_EQ(g_boxes, 2);
    EXPECT_EQ(fixes, 1);
    EXPECT_EQ(fixedVerdict.layer, StaleLayer::HostsFile);
    EXPECT_EQ(fixedVerdict.row, 0);
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "label_layers_message")), "已注释掉hosts文件第3行");
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "text_layers_verdict")),
              "各层解析结果一致：demo.kvdns.net 解析为 203.0.113.7，无需修复。");
    EXPECT_FALSE(UiIsVisible(pm(), "btn_layers_fix"));
    EXPECT_EQ(list->GetCount(), 5) << "the list shows the new reading only";
    EXPECT_EQ(RowText(pm(), list, 0, "label_layer_answer"), "无此域名的行");

    // OnReturnClick goes back to the check page the layers page was opened from, not to the home
    // page.
    window->OnReturnClick();   // the page's own back button (every page has one of that name)
    EXPECT_EQ(UiGetCurSel(pm(), "switch1"), kPageCheck) << "back to the check it came from";
    CloseHandle(release);
}

// A connection server with the old address: its time left is said, and while
// the provider switch runs as the fix nothing else changes or checks the DNS.
TEST_F(MainWindowWorkersTest, AStaleConnectionServerIsFixedBesideNoOtherDnsWork) {
    OpenLoggedIn();
    RunCheck([](ICheckAllView& view) { view.ShowCheckStage(kDnsFailed); });
    bool stale = true;
    // stale is read on each reading and cleared by the fixLayer fake, so the reading after the
    // repair is consistent.
    g_fakeWorkers.readLayers = [&](const std::string&) { return Layers(false, stale); };
    ASSERT_TRUE(UiClick(pm(), "btn_layers"));
    ASSERT_TRUE(PumpUntil([&] { return window->State().layersPhase == LayersPhase::Read; }));
    EXPECT_THAT(AnsiToUtf8(UiGetText(pm(), "text_layers_verdict")),
                ::testing::HasSubstr("连接的DNS服务器 10.1.0.53 仍给出 198.51.100.1，而服务商的当前地址是 "
                                     "203.0.113.7。它最多还会保留这个旧地址5分钟0秒。"));
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "btn_layers_fix")), "切换到服务商DNS");

    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> fixing{false};
    g_fakeWorkers.fixLayer = [&](const std::vector<LayerRow>&, const LayersVerdict& verdict) {
        fixing = true;
        WaitForSingleObject(release, 5000);
        stale = false;
        EXPECT_EQ(verdict.layer, StaleLayer::ConnectionServer);
        return LayerFixReport{LayerFixOutcome::Fixed, UiText("已切换到服务商DNS")};
    };
    // Cleared because the check already recorded it; finding the test key again proves the
    // fixLayer start recorded it.
    g_fakeWorkers.programKey.clear();   // the check's
    ASSERT_TRUE(UiClick(pm(), "btn_layers_fix"));
    ASSERT_TRUE(PumpUntil([&] { return fixing.load(); }));
    EXPECT_EQ(g_boxes, 0) << "only a hosts line is asked about";
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "label_layers_message")), "正在修复，完成后重新读取各层...");
    // While the repair is held, every button that could start a check, a repair, a layers action
    // or a DNS change must be disabled.
    for (const char* busy : {"btn_layers_fix", "btn_layers_again", "btn_checkall", "btn_recheck", "btn_repaire",
                             "btn_korveldns", "btn_googledns", "btn_recoverdns"})
        EXPECT_FALSE(UiIsEnabled(pm(), busy)) << busy;
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([&] { return window->State().layersPhase == LayersPhase::Read; }));
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "label_layers_message")), "已切换到服务商DNS");
    EXPECT_THAT(AnsiToUtf8(UiGetText(pm(), "text_layers_verdict")), ::testing::HasSubstr("各层解析结果一致"));
    EXPECT_TRUE(UiIsEnabled(pm(), "btn_korveldns"));
    EXPECT_EQ(g_fakeWorkers.programKey, kTestKey) << "taken when the fix started";
    CloseHandle(release);
}

// The report in one click: made of the last check and link check, saved,
// on the clipboard, and the window says where it went; from the tray too.
TEST_F(MainWindowWorkersTest, SupportReportFromTheCheckPageAndTheTray) {
    OpenLoggedIn();
    g_fakeWorkers.linkCheck = [](ILinkCheckView& view, const std::string&) {
        view.ShowLinkCheckState(LinkCheckMode::Finished, "Reply from 10.0.0.1", LinkVerdict::Connected);
    };
    // A link check first, so the report has a transcript; then a check with a network pass, one
    // answer and a failed DNS stage, giving three check lines.
    window->StartLinkCheck();
    ASSERT_TRUE(PumpUntil([&] { return !window->State().linkCheckRunning; }));
    RunCheck([](ICheckAllView& view) {
        view.ShowCheckStage(kNetworkPassed);
        view.ReportAnswer(AnswerSource::LocalDns, "10.1.0.53", "198.51.100.1");
        view.ShowCheckStage(kDnsFailed);
    });
    std::vector<std::string> saved;
    // The fake saves nothing and returns a path; the box text names that path, and the clipboard
    // must hold the same text that was saved.
    g_fakeWorkers.saveReport = [&](const std::string& text) {
        saved.push_back(text);
        return std::string("C:\\Desktop\\report.txt");
    };
    ASSERT_TRUE(UiClick(pm(), "btn_report"));
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 1 && !FindWindowA("CKRMessageBoxDlg", nullptr); }));
    EXPECT_EQ(g_fakeWorkers.reportDomain, "demo.kvdns.net");
    ASSERT_EQ(g_fakeWorkers.reportCheckLines.size(), 3u);
    EXPECT_EQ(AnsiToUtf8(g_fakeWorkers.reportCheckLines[0]), "网络连接：正常");
    EXPECT_THAT(g_fakeWorkers.reportCheckLines[1], ::testing::HasSubstr("198.51.100.1"));
    EXPECT_EQ(AnsiToUtf8(g_fakeWorkers.reportCheckLines[2]), "DNS解析：异常");
    EXPECT_EQ(g_fakeWorkers.reportTranscript, "Reply from 10.0.0.1");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(AnsiToUtf8(g_lastBoxText), "支持报告已保存到：\r\nC:\\Desktop\\report.txt\r\n"
                                         "并已复制到剪贴板，可直接粘贴给客服人员。");
    ASSERT_TRUE(OpenClipboard(hwnd));
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    EXPECT_EQ(text ? std::string(text) : std::string(), saved[0]);
    if (text) GlobalUnlock(data);
    CloseClipboard();

    // From the tray, with nowhere to save it: the clipboard still has it.
    g_fakeWorkers.saveReport = [](const std::string&) { return std::string(); };
    SendMessageA(hwnd, WM_COMMAND, ID_TRAY_REPORT, 0);
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 2 && !FindWindowA("CKRMessageBoxDlg", nullptr); }));
    EXPECT_EQ(AnsiToUtf8(g_lastBoxText), "支持报告无法保存到桌面或程序目录，已复制到剪贴板，可直接粘贴给客服人员。");
}

// After a change of domain the report named the new domain and held the
// other domain's check and link check.
TEST_F(MainWindowWorkersTest, EverySectionOfAReportBelongsToTheDomainItNames) {
    OpenLoggedIn("first.kvdns.net");
    g_fakeWorkers.linkCheck = [](ILinkCheckView& view, const std::string&) {
        view.ShowLinkCheckState(LinkCheckMode::Finished, "Reply from 10.0.0.1", LinkVerdict::Connected);
    };
    window->StartLinkCheck();
    ASSERT_TRUE(PumpUntil([&] { return !window->State().linkCheckRunning; }));
    RunCheck([](ICheckAllView& view) { view.ShowCheckStage(kDnsFailed); });

    // After the change of domain and a new login, the report must name the new domain and carry
    // neither the earlier check lines nor the earlier transcript.
    window->ChangeDomain();
    ASSERT_TRUE(UiTypeText(pm(), "edit_domain", "second.kvdns.net"));
    ASSERT_TRUE(UiClick(pm(), "btn_login"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetSavedDomain() == "second.kvdns.net"; }));
    SendMessageA(hwnd, WM_COMMAND, ID_TRAY_REPORT, 0);
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 1 && !FindWindowA("CKRMessageBoxDlg", nullptr); }));
    EXPECT_EQ(g_fakeWorkers.reportDomain, "second.kvdns.net");
    EXPECT_THAT(g_fakeWorkers.reportCheckLines, ::testing::IsEmpty()) << "first.kvdns.net's check";
    EXPECT_EQ(g_fakeWorkers.reportTranscript, "") << "first.kvdns.net's link check";
}
