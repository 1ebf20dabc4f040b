/*
 * Tests CSystemTray against a recording replacement for the shell's notify-icon call. The fixture
 * points the static s_pfnNotifyIcon at RecordNotify, which keeps message, flags, owner, callback
 * message and tip of each call and answers g_bShellAnswer. TearDown puts Shell_NotifyIconA back.
 * The tests check the order of add, modify and delete calls, the tip cut, what a refused add
 * leaves behind, and the forwarding of icon messages from the hidden window to the owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system_tray.h"

namespace {

struct NotifyCall {
    DWORD message;
    UINT flags;
    HWND owner;
    UINT callback;
    std::string tip;
};
std::vector<NotifyCall> g_calls;
// What RecordNotify answers; FALSE plays a shell that refuses the icon.
BOOL g_bShellAnswer = TRUE;

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAA record) {
    // szTip is copied into a std::string, read up to its terminator.
    g_calls.push_back({message, record->uFlags, record->hWnd, record->uCallbackMessage, record->szTip});
    return g_bShellAnswer;
}

class SystemTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_bShellAnswer = TRUE;
        CSystemTray::s_pfnNotifyIcon = &RecordNotify;
        owner = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner);
        CSystemTray::s_pfnNotifyIcon = &Shell_NotifyIconA;
    }
    HWND owner = nullptr;
};

TEST_F(SystemTrayTest, AddsTheIconForTheOwnerWithTheTipCut) {
    // The title is longer than szTip, so the recorded tip is 127 characters: the 128-char buffer
    // less its terminator.
    const std::string title(200, 'T');
    {
        CSystemTray tray;
        ASSERT_TRUE(tray.AddTrayIcon(title.c_str(), owner, LoadIcon(nullptr, IDI_APPLICATION)));
        EXPECT_TRUE(tray.m_bIconShown);
        EXPECT_TRUE(IsWindow(tray.m_hWnd));
        EXPECT_FALSE(IsWindowVisible(tray.m_hWnd));
        EXPECT_TRUE(tray.SetTrayTip("short tip"));
    }  // the destructor removes the icon and the hidden window
    // The add, the tip change, then the delete sent by the destructor, in that order.
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].message, (DWORD)NIM_ADD);
    EXPECT_EQ(g_calls[0].flags, (UINT)(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(g_calls[0].owner, owner);
    EXPECT_EQ(g_calls[0].callback, WM_TRAY_CALLBACK);
    EXPECT_EQ(g_calls[0].tip, std::string(127, 'T'));
    EXPECT_EQ(g_calls[1].message, (DWORD)NIM_MODIFY);
    EXPECT_EQ(g_calls[1].flags, (UINT)NIF_TIP);
    EXPECT_EQ(g_calls[1].tip, "short tip");
    EXPECT_EQ(g_calls[2].message, (DWORD)NIM_DELETE);
}

TEST_F(SystemTrayTest, RefusedIconLeavesNothingToModifyOrDelete) {
    g_bShellAnswer = FALSE;
    CSystemTray tray;
    EXPECT_FALSE(tray.AddTrayIcon("tip", owner, nullptr));
    EXPECT_FALSE(tray.SetTrayTip("tip"));
    tray.DeleteTrayIcon();
    EXPECT_EQ(g_calls.size(), 1u) << "only the refused add reached the shell";
    EXPECT_EQ(tray.m_hWnd, nullptr) << "the hidden window is gone";
}

TEST_F(SystemTrayTest, ReAddAfterTaskbarRestartShowsExactlyOneIcon) {
    CSystemTray tray;
    ASSERT_TRUE(tray.AddTrayIcon("Nimbex", owner, nullptr));
    tray.DeleteTrayIcon();
    ASSERT_TRUE(tray.AddTrayIcon("Nimbex", owner, nullptr));
    int shown = 0;
    // Each add counts +1 and each delete -1, so a net 1 means the re-add left no doubled icon.
    for (const NotifyCall& call : g_calls) shown += call.message == NIM_ADD ? 1 : call.message == NIM_DELETE ? -1 : 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(SystemTrayTest, HiddenWindowPassesIconMessagesToTheOwner) {
    static UINT s_received = 0;
    static LPARAM s_lParam = 0;
    s_received = 0;
    // A lambda without captures turns into a plain function pointer through unary +, hence the
    // statics in place of captures. Returning 42 shows that SendMessage to the hidden window hands
    // back the owner's result.
    SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR) + [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_TRAY_CALLBACK) { s_received = m; s_lParam = l; return 42; }
        return DefWindowProcA(h, m, w, l);
    });
    CSystemTray tray;
    ASSERT_TRUE(tray.AddTrayIcon("tip", owner, nullptr));
    EXPECT_EQ(SendMessageA(tray.m_hWnd, WM_TRAY_CALLBACK, 0, WM_LBUTTONDOWN), 42);
    EXPECT_EQ(s_received, WM_TRAY_CALLBACK);
    EXPECT_EQ(s_lParam, (LPARAM)WM_LBUTTONDOWN);
}

// Uses the real Shell_NotifyIconA, since no fixture swaps s_pfnNotifyIcon here.
TEST(SystemTrayShell, RealShellTakesAndReleasesTheIcon) {
    HWND owner = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CSystemTray tray;
    EXPECT_TRUE(tray.AddTrayIcon("Nimbex tray test", owner, LoadIcon(nullptr, IDI_APPLICATION)));
    EXPECT_TRUE(tray.SetTrayTip("Nimbex tray test 2"));
    tray.DeleteTrayIcon();
    EXPECT_FALSE(tray.m_bIconShown);
    DestroyWindow(owner);
}

}  // namespace
