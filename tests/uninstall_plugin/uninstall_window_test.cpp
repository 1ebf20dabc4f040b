// The uninstall window on this thread, driven by control name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "install_main_wnd.h"
#include "plugin_state.h"
#include "ui_automation.h"
#include "uilib.h"
#include "uninstall_driver.h"

namespace {

// URLs the window asked to open, recorded instead of opened; SetUp empties the list before each
// test.
std::vector<std::string> g_openedUrls;
void RecordUrl(const char* url) { g_openedUrls.push_back(url); }

class InstallWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseShippedSkin();
        g_openedUrls.clear();
        // The window's static URL opener is pointed at RecordUrl, so the feedback button opens no
        // browser during tests.
        CInstallMainWnd::s_pfnOpenUrl = &RecordUrl;
        // Manual-reset and unset at the start, so EventSet polls it without clearing it; a
        // decision sets it, and it stays set until reset.
        g_hUninstallEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // g_szInstallDir is both the folder the window is given and its answer: giving up
        // overwrites it with "close".
        lstrcpyA(g_szInstallDir, "C:\\Program Files\\Nimbex");
    }
    void Open(bool visible = false) {
        DWORD style = visible ? 0x96C80000 : 0x86C80000;   // the plug-in's style, shown or not
        // Open may run several times in one test; the earlier window is destroyed before a new
        // object replaces it.
        if (wnd && IsWindow(wnd->GetHWND())) DestroyWindow(wnd->GetHWND());
        wnd.reset(new CInstallMainWnd());
        ASSERT_NE(wnd->Create(nullptr, "KRInstallMainWindow", style, WS_EX_WINDOWEDGE), nullptr);
        // Pending messages are handled first, so the window has finished setting up before
        // anything is inspected.
        UiPumpMessages();
    }
    void TearDown() override {
        if (wnd && IsWindow(wnd->GetHWND())) DestroyWindow(wnd->GetHWND());
        // Removes a quit left in this thread's queue, so it does not carry over into the next
        // test.
        QuitPosted();
        CloseHandle(g_hUninstallEvent);
        g_hUninstallEvent = nullptr;
    }
    CPaintManagerUI& pm() { return wnd->PaintManager(); }
    bool EventSet() { return WaitForSingleObject(g_hUninstallEvent, 0) == WAIT_OBJECT_0; }
    // Checking removes the message, so each call reports only a quit posted since the previous
    // check.
    static bool QuitPosted() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    }
    void StartUninstall() {
        ASSERT_TRUE(UiClick(pm(), "UninstallBtn"));
        UiPumpMessages();
    }
    // Pumps until the progress animation has made at least `ticks` steps.
    void PumpUntilTick(int ticks) {
        // At most 500 pumps of 20 ms, about 10 s, so a timer that never reaches the count cannot
        // hang the test.
        for (int i = 0; i < 500 && wnd->m_nTick < ticks; ++i) UiPumpMessages(20);
    }
    int BarValue() { return wnd->m_pProgress->GetValue(); }

    std::unique_ptr<CInstallMainWnd> wnd;
};

TEST_F(InstallWindowTest, OpensOnTheAskPageWithEveryNamedControl) {
    Open();
    EXPECT_EQ(UiGetCurSel(pm(), "switch"), kAskPage);
    EXPECT_NE(wnd->m_pSwitch, nullptr);
    EXPECT_NE(wnd->m_pProgress, nullptr);
    EXPECT_NE(wnd->m_pProgressText, nullptr);
    EXPECT_NE(wnd->m_pCloseBtn1, nullptr);
    for (const char* name : {"UninstallBtn", "MinBtn", "CloseBtn", "CancelBtn", "MinBtn1", "MinBtn2",
                             "UnInstallFinish", "CloseBtn2", "IdeaBtn"})
        EXPECT_NE(UiFind(pm(), name), nullptr) << name;
    EXPECT_TRUE(UiIsShown(pm(), "UninstallBtn"));
    EXPECT_FALSE(EventSet());
}

TEST_F(InstallWindowTest, UninstallCreepsTheBarToNinetyFiveAndStops) {
    Open();
    StartUninstall();
    EXPECT_TRUE(EventSet());
    EXPECT_STREQ(g_szInstallDir, "C:\\Program Files\\Nimbex") << "the decision keeps the folder";
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(UiGetCurSel(pm(), "switch"), kProgressPage);
    EXPECT_FALSE(UiIsEnabled(pm(), "CloseBtn1"));

    PumpUntilTick(kProgressTimerEnd);
    ASSERT_EQ(wnd->m_nTick, kProgressTimerEnd);
    EXPECT_EQ(BarValue(), kProgressTimerEnd);
    EXPECT_EQ(UiGetText(pm(), "UnInstalling"), UiText(u8"正在卸载95%"));
    // Four more timer periods pass, and the tick must not move again.
    UiPumpMessages(4 * kProgressTimerMs);
    EXPECT_EQ(wnd->m_nTick, kProgressTimerEnd) << "the timer stopped at 95";
}

