// The program's windows by keyboard alone and through a screen reader's eyes
// (oleacc only), with scripted workers.
#include <gtest/gtest.h>



#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

#include "ansi_text.h"
#include "app_globals.h"
#include "fake_workers.h"
#include "fixed_wait.h"
#include "main_window.h"
#include "message_box.h"
#include "registry_store.h"
#include "screen_reader.h"
#include "window_fixture.h"

namespace {

// The key the tests use instead of the program's own; SetUp points g_strRegistryPath at it and
// TearDown restores the saved path.
const char kTestKey[] = "SOFTWARE\\NimbexTest\\WindowAccess";

// Polls done() every 10 ms, repainting hwnd and pumping messages so focus changes driven by paints
// and timers can happen; returns false after ms (5000 by default).
bool Settle(const std::function<bool()>& done, HWND hwnd, DWORD ms = 5000) {
    for (DWORD waited = 0; !done(); waited += 10) {
        if (waited >= ms) return false;
        if (hwnd && IsWindow(hwnd)) UpdateWindow(hwnd);
        Pump(10);
    }
    return true;
}

class WindowAccessTest : public SkinnedWindowTest {
protected:
    void SetUp() override {
        SkinnedWindowTest::SetUp();
        // The oleacc calls made by AccTree need COM on this thread; TearDown uninitialises it.
        CoInitialize(nullptr);
        savedPath = g_strRegistryPath;
        g_strRegistryPath = kTestKey;
        DeleteRegistryValue(kTestKey, "DefaultDomain");
        // Both values are reset so that every test starts from the same stored state; TearDown
        // deletes them again.
        WriteRegistryString(kTestKey, "NotFirstStart", "1");
        // Fresh fakes for each test; LogInByKeys and single tests then replace individual workers.
        g_fakeWorkers = FakeWorkers();
        // Set to 0 here and back to 100 in TearDown, so the change lasts only for this fixture.
        SetFixedWaitPercentForTest(0);
        window = new CKRMainDlg("Nimbex test", FakeWorkerTable());
        ASSERT_NE(window->Create(nullptr, "test", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
        hwnd = window->GetHWND();
        window->ShowWindow(true, true);
        // No test sends keys until first focus has reached the domain edit.
        ASSERT_TRUE(Settle([&] { return Focused() == "edit_domain"; }, hwnd)) << "first focus: " << Focused();
    }
    void TearDown() override {
        // The test may already have closed the window; the object is deleted in either case.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        delete window;
        DeleteRegistryValue(kTestKey, "DefaultDomain");
        DeleteRegistryValue(kTestKey, "NotFirstStart");
        g_strRegistryPath = savedPath;
        SetFixedWaitPercentForTest(100);
        CoUninitialize();
        SkinnedWindowTest::TearDown();
    }
    CPaintManagerUI& pm() { return window->PaintManager(); }
    std::string Focused() { return UiFocusedName(pm()); }
    // Keys are posted, so Pump(10) has to run them before the next check.
    void Key(UINT vk, bool shift = false) {
        UiPostKey(pm(), vk, shift);
        Pump(10);
    }
    void LogInByKeys() {
        // The fake login answers at once with a free account and default terms.
        g_fakeWorkers.login = [](ILoginView& view) {
            view.SetLoginKind(LoginKind::Free);
            view.ShowLoginResult(AccountTerms());
        };
        // Typed into the focused control, which SetUp proved to be edit_domain.
        UiPostChars(pm(), "demo.kvdns.net");
        Pump(10);
        Key(VK_RETURN);
        // The login is done once switch0 shows page 1, and then focus has to reach the first tile.
        ASSERT_TRUE(Settle([&] { return UiGetCurSel(pm(), "switch0") == 1; }, hwnd));
        ASSERT_TRUE(Settle([&] { return Focused() == "btn_checkall"; }, hwnd)) << "home focus: " << Focused();
    }
    // Every node a reader finds has a role and a name.
    void ExpectReadable(const char* page) {
        std::vector<AccNode> tree = AccTree(hwnd);
        // More than three nodes rules out an empty or half-built tree.
        ASSERT_GT(tree.size(), 3u) << page;
        for (const AccNode& node : tree) {
            EXPECT_NE(node.role, 0) << page;
            // On failure the whole tree is printed to show where the unnamed node sits.
            EXPECT_FALSE(node.name.empty()) << page << ": a " << AccRoleText(node.role) << " without a name\n"
                                            << AccTreeText(tree);
        }
    }
    bool Has(const std::vector<AccNode>& tree, long role, const char* utf8Name) {
        for (const AccNode& node : tree)
            if (node.role == role && node.name == utf8Name) return true;
        return false;
    }

    CKRMainDlg* window = nullptr;
    HWND hwnd = nullptr;
    std::string savedPath;
};

}  // namespace

TEST_F(WindowAccessTest, EveryPageShowsAReaderNamedControlsAndEscapeGoesBack) {
    std::vector<AccNode> login = AccTree(hwnd);
    EXPECT_TRUE(Has(login, ROLE_SYSTEM_TEXT, "域名"));
    EXPECT_TRUE(Has(login, ROLE_SYSTEM_PUSHBUTTON, "登 录"));
    EXPECT_TRUE(Has(login, ROLE_SYSTEM_PUSHBUTTON, "关闭"));
    ExpectReadable("login");

    LogInByKeys();
    std::vector<AccNode> home = AccTree(hwnd);
    // Printed on every run, so the log shows the reader's view of the home page.
    std::printf("accessible tree of the home page:\n%s", AccTreeText(home).c_str());
    for (const char* tile : {"一键检测", "链路检测", "修改DNS", "清除DNS缓存", "远程协助"})
        EXPECT_TRUE(Has(home, ROLE_SYSTEM_PUSHBUTTON, tile)) << tile;
    ExpectReadable("home");
    Key(VK_ESCAPE);
    // On the home page Escape leaves switch1 at 0 and the window visible.
    EXPECT_EQ(UiGetCurSel(pm(), "switch1"), 0) << "Escape on the home page does nothing";
    EXPECT_TRUE(IsWindowVisible(hwnd));

    // The pages behind the tiles, each left again with Escape.
    const struct {
        const char* tile;
        int page;
        const char* firstFocus;
    } pages[] = {{"btn_check_link", 2, "btn_checknetwork"},
                 {"btn_change_dns", 3, "btn_korveldns"},
                 {"btn_clean_dnscache", 4, "btn_cleardnscache"}};
    for (const auto& p : pages) {
        ASSERT_TRUE(Settle([&] { return Focused() == "btn_checkall"; }, hwnd)) << p.tile;
        // At most ten Tabs from btn_checkall; the ASSERT_EQ below stops the test if the tile was
        // not reached.
        for (int i = 0; i < 10 && Focused() != p.tile; ++i) Key(VK_TAB);
        ASSERT_EQ(Focused(), p.tile);
        // Space activates the focused tile from the keyboard.
        Key(VK_SPACE);
        EXPECT_EQ(UiGetCurSel(pm(), "switch1"), p.page);
        EXPECT_TRUE(Settle([&] { return Focused() == p.firstFocus; }, hwnd)) << p.tile << ": " << Focused();
        ExpectReadable(p.tile);
        Key(VK_ESCAPE);
        // Escape has to bring switch1 back to the home page before the next tile is tried.
        EXPECT_EQ(UiGetCurSel(pm(), "switch1"), 0) << p.tile;
    }
}

// The rank showed as a picture only, which a reader passes over.
TEST_F(WindowAccessTest, TheRankBadgeIsReadAsTheAccountsRank) {
    LogInByKeys();
    struct Case { int rank; const char* name; };
    // Each rank has its own badge name; rank 4 is checked after the loop.
    for (const Case& c : {Case{1, "VIP"}, Case{2, "企业"}, Case{3, "个人"}, Case{5, "NAT"}, Case{6, "NAT移动"},
                          Case{7, "NAT云"}, Case{0, "免费"}}) {
        AccountTerms terms;
        terms.rank = c.rank;
        // Called on the window directly, so badges change without another login.
        window->ShowLoginResult(terms);
        const std::vector<AccNode> tree = AccTree(hwnd);
        EXPECT_TRUE(Has(tree, ROLE_SYSTEM_GRAPHIC, c.name)) << "rank " << c.rank << ":\n" << AccTreeText(tree);
        ExpectReadable("home");
    }
    // A rank without a badge leaves nothing to read.
    AccountTerms unknown;
    unknown.rank = 4;
    window->ShowLoginResult(unknown);
    // With rank 4 the tree must hold no graphic node at all.
    for (const AccNode& node : AccTree(hwnd)) EXPECT_NE(node.role, ROLE_SYSTEM_GRAPHIC) << node.name;
}

TEST_F(WindowAccessTest, TheLoginButtonsDefaultActionLogsIn) {
    std::atomic<int> logins{0};
    // Counts logins to prove the default action ran exactly one.
    g_fakeWorkers.login = [&](ILoginView& view) {
        ++logins;
        view.SetLoginKind(LoginKind::Free);
        view.ShowLoginResult(AccountTerms());
    };
    UiTypeText(pm(), "edit_domain", "demo.kvdns.net");
    // Presses the button through oleacc the way a reader would; S_OK means the action was
    // accepted.
    ASSERT_EQ(AccDoDefaultActionByName(hwnd, "登 录"), S_OK);
    EXPECT_TRUE(Settle([&] { return UiGetCurSel(pm(), "switch0") == 1; }, hwnd));
    EXPECT_EQ(logins, 1);
}

namespace {
// The number of alert events the hook has seen, and the window of the last one.
std::atomic<int> g_alerts{0};
HWND g_alertWindow = nullptr;
void CALLBACK HearAlert(HWINEVENTHOOK, DWORD, HWND hwnd, LONG, LONG, DWORD, DWORD) {
    ++g_alerts;
    g_alertWindow = hwnd;
}
std::string g_boxFocus;
bool g_boxOkFirst = false;
// Inside the box's modal loop: it opens on OK; Shift+Tab to Cancel, Return.
void CALLBACK CancelByKeys(HWND, UINT, UINT_PTR timer, DWORD) {
    // Returns until the box exists and focus sits inside it; the timer keeps ticking meanwhile.
    HWND box = FindWindowA("CKRMessageBoxDlg", nullptr);
    CPaintManagerUI* boxPm = box ? CPaintManagerUI::FromWindow(box) : nullptr;
    if (!boxPm || UiFocusedName(*boxPm).empty()) return;
    KillTimer(nullptr, timer);
    // Recorded before focus moves, to check that the box opens on OK.
    g_boxOkFirst = UiFocusedName(*boxPm) == "btn_ok";
    UiPostKey(*boxPm, VK_TAB, true);
    // Runs the Shift+Tab at once so the new focus can be read before Return is posted.
    UiPumpMessages();
    g_boxFocus = UiFocusedName(*boxPm);
    UiPostKey(*boxPm, VK_RETURN);
}
}  // namespace

TEST_F(WindowAccessTest, AMessageBoxAlertsAndItsButtonsWorkByKeys) {
    g_alerts = 0;
    // An out-of-context hook limited to this process; its callback is delivered through this
    // thread's message loop, here the box's modal loop.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, &HearAlert,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    UINT_PTR timer = SetTimer(nullptr, 0, 30, &CancelByKeys);
    EXPECT_FALSE(ShowMessageBox(UiText("确定吗？").c_str(), false, hwnd, false, nullptr, nullptr))
        << "Return on the focused Cancel answers no";
    KillTimer(nullptr, timer);
    // Pumps so that alert events still queued arrive before the hook is removed.
    Pump(50);
    UnhookWinEvent(hook);
    EXPECT_TRUE(g_boxOkFirst);
    EXPECT_EQ(g_boxFocus, "btn_cancel");
    EXPECT_GE(g_alerts, 1);
}
