/*
 * Drives the skinned message box inside the test process in two ways. Some tests open a
 * CKRMessageBoxDlg directly, without its modal loop, and click or key it through its paint
 * manager. Others call ShowMessageBox and answer from a thread timer whose callback runs inside
 * the box's modal loop. SetUp swaps the box's URL opener for RecordUrl, so link clicks are only
 * recorded in g_openedUrls. When the resource path points at a missing folder, the tests expect
 * the system dialog (class #32770), which the timer callbacks find among this thread's windows and
 * answer with posted clicks, keys or close commands.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ansi_text.h"
#include "message_box.h"
#include "window_fixture.h"

namespace {

// URLs handed to the box's opener, in click order; SetUp empties it for each test.
std::vector<std::string> g_openedUrls;
void RecordUrl(const std::string& url) { g_openedUrls.push_back(url); }

class MessageBoxTest : public SkinnedWindowTest {
protected:
    void SetUp() override {
        SkinnedWindowTest::SetUp();
        g_openedUrls.clear();
        // s_pfnOpenUrl is static, so setting it before any box exists makes every box of the test
        // record instead of open.
        CKRMessageBoxDlg::s_pfnOpenUrl = &RecordUrl;
    }
    // A box shown without its modal loop, so the test drives it.
    CKRMessageBoxDlg* Open(bool hasLink, const char* linkText = nullptr, bool upgrade = false) {
        // The fixture owns box: TearDown destroys its window if it is still open, then deletes it,
        // so a test that deletes box itself must reset it to nullptr or replace it.
        box = new CKRMessageBoxDlg("text", hasLink, linkText, "http://example.invalid/page", upgrade);
        EXPECT_NE(box->Create(nullptr, "box", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
        box->ShowWindow(true, true);
        // Runs the queued messages (50 ms by default) so the shown window has handled them before
        // controls are looked up by name.
        Pump();
        return box;
    }
    void TearDown() override {
        // A click or key may already have destroyed the window, but the object outlives it and
        // still has to be deleted.
        if (box && IsWindow(box->GetHWND())) DestroyWindow(box->GetHWND());
        delete box;
        SkinnedWindowTest::TearDown();
    }
    CPaintManagerUI& pm() { return box->PaintManager(); }
    CKRMessageBoxDlg* box = nullptr;
};

TEST_F(MessageBoxTest, ButtonsAndKeysGiveTheResultAndClose) {
    // When button is null, the case presses key instead of clicking.
    struct Case { const char* button; UINT key; bool result; };
    const Case cases[] = {
        {"btn_ok", 0, true}, {"btn_cancel", 0, false}, {"btn_close", 0, false},
        {nullptr, VK_RETURN, true}, {nullptr, VK_ESCAPE, false},
    };
    for (const Case& c : cases) {
        Open(false);
        // Seeding the opposite of the expected result proves that the button or key wrote
        // m_bResult.
        box->m_bResult = !c.result;
        if (c.button)
            ASSERT_TRUE(UiClick(pm(), c.button)) << c.button;
        else
            UiPressKey(pm(), c.key);
        // The close arrives through the message queue, so the loop pumps until the window is gone
        // (at most 5000 ms) before reading the result.
        PumpUntil([&] { return !IsWindow(box->GetHWND()); });
        EXPECT_EQ(box->m_bResult, c.result) << (c.button ? c.button : "key");
        EXPECT_FALSE(IsWindow(box->GetHWND())) << (c.button ? c.button : "key");
        // Each case gets a fresh box; resetting the pointer keeps TearDown from deleting it a
        // second time.
        delete box;
        box = nullptr;
    }
}

TEST_F(MessageBoxTest, TextAndLinksShowAsAskedAndLinksKeepItOpen) {
    Open(false);
    EXPECT_EQ(UiGetText(pm(), "text_message"), "text");
    EXPECT_FALSE(UiIsVisible(pm(), "btn_url")) << "no link asked for";
    // Destroyed and deleted by hand so that Open can replace box; TearDown then handles only the
    // second box.
    DestroyWindow(box->GetHWND());
    delete box;

    const std::string caption = UiText(u8"升级VIP版");  // 9 bytes in GBK
    Open(true, caption.c_str(), true);
    EXPECT_TRUE(UiIsShown(pm(), "btn_url"));
    EXPECT_EQ(UiGetText(pm(), "btn_url"), caption);
    // The link button is given 6 units of width per byte of its text, so the 9-byte caption gives
    // 54.
    EXPECT_EQ(box->PaintManager().FindControl("btn_url")->GetFixedWidth(), 6 * (int)caption.size());
    // With upgrade set, a second link button, btn_urlleft, shows a fixed text of its own.
    EXPECT_EQ(UiGetText(pm(), "btn_urlleft"), UiText(u8"升级商业版"));

    ASSERT_TRUE(UiClick(pm(), "btn_url"));
    ASSERT_TRUE(UiClick(pm(), "btn_urlleft"));
    Pump(0);   // a close the clicks asked for would be queued by now
    EXPECT_TRUE(IsWindow(box->GetHWND())) << "links do not close the box";
    // The first click opens the URL given to the constructor and the second a fixed page, so
    // exactly two entries arrive in that order.
    ASSERT_EQ(g_openedUrls.size(), 2u);
    EXPECT_EQ(g_openedUrls[0], "http://example.invalid/page");
    EXPECT_EQ(g_openedUrls[1], "http://www.korvel.com/user/nimbexVIP.php?type=3");
}

// The modal loop of ShowMessageBox answers a key pressed while it runs.
void CALLBACK PressReturnInBox(HWND, UINT, UINT_PTR timer, DWORD) {
    // Until a window of the box's class exists, the callback returns and tries again on the next
    // 50 ms tick.
    if (HWND boxWindow = FindWindowA("CKRMessageBoxDlg", nullptr)) {
        // Killing the timer before posting keeps a second Return from reaching a later box.
        KillTimer(nullptr, timer);
        PostMessageA(boxWindow, WM_KEYDOWN, VK_RETURN, 0);
    }
}

TEST_F(MessageBoxTest, ShowMessageBoxReturnsWhenTheUserConfirms) {
    // A timer without a window: its callback is dispatched by whichever loop pumps this thread,
    // here the box's modal loop.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, &PressReturnInBox);
    EXPECT_TRUE(ShowMessageBox("confirm?", false, nullptr, false, nullptr, nullptr));
    // Killed again in case the box never appeared and the timer is still running.
    KillTimer(nullptr, timer);
}

BOOL CALLBACK FindSystemBox(HWND window, LPARAM found) {
    // Sixteen bytes hold the six-character dialog class name; a longer name is cut short and
    // cannot match.
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    // Returning TRUE keeps enumerating, so the last matching window of the thread wins.
    if (strcmp(className, "#32770") == 0) *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

// The title and static text of the system box, joined by '|' so one comparison checks both.
std::string g_systemBoxTexts;

void CALLBACK ConfirmSystemBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindSystemBox, reinterpret_cast<LPARAM>(&box));
    // No system box yet: the timer stays alive and looks again on the next tick.
    if (!box) return;
    KillTimer(nullptr, timer);
    char title[64] = {}, text[256] = {};
    GetWindowTextA(box, title, sizeof(title));
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));  // the static text of a system box
    g_systemBoxTexts = std::string(title) + "|" + text;
    // Posting IDOK answers the box, so ShowMessageBox returns true and the test goes on.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// With the skin folder gone while the program ran, boxes silently never showed.
TEST_F(MessageBoxTest, WithoutItsSkinTheSystemBoxShowsTheSameText) {
    CPaintManagerUI::SetResourcePath("C:\\no such skin folder\\");
    g_systemBoxTexts.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, &ConfirmSystemBox);
    EXPECT_TRUE(ShowMessageBox("notice", false, nullptr, true, "link", "http://example.invalid/page"));
    KillTimer(nullptr, timer);
    // The expected text is the message, a blank line, then the link's URL; the link text "link"
    // itself does not appear.
    EXPECT_EQ(g_systemBoxTexts, UiText(u8"消息") + "|notice\r\n\r\nhttp://example.invalid/page");
}

// How the user answers the system's box in the case under test.
enum class SystemBoxAnswer { Ok, Cancel, CloseButton, Escape };
// Set for each case before its timer starts and read by AnswerSystemBox.
SystemBoxAnswer g_systemBoxAnswer;
bool g_systemBoxHadCancel;
// Ticks of AnswerSystemBox since the box appeared; 0 means it has not been answered yet.
int g_systemBoxTicks;

void CALLBACK AnswerSystemBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindSystemBox, reinterpret_cast<LPARAM>(&box));
    // Waits until the box exists and has its OK button before answering.
    if (!box || !GetDlgItem(box, IDOK)) return;
    HWND cancel = GetDlgItem(box, IDCANCEL);
    // Only the first tick answers. On tick n the counter becomes n, so OK is clicked from tick 41
    // on, about 2 s after the answer at 50 ms a tick.
    if (g_systemBoxTicks++ > 0) {
        // Still open after the answer (a box without Cancel may ignore it): OK ends it.
        if (g_systemBoxTicks > 40) PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        return;
    }
    // Recorded on the first tick only; the test expects a Cancel button for a question and none
    // for a notice.
    g_systemBoxHadCancel = cancel != nullptr;
    switch (g_systemBoxAnswer) {
    case SystemBoxAnswer::Ok: PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); break;
    // Without a Cancel button, Cancel falls back to clicking OK.
    case SystemBoxAnswer::Cancel: PostMessageA(cancel ? cancel : GetDlgItem(box, IDOK), BM_CLICK, 0, 0); break;
    case SystemBoxAnswer::CloseButton: PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    // Escape is sent to the focused control, as a keyboard user's key would be.
    case SystemBoxAnswer::Escape: PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); break;
    }
}

// The system's box stood in for the skinned one with OK alone, and closing it
// said yes: the hosts fix ran after the user closed its question with the X.
TEST_F(MessageBoxTest, WithoutItsSkinAQuestionKeepsItsNoAndANoticeShowsOkAlone) {
    CPaintManagerUI::SetResourcePath("C:\\no such skin folder\\");
    struct Case { MessageBoxKind kind; SystemBoxAnswer answer; bool result; const char* label; };
    const Case cases[] = {
        {MessageBoxKind::Question, SystemBoxAnswer::Ok, true, "question, OK"},
        {MessageBoxKind::Question, SystemBoxAnswer::Cancel, false, "question, Cancel"},
        {MessageBoxKind::Question, SystemBoxAnswer::CloseButton, false, "question, the close button"},
        {MessageBoxKind::Question, SystemBoxAnswer::Escape, false, "question, Escape"},
        {MessageBoxKind::Notice, SystemBoxAnswer::Ok, true, "notice, OK"},
    };
    for (const Case& c : cases) {
        g_systemBoxAnswer = c.answer;
        g_systemBoxHadCancel = false;
        // Reset for each case so that the first tick against this case's box gives the answer.
        g_systemBoxTicks = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 50, &AnswerSystemBox);
        EXPECT_EQ(ShowMessageBox("fix it?", false, nullptr, false, nullptr, nullptr, c.kind), c.result) << c.label;
        KillTimer(nullptr, timer);
        EXPECT_EQ(g_systemBoxHadCancel, c.kind == MessageBoxKind::Question) << c.label;
    }
}

// The tray menu's exit command posts the quit message while a box may be open.
void CALLBACK QuitWhileBoxIsOpen(HWND, UINT, UINT_PTR timer, DWORD) {
    // Posted from inside the box's modal loop; the loop has to end and leave WM_QUIT for the
    // caller's loop.
    if (FindWindowA("CKRMessageBoxDlg", nullptr)) {
        KillTimer(nullptr, timer);
        PostQuitMessage(1);
    }
}

TEST_F(MessageBoxTest, QuitMessageEndsTheBoxWithItsWindowAndReachesTheOuterLoop) {
    UINT_PTR timer = SetTimer(nullptr, 0, 50, &QuitWhileBoxIsOpen);
    EXPECT_FALSE(ShowMessageBox("quit?", false, nullptr, false, nullptr, nullptr));
    KillTimer(nullptr, timer);
    // The box object is gone with ShowMessageBox: its window must be gone too.
    EXPECT_EQ(FindWindowA("CKRMessageBoxDlg", nullptr), nullptr);
    MSG msg;
    // PM_REMOVE takes WM_QUIT back off the queue so it cannot end a later pump in this test
    // process.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