TEST_F(InstallWindowTest, ScriptProgressMovesTheBarUntilTheNextTickButNotTheText) {
    Open();
    StartUninstall();
    PumpUntilTick(3);
    std::string text = UiGetText(pm(), "UnInstalling");
    // SendMessage runs the handler on this thread before it returns, so the bar can be read at
    // once.
    wnd->SendMessage(WM_INSTALLPROGRESS, 100, 0);
    EXPECT_EQ(BarValue(), 100);
    EXPECT_EQ(UiGetText(pm(), "UnInstalling"), text);
    int tick = wnd->m_nTick;
    PumpUntilTick(tick + 1);
    // The next tick sets the bar to the tick count, replacing the script's 100.
    EXPECT_EQ(BarValue(), wnd->m_nTick) << "the timer's next step takes the bar back";
}

TEST_F(InstallWindowTest, FinishShowsTheFinishedPageSayingWhatIsLeftForTheRestart) {
    // A nonzero wParam of WM_INSTALLFINISH means files remain until the restart, which selects the
    // second text.
    const struct { WPARAM leftForRestart; const char* text; } cases[] = {
        {0, u8"Nimbex 已从您的电脑上移除。感谢您的使用！"},
        {1, u8"Nimbex 已卸载。部分文件正在使用中，将在电脑重新启动后删除。"},
    };
    for (const auto& c : cases) {
        Open();
        StartUninstall();
        wnd->SendMessage(WM_INSTALLFINISH, c.leftForRestart, 0);
        EXPECT_EQ(UiGetCurSel(pm(), "switch"), kFinishedPage);
        EXPECT_TRUE(UiIsShown(pm(), "UnInstallFinish"));
        EXPECT_EQ(UiGetText(pm(), "UnInstallResult"), UiText(c.text)) << c.leftForRestart;
    }
    // This click happens on the last case's finished page.
    ASSERT_TRUE(UiClick(pm(), "IdeaBtn"));
    ASSERT_EQ(g_openedUrls.size(), 1u);
    EXPECT_EQ(g_openedUrls[0], "http://bbs.korvel.com/forum.php?mod=forumdisplay&fid=39");
    EXPECT_FALSE(QuitPosted()) << "the feedback link keeps the window";
}

TEST_F(InstallWindowTest, ScriptMessagesAreTheWindowsAlone) {
    // Fault: 2025 and 2026 were handled but not marked so, and went on to the
    // paint manager and DefWindowProc as well.
    Open();
    StartUninstall();
    for (UINT message : {WM_INSTALLPROGRESS, WM_INSTALLFINISH}) {
        bool handled = false;
        // handled starts false here and true below, so only a change made by the handler can pass
        // the check.
        wnd->HandleCustomMessage(message, 50, 0, handled);
        EXPECT_TRUE(handled) << message;
    }
    bool handled = true;
    wnd->HandleCustomMessage(WM_USER + 7, 0, 0, handled);
    EXPECT_FALSE(handled) << "other messages go on";
}

// Fault mended: Alt+F4, the taskbar's Close and Escape destroyed the window
// without a decision or the loop's end, so the script waited for ever.
TEST_F(InstallWindowTest, EveryWayOfClosingActsAsThePagesOwnButton) {
    enum How { kButton, kEscape, kAltF4, kTaskbarClose };
    struct Case {
        InstallPage page;
        How how;
        const char* button;
        bool quits;       // the UI thread's loop ends
        bool givesUp;     // "close" is the answer
    };
    // Closing ends the loop on the ask and finished pages but never on the progress page; only the
    // ask page answers "close".
    const Case cases[] = {
        {kAskPage, kButton, "CancelBtn", true, true},
        {kAskPage, kButton, "CloseBtn", true, true},
        {kAskPage, kEscape, nullptr, true, true},
        {kAskPage, kAltF4, nullptr, true, true},
        {kAskPage, kTaskbarClose, nullptr, true, true},
        {kProgressPage, kButton, "CloseBtn1", false, false},   // disabled
        {kProgressPage, kEscape, nullptr, false, false},
        {kProgressPage, kAltF4, nullptr, false, false},
        {kProgressPage, kTaskbarClose, nullptr, false, false},
        {kFinishedPage, kButton, "CloseBtn2", true, false},
        {kFinishedPage, kButton, "UnInstallFinish", true, false},
        {kFinishedPage, kEscape, nullptr, true, false},
        {kFinishedPage, kAltF4, nullptr, true, false},
        {kFinishedPage, kTaskbarClose, nullptr, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << n++);
        // Reset for each case, because earlier cases left "close" and a set event behind.
        lstrcpyA(g_szInstallDir, "C:\\Nimbex");
        ResetEvent(g_hUninstallEvent);
        Open();
        if (c.page != kAskPage) StartUninstall();
        if (c.page == kFinishedPage) wnd->SendMessage(WM_INSTALLFINISH, 0, 0);
        // Starting the uninstall already set the event, so on the later pages it is set before
        // closing.
        bool decidedBefore = EventSet();
        switch (c.how) {
        case kButton: ASSERT_TRUE(UiClick(pm(), c.button)); break;
        case kEscape: UiPressKey(pm(), VK_ESCAPE); break;
        case kAltF4: PostAltF4(wnd->GetHWND()); break;
        case kTaskbarClose: wnd->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); break;
        }
        // 50 ms lets the posted keys and commands arrive and be handled.
        UiPumpMessages(50);
        EXPECT_EQ(QuitPosted(), c.quits);
        EXPECT_EQ(std::string(g_szInstallDir), c.givesUp ? "close" : "C:\\Nimbex");
        EXPECT_EQ(EventSet(), c.givesUp || decidedBefore);
        EXPECT_TRUE(IsWindow(wnd->GetHWND())) << "the window goes with its thread, not before";
        EXPECT_EQ(UiGetCurSel(pm(), "switch"), c.page);
        // The window outlives each case, so it is destroyed here before Open makes the next one.
        DestroyWindow(wnd->GetHWND());
    }
}

