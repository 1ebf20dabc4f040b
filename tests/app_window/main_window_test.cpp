/*
 * Drives a real main window, created by the skinned-window fixture with the fake worker table,
 * through its shell-facing behaviour: the first page and title, the tray icon and running-copy
 * marker, hiding instead of closing, the taskbar-restart message, tray-menu check marks read from
 * the registry, the exit command, and the layout of every inner page. SetUp saves the FlushDNS
 * value under the fixed program key, creates and shows the window, then pumps until two tray calls
 * were recorded. TearDown destroys the window before deleting the object, then restores the
 * registry value or removes it. s_trayCalls, kept by the fixture, is the record of notify-icon
 * calls that the tests read.
 */
#include <gtest/gtest.h>

#include "fake_workers.h"
#include "main_window.h"
#include "registry_store.h"
#include "resource_ids.h"
#include "window_fixture.h"

namespace {

class MainWindowTest : public SkinnedWindowTest {
protected:
    void SetUp() override {
        SkinnedWindowTest::SetUp();
        // The return value says whether FlushDNS existed before the test; TearDown uses it to
        // choose between writing flushValue back and deleting the value, so a test that writes "1"
        // leaves the registry as it found it.
        savedFlush = ReadRegistryString(kFixedProgramKey, "FlushDNS", flushValue);
        window = new CKRMainDlg("KorvelNimbex Ver 1.0.0.1", FakeWorkerTable());
        // If Create fails, ASSERT ends SetUp but gtest still runs TearDown; hwnd is then null, so
        // IsWindow is false and only the delete and the registry restore run.
        ASSERT_NE(window->Create(nullptr, "test", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
        hwnd = window->GetHWND();
        window->ShowWindow(true, true);
        // The tray icon and the marker follow the first frame.
        ASSERT_TRUE(PumpUntil([] { return s_trayCalls.size() >= 2; }));
    }
    void TearDown() override {
        // The HWND goes first so the messages sent while it is destroyed reach an object that
        // still exists; the delete comes after.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        delete window;
        if (savedFlush)
            WriteRegistryString(kFixedProgramKey, "FlushDNS", flushValue);
        else
            DeleteRegistryValue(kFixedProgramKey, "FlushDNS");
        SkinnedWindowTest::TearDown();
    }
    CPaintManagerUI& pm() { return window->PaintManager(); }
    // Loads a new tray menu on each call and reads the item from its first submenu, so the result
    // reflects the registry at that moment; the menu is destroyed so repeated calls do not pile up
    // menu handles.
    bool MenuItemChecked(UINT id) {
        HMENU menu = window->LoadTrayMenu();
        bool checked = GetMenuState(GetSubMenu(menu, 0), id, MF_BYCOMMAND) & MF_CHECKED;
        DestroyMenu(menu);
        return checked;
    }

    CKRMainDlg* window = nullptr;
    HWND hwnd = nullptr;
    bool savedFlush = false;
    std::string flushValue;
};

TEST_F(MainWindowTest, OpensOnTheLoginPageWithTitleTrayIconAndMarker) {
    EXPECT_EQ(UiGetCurSel(pm(), "switch0"), 0);
    EXPECT_EQ(UiGetCurSel(pm(), "switch1"), 0);
    EXPECT_EQ(UiGetText(pm(), "label_title"), "KorvelNimbex Ver 1.0.0.1");
    EXPECT_TRUE(UiIsShown(pm(), "edit_domain"));
    EXPECT_EQ((INT_PTR)GetPropA(hwnd, "Nimbex"), 1);
    // SetUp waited for at least two calls; exactly two here means the first frame added the icon
    // once and then set its tip.
    ASSERT_EQ(s_trayCalls.size(), 2u);
    EXPECT_EQ(s_trayCalls[0].message, (DWORD)NIM_ADD);
    EXPECT_EQ(s_trayCalls[1].message, (DWORD)NIM_MODIFY);
    EXPECT_EQ(s_trayCalls[1].tip, "KorvelNimbex Ver 1.0.0.1");
    // The test runs in a folder without the skin, as a start at log-on does:
    // the logo still comes from the skin folder.
    EXPECT_NE(s_trayCalls[0].icon, nullptr);
    EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(MainWindowTest, ClosingHidesAndTheTrayBringsItBack) {
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(IsWindow(hwnd));

    // Only a left button-down in the tray callback's lParam shows the window again; the last step
    // checks that a mouse move does not.
    SendMessageA(hwnd, WM_TRAY_CALLBACK, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(hwnd));

    ASSERT_TRUE(UiClick(pm(), "btn_close"));
    Pump(0);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(IsWindow(hwnd));

    SendMessageA(hwnd, WM_TRAY_CALLBACK, 0, WM_MOUSEMOVE);  // other mouse messages are ignored
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(MainWindowTest, EscapeAndReturnNeverCloseTheMainWindow) {
    UiPressKey(pm(), VK_ESCAPE);
    UiPressKey(pm(), VK_RETURN);
    Pump(0);   // a close would be queued by now
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(MainWindowTest, TaskbarRestartShowsTheIconAgainOnce) {
    // Cleared so that only the calls made by the taskbar-restart handler are counted: a delete, an
    // add and a modify, in that order, and no second add.
    s_trayCalls.clear();
    SendMessageA(hwnd, g_uTaskbarCreatedMsg, 0, 0);
    ASSERT_EQ(s_trayCalls.size(), 3u);
    EXPECT_EQ(s_trayCalls[0].message, (DWORD)NIM_DELETE);
    EXPECT_EQ(s_trayCalls[1].message, (DWORD)NIM_ADD);
    EXPECT_EQ(s_trayCalls[2].message, (DWORD)NIM_MODIFY);
}

TEST_F(MainWindowTest, TrayMenuChecksFollowTheSwitches) {
    // Written straight into the registry with no window message, so the menu's check mark must
    // come from reading the value when the menu is built.
    WriteRegistryString(kFixedProgramKey, "FlushDNS", "1");
    EXPECT_TRUE(MenuItemChecked(ID_TRAY_FLUSHDNS));
    EXPECT_FALSE(MenuItemChecked(ID_TRAY_AUTORUN)) << "the test program has no Run value";

    // Each ID_TRAY_FLUSHDNS command flips the stored text between "0" and "1"; two sends return it
    // to "1".
    SendMessageA(hwnd, WM_COMMAND, ID_TRAY_FLUSHDNS, 0);
    std::string flush;
    ReadRegistryString(kFixedProgramKey, "FlushDNS", flush);
    EXPECT_EQ(flush, "0");
    EXPECT_FALSE(MenuItemChecked(ID_TRAY_FLUSHDNS));
    SendMessageA(hwnd, WM_COMMAND, ID_TRAY_FLUSHDNS, 0);
    ReadRegistryString(kFixedProgramKey, "FlushDNS", flush);
    EXPECT_EQ(flush, "1");

    SendMessageA(hwnd, WM_COMMAND, ID_TRAY_AUTORUN, 0);
    EXPECT_TRUE(IsAutorunEnabled());
    EXPECT_TRUE(MenuItemChecked(ID_TRAY_AUTORUN));
    SendMessageA(hwnd, WM_COMMAND, ID_TRAY_AUTORUN, 0);
    EXPECT_FALSE(IsAutorunEnabled());
}

TEST_F(MainWindowTest, ExitPostsTheQuitMessage) {
    SendMessageA(hwnd, WM_COMMAND, ID_TRAY_EXIT, 0);
    MSG msg;
    bool quit = false;
    // Drains every queued message; WM_QUIT is found among them only if the exit command posted it,
    // and its wParam must be 1.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 1u);
        }
    EXPECT_TRUE(quit);
}

// The main panel at the size the program gives it after a login: every inner page,
// selected in turn, shows its own controls inside the window and hides the others'.
TEST_F(MainWindowTest, EveryInnerPageOfTheMainPanelShowsItsControls) {
    struct Page {
        const char* const* names;
    };
    static const char* const home[] = {"btn_checkall", "btn_check_link", "btn_change_dns",
                                       "btn_clean_dnscache", "btn_tandrix", nullptr};
    static const char* const check[] = {"control_gif", "text_check_message", "label_check_result",
                                        "label_dns_result", "label_dns_cache_result", nullptr};
    static const char* const link[] = {"checknetwork_gif", "text_checknatwork_start",
                                       "btn_checknetwork", nullptr};
    static const char* const dns[] = {"btn_korveldns", "btn_googledns", "btn_recoverdns", nullptr};
    static const char* const cache[] = {"cleardns_gif", "btn_cleardnscache", nullptr};
    static const char* const layers[] = {"text_layers_verdict", "btn_layers_again", "list_layers", nullptr};
    static const Page pages[] = {{home}, {check}, {link}, {dns}, {cache}, {layers}};

    // The size the program gives the main panel after a login; the bounds checks below are against
    // this client area.
    window->ResizeClient(314, 520);
    ASSERT_TRUE(static_cast<CTabLayoutUI*>(UiFind(pm(), "switch0"))->SelectItem(1));
    EXPECT_FALSE(UiIsShown(pm(), "edit_domain"));
    EXPECT_TRUE(UiIsShown(pm(), "label_domain"));
    auto* inner = static_cast<CTabLayoutUI*>(UiFind(pm(), "switch1"));
    // For each of the six pages the listed controls must be shown, have a positive size and lie
    // within the client rectangle's left, right and bottom edges; page (page + 1) % 6 supplies one
    // control that must be hidden, so page 5 checks page 0's first name.
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(inner->SelectItem(page));
        Pump();
        RECT client;
        GetClientRect(hwnd, &client);
        // Each name array ends with nullptr, which ends this loop.
        for (const char* const* name = pages[page].names; *name; ++name) {
            SCOPED_TRACE(*name);
            EXPECT_TRUE(UiIsShown(pm(), *name));
            RECT pos = UiGetPos(pm(), *name);
            EXPECT_GT(pos.right, pos.left);
            EXPECT_GT(pos.bottom, pos.top);
            EXPECT_GE(pos.left, client.left);
            EXPECT_LE(pos.right, client.right);
            EXPECT_LE(pos.bottom, client.bottom);
        }
        const char* const* other = pages[(page + 1) % 6].names;
        EXPECT_FALSE(UiIsShown(pm(), other[0])) << other[0];
    }
}

}  // namespace