TEST_F(InstallWindowTest, EveryPageMinimises) {
    Open(true);
    struct Case { InstallPage page; const char* button; };
    // The cases run in order on one window, each moving it to the next page before its button is
    // clicked.
    for (const Case& c : {Case{kAskPage, "MinBtn"}, Case{kProgressPage, "MinBtn1"}, Case{kFinishedPage, "MinBtn2"}}) {
        if (c.page == kProgressPage) StartUninstall();
        if (c.page == kFinishedPage) wnd->SendMessage(WM_INSTALLFINISH, 0, 0);
        ASSERT_TRUE(UiClick(pm(), c.button)) << c.button;
        UiPumpMessages(50);
        EXPECT_TRUE(IsIconic(wnd->GetHWND())) << c.button;
        // Restored, so the next page's minimise can be seen.
        ShowWindow(wnd->GetHWND(), SW_RESTORE);
        UiPumpMessages(50);
    }
}

}  // namespace

// By keyboard alone: each page starts on its main button, Tab goes round the
// shown buttons, Return and Space press, Escape acts as closing the page does.
TEST_F(InstallWindowTest, EveryPageWorksByKeyboardAlone) {
    // Paints and pumps 30 times at about 10 ms each, so the window can set its first focus before
    // the focus is read.
    auto settle = [&] {
        for (int i = 0; i < 30; ++i) {
            UpdateWindow(wnd->GetHWND());
            UiPumpMessages(10);
        }
    };
    auto key = [&](UINT vk, bool shift = false) {
        UiPostKey(pm(), vk, shift);
        UiPumpMessages();
    };
    Open(true);
    settle();
    EXPECT_EQ(UiFocusedName(pm()), "UninstallBtn");
    // Tab goes round from UninstallBtn through the shown buttons and comes back to it.
    const char* const round[] = {"MinBtn", "CloseBtn", "CancelBtn", "UninstallBtn"};
    for (const char* name : round) {
        key(VK_TAB);
        EXPECT_EQ(UiFocusedName(pm()), name);
    }
    // Shift+Tab goes back to CancelBtn; the next Tab returns to UninstallBtn, where Space presses
    // it.
    key(VK_TAB, true);
    EXPECT_EQ(UiFocusedName(pm()), "CancelBtn");
    key(VK_TAB);
    key(VK_SPACE);
    EXPECT_TRUE(EventSet()) << "Space on the uninstall button starts it";
    EXPECT_EQ(wnd->m_pSwitch->GetCurSel(), kProgressPage);
    settle();
    EXPECT_EQ(UiFocusedName(pm()), "MinBtn1") << "the disabled close button is no stop";
    key(VK_ESCAPE);
    EXPECT_FALSE(QuitPosted()) << "the progress page cannot be closed";

    // Sent straight to the window handle, as the plug-in delivers the script's message.
    SendMessageA(wnd->GetHWND(), WM_INSTALLFINISH, 0, 0);
    settle();
    EXPECT_EQ(UiFocusedName(pm()), "UnInstallFinish");
    key(VK_RETURN);
    EXPECT_TRUE(QuitPosted());

    // Escape on the ask page gives up, as its close button does.
    ResetEvent(g_hUninstallEvent);
    // A fresh window on the ask page, after the event from the first window has been reset.
    Open(true);
    settle();
    key(VK_ESCAPE);
    UiPumpMessages();
    EXPECT_TRUE(EventSet());
    EXPECT_STREQ(g_szInstallDir, "close");
    EXPECT_TRUE(QuitPosted());
}
