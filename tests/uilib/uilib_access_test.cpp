// Keyboard use and the screen-reader view of a skinned window (keys.xml): the
// keys go through the library's message loop as typed keys do, and the reader
// side uses only oleacc, as a screen reader would.
#include <gtest/gtest.h>

#include <ole2.h>

#include <algorithm>

#include "ansi_text.h"
#include "screen_reader.h"
#include "ui_accessible.h"
#include "ui_automation.h"
#include "ui_focus.h"
#include "uilib.h"
#include "uilib_test_window.h"

namespace {

// Opens keys.xml with COM initialized, turns off keepDefaultKeys, adds three rows to the list and
// pumps messages, so each test starts from a laid-out window.
class AccessWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureSkin();
        // The oleacc calls in the tests need COM on this thread; TearDown releases it only after
        // the window is deleted and its messages pumped.
        CoInitialize(nullptr);
        s = new ScopedWindow("keys.xml");
        ASSERT_TRUE(s->w.Open(nullptr, true));
        s->w.keepDefaultKeys = false;
        // Gives the list rows row0 to row2, which the arrow-key test moves through and the reader
        // test finds by name.
        AddRows(3);
        UiPumpMessages(50);
    }
    void TearDown() override
    {
        delete s;
        UiPumpMessages();
        CoUninitialize();
    }

    CPaintManagerUI& Pm() { return s->w.Pm(); }
    std::string Focused() { return UiFocusedName(Pm()); }
    // Posts the key through the library's path and then pumps, so focus changes and notes are in
    // place by the time Key returns.
    void Key(UINT vk, bool shift = false)
    {
        UiPostKey(Pm(), vk, shift);
        UiPumpMessages();
    }
    void AddRows(int n)
    {
        auto* list = static_cast<CListUI*>(Pm().FindControl("rows")->GetInterface("List"));
        for (int i = 0; i < n; ++i) {
            auto* row = new CHorizontalLayoutUI();
            auto* label = new CLabelUI();
            // Each row is a horizontal layout holding a single label whose text is "row" plus its
            // index.
            label->SetText("row" + std::to_string(i));
            row->Add(label);
            list->Add(row);
        }
    }
    void SelectPage(int page)
    {
        static_cast<CTabLayoutUI*>(Pm().FindControl("pages")->GetInterface("TabLayout"))->SelectItem(page);
    }
    // Lets layout and the posted refocus run.
    void Settle()
    {
        // Forty rounds of a forced paint and a 10 ms pump; tests call this after a page change,
        // before checking the focus or the reader tree.
        for (int i = 0; i < 40; ++i) {
            UpdateWindow(Pm().GetPaintWindow());
            UiPumpMessages(10);
        }
    }

    ScopedWindow* s = nullptr;
};

// The accessible node with that UTF-8 name, or a node of role 0.
AccNode NodeNamed(const std::vector<AccNode>& tree, const std::string& name)
{
    // When names repeat, the first node in tree order wins.
    for (const AccNode& n : tree)
        if (n.name == name) return n;
    return AccNode();
}

}  // namespace

TEST_F(AccessWindow, TabVisitsEnabledShownControlsThatActInSkinOrderAndWraps)
{
    // Disabled, hidden and other-page controls are skipped; Shift+Tab walks back.
    const std::vector<std::string> forward = {"btn_close", "btn_first", "edit_name", "opt_a", "opt_b", "rows"};
    // Clearing the focus first makes the first Tab land on the first tab stop, btn_close.
    Pm().SetFocus(nullptr);
    for (const std::string& name : forward) {
        Key(VK_TAB);
        EXPECT_EQ(name, Focused());
    }
    Key(VK_TAB);
    EXPECT_EQ("btn_close", Focused()) << "wraps to the first";
    // After the wrap the focus is on btn_close, so the first Shift+Tab must wrap back to rows and
    // the last must reach btn_close again.
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) {
        Key(VK_TAB, true);
        EXPECT_EQ(*it, Focused());
    }
    // btn_off, whose node the reader test expects to be unavailable, and btn_back, which is on
    // page 1, are not tab stops.
    EXPECT_TRUE(UiIsTabStop(Pm().FindControl("edit_name")));
    EXPECT_FALSE(UiIsTabStop(Pm().FindControl("btn_off")));
    EXPECT_FALSE(UiIsTabStop(Pm().FindControl("btn_back")));
}

TEST_F(AccessWindow, ReturnAndSpacePressTheFocusedButtonOrOptionAndTypeInAnEdit)
{
    ASSERT_TRUE(UiFocus(Pm(), "btn_first"));
    Key(VK_RETURN);
    Key(VK_SPACE);
    // Return and Space each press once, so exactly two click notes are expected; counting catches
    // a key that clicks twice or not at all.
    EXPECT_EQ(2, std::count(s->w.notes.begin(), s->w.notes.end(), "click:btn_first"));
    EXPECT_TRUE(s->w.defaultKeys.empty()) << "a pressed button is not also the window's Return";

    ASSERT_TRUE(UiFocus(Pm(), "opt_b"));
    Key(VK_SPACE);
    EXPECT_TRUE(s->HasNote("selectchanged:opt_b"));
    EXPECT_TRUE(static_cast<COptionUI*>(Pm().FindControl("opt_b")->GetInterface("Option"))->IsSelected());

    // In an edit, Space is a character and Return stays the window's own key.
    ASSERT_TRUE(UiFocus(Pm(), "edit_name"));
    UiPostChars(Pm(), "a b");
    UiPumpMessages();
    Key(VK_RETURN);
    EXPECT_EQ("a b", UiGetText(Pm(), "edit_name"));
    // Return in the edit reaches the window's default-key handler once, with VK_RETURN as its
    // argument.
    ASSERT_EQ(1u, s->w.defaultKeys.size());
    EXPECT_EQ(static_cast<WPARAM>(VK_RETURN), s->w.defaultKeys[0]);
}

TEST_F(AccessWindow, ArrowsMoveInAListAndReturnClicksTheCurrentRow)
{
    auto* list = static_cast<CListUI*>(Pm().FindControl("rows")->GetInterface("List"));
    ASSERT_TRUE(UiFocus(Pm(), "rows"));
    EXPECT_EQ(list->GetItemAt(0), list->GetCurrentRow());
    const struct {
        UINT vk;
        int row;
    } moves[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_HOME, 0}, {VK_END, 2}};
    for (const auto& m : moves) {
        Key(m.vk);
        EXPECT_EQ(list->GetItemAt(m.row), list->GetCurrentRow()) << "after key " << m.vk;
    }
    Key(VK_RETURN);
    EXPECT_TRUE(s->HasNote("itemclick:"));
    EXPECT_EQ("rows", Focused()) << "arrows stay inside the list";
}

TEST_F(AccessWindow, EscapePressesThePagesCancelButtonElseTheWindowDecides)
{
    // Page 0 shows no cancel button, so Escape goes to the window's default-key handler and leaves
    // one entry.
    Key(VK_ESCAPE);
    ASSERT_EQ(1u, s->w.defaultKeys.size()) << "no cancel button shown: OnDefaultKey";
    SelectPage(1);
    Settle();
    // On page 1 Escape clicks btn_back instead; defaultKeys staying at one shows the window's
    // handler was not also called.
    Key(VK_ESCAPE);
    EXPECT_TRUE(s->HasNote("click:btn_back"));
    EXPECT_EQ(1u, s->w.defaultKeys.size());
}

TEST_F(AccessWindow, FirstFocusIsTheAutofocusControlOfTheWindowAndOfEachNewPage)
{
    // Settle first, so that the window's own first focus has run before it is checked.
    Settle();
    EXPECT_EQ("edit_name", Focused()) << "the window's first focus";
    // Moving the focus elsewhere first shows that a page change sets the new page's autofocus
    // control rather than keeping the old focus.
    ASSERT_TRUE(UiFocus(Pm(), "opt_a"));
    SelectPage(1);
    Settle();
    EXPECT_EQ("btn_second", Focused());
    ASSERT_TRUE(UiFocus(Pm(), "btn_back"));
    SelectPage(0);
    Settle();
    EXPECT_EQ("edit_name", Focused());
}

// The first edit's typing window loads the common controls (tens of ms,
// megabytes): the window's first frame is drawn before the focus makes it.
TEST(AccessWindowStart, TheFirstFocusFollowsTheFirstFrame)
{
    UseFixtureSkin();
    ScopedWindow s("keys.xml");
    ASSERT_TRUE(s.w.Open(nullptr, true));
    HWND hwnd = s.w.Pm().GetPaintWindow();
    ASSERT_TRUE(IsWindowVisible(hwnd));
    // What the message loop runs before the first WM_PAINT: the posted messages.
    MSG msg;
    // Dispatches only posted messages (PM_QS_POSTMESSAGE) for about 100 ms and leaves the paint
    // pending, like a loop that has not yet reached WM_PAINT.
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) DispatchMessageA(&msg);
        Sleep(5);
    }
    EXPECT_EQ(nullptr, FindWindowExA(hwnd, nullptr, "EDIT", nullptr)) << "a typing window before the first frame";
    EXPECT_EQ("", UiFocusedName(s.w.Pm()));
    // UpdateWindow sends WM_PAINT at once, and no typing window may appear even during it.
    UpdateWindow(hwnd);
    EXPECT_EQ(nullptr, FindWindowExA(hwnd, nullptr, "EDIT", nullptr)) << "made inside the first paint";
    bool focused = false;
    // Polls up to 200 times at 10 ms for the focus to reach edit_name; after that, the EDIT child
    // must exist.
    for (int i = 0; i < 200 && !focused; ++i) {
        UiPumpMessages(10);
        focused = UiFocusedName(s.w.Pm()) == "edit_name";
    }
    EXPECT_TRUE(focused) << "first focus: " << UiFocusedName(s.w.Pm());
    EXPECT_NE(nullptr, FindWindowExA(hwnd, nullptr, "EDIT", nullptr));
}

TEST_F(AccessWindow, TheFocusRingIsDrawnInTheAccentColourExceptAfterAMouseClick)
{
    RECT rc = UiGetPos(Pm(), "btn_first");
    // The test point is three pixels above the button's top edge, midway across.
    const int x = (rc.left + rc.right) / 2, y = rc.top - 3;   // on the ring, just outside
    // Green, give or take the edge smoothing.
    auto ring = [&] {
        DWORD px = PaintedPixel(Pm(), x, y);
        // Asks for the byte at bits 8-15 to be at least 0xC0 and everything above bit 16 to be
        // below 0x40.
        return ((px >> 8) & 0xFF) >= 0xC0 && (px >> 16) < 0x40;
    };
    ASSERT_TRUE(UiFocus(Pm(), "btn_first"));
    EXPECT_TRUE(ring());
    // A mouse click leaves the focus on the button, but the ring must then be gone.
    ASSERT_TRUE(UiClick(Pm(), "btn_first"));
    EXPECT_EQ("btn_first", Focused());
    EXPECT_FALSE(ring());
}

TEST_F(AccessWindow, AScreenReaderSeesEveryShownControlWithRoleNameAndState)
{
    // Focusing opt_b gives the second radio button the FOCUSED state that the table expects.
    UiFocus(Pm(), "opt_b");
    std::vector<AccNode> tree = AccTree(Pm().GetPaintWindow());
    ASSERT_FALSE(tree.empty()) << "no accessible object";
    // The root is the window's client object, named by the window title; controls follow at depth
    // 1 and at greater depths when nested.
    EXPECT_EQ(ROLE_SYSTEM_CLIENT, tree[0].role);
    EXPECT_EQ("uilib test", tree[0].name);

    // Each row needs every bit of stateOn set and every bit of stateOff clear, and 0 means no
    // requirement; the list sits at depth 2 and its rows at depth 3.
    const struct {
        const char* name;
        long role;
        int depth;
        long stateOn, stateOff;
    } expected[] = {
        {"标题", ROLE_SYSTEM_STATICTEXT, 1, STATE_SYSTEM_READONLY, 0},
        {"关闭", ROLE_SYSTEM_PUSHBUTTON, 1, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_UNAVAILABLE},
        {"一", ROLE_SYSTEM_PUSHBUTTON, 1, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_FOCUSED},
        {"名字", ROLE_SYSTEM_TEXT, 1, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_READONLY},
        {"停", ROLE_SYSTEM_PUSHBUTTON, 1, STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE},
        {"甲", ROLE_SYSTEM_RADIOBUTTON, 1, STATE_SYSTEM_CHECKED, 0},
        {"乙", ROLE_SYSTEM_RADIOBUTTON, 1, STATE_SYSTEM_FOCUSED, STATE_SYSTEM_CHECKED},
        {"细节", ROLE_SYSTEM_GROUPING, 1, 0, 0},
        {"列表", ROLE_SYSTEM_LIST, 2, STATE_SYSTEM_FOCUSABLE, 0},
        {"row1", ROLE_SYSTEM_LISTITEM, 3, STATE_SYSTEM_SELECTABLE, STATE_SYSTEM_SELECTED},
    };
    for (const auto& e : expected) {
        AccNode node = NodeNamed(tree, e.name);
        EXPECT_EQ(e.role, node.role) << e.name;
        EXPECT_EQ(e.depth, node.depth) << e.name;
        EXPECT_EQ(e.stateOn, node.state & e.stateOn) << e.name;
        EXPECT_EQ(0, node.state & e.stateOff) << e.name;
    }
    // Hidden controls and the other page are not there; every node has a name.
    EXPECT_EQ(0, NodeNamed(tree, "藏").role);
    EXPECT_EQ(0, NodeNamed(tree, "返回").role);
    for (const AccNode& n : tree) EXPECT_FALSE(n.name.empty()) << AccRoleText(n.role);

    // Location on screen; the edit's value is its text.
    RECT rc = UiGetPos(Pm(), "btn_first");
    POINT origin = {rc.left, rc.top};
    // Accessible locations are in screen coordinates, so the control's position is converted from
    // the client area before comparing.
    ClientToScreen(Pm().GetPaintWindow(), &origin);
    AccNode first = NodeNamed(tree, "一");
    EXPECT_EQ(origin.x, first.location.left);
    EXPECT_EQ(origin.y, first.location.top);
    EXPECT_EQ(rc.right - rc.left, first.location.right - first.location.left);
    UiTypeText(Pm(), "edit_name", "abc");
    // The tree is read again after typing, because the earlier snapshot holds the old value.
    EXPECT_EQ("abc", NodeNamed(AccTree(Pm().GetPaintWindow()), "名字").value);

    SelectPage(1);
    Settle();
    // Page 1's nodes appear only after the page change has been laid out, so the tree is rebuilt
    // after Settle.
    tree = AccTree(Pm().GetPaintWindow());
    EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, NodeNamed(tree, "返回").role);
    EXPECT_EQ(ROLE_SYSTEM_PROGRESSBAR, NodeNamed(tree, "进度").role);
    EXPECT_EQ("25%", NodeNamed(tree, "进度").value);
}

TEST_F(AccessWindow, TheDefaultActionClicksAndADisabledControlRefusesIt)
{
    EXPECT_EQ(S_OK, AccDoDefaultActionByName(Pm().GetPaintWindow(), "一"));
    EXPECT_FALSE(s->HasNote("click:btn_first")) << "posted, not run inside the reader's call";
    UiPumpMessages();
    EXPECT_TRUE(s->HasNote("click:btn_first"));
    // A disabled control's default action fails and queues nothing, so no click note appears even
    // after pumping.
    EXPECT_TRUE(FAILED(AccDoDefaultActionByName(Pm().GetPaintWindow(), "停")));
    UiPumpMessages();
    EXPECT_FALSE(s->HasNote("click:btn_off"));
}

namespace {
// One received WinEvent: the event, its window and the object and child ids a reader would pass to
// AccessibleObjectFromEvent.
struct Heard {
    DWORD event;
    HWND hwnd;
    LONG object, child;
};
std::vector<Heard> g_heard;
// Out-of-context callbacks arrive through this thread's message queue, so events are recorded only
// while messages are pumped.
void CALLBACK Listen(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    g_heard.push_back({event, hwnd, object, child});
}
}  // namespace

TEST_F(AccessWindow, ReadersHearOfFocusAndOfNewTextInLiveLabels)
{
    g_heard.clear();
    // Hooks the event range from EVENT_OBJECT_FOCUS to EVENT_OBJECT_NAMECHANGE for every thread of
    // this process.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, &Listen,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    CControlUI* result = Pm().FindControl("label_result");
    CControlUI* title = Pm().FindControl("label_title");
    result->SetText(UiText("完成"));
    // label_title is not live, so its text change must raise no name-change event.
    title->SetText("not live");
    UiFocus(Pm(), "btn_first");
    // Pumps for about 200 ms so queued events reach Listen before the hook is removed.
    for (int i = 0; i < 20; ++i) UiPumpMessages(10);
    UnhookWinEvent(hook);

    const HWND hwnd = Pm().GetPaintWindow();
    // An event counts only if it came from the paint window's client object, with the child id the
    // library assigns to that control.
    auto heard = [&](DWORD event, CControlUI* c) {
        for (const Heard& h : g_heard)
            if (h.event == event && h.hwnd == hwnd && h.object == OBJID_CLIENT &&
                h.child == UiAccessibleChildId(Pm(), c))
                return true;
        return false;
    };
    EXPECT_TRUE(heard(EVENT_OBJECT_NAMECHANGE, result));
    EXPECT_FALSE(heard(EVENT_OBJECT_NAMECHANGE, title));
    EXPECT_TRUE(heard(EVENT_OBJECT_FOCUS, Pm().FindControl("btn_first")));

    // What the event names is what the reader then asks the window about.
    IAccessible* acc = nullptr;
    VARIANT child;
    VariantInit(&child);
    // Resolves the object from the event's ids the way a reader would; the name read back must be
    // the label's new text.
    ASSERT_EQ(S_OK, AccessibleObjectFromEvent(hwnd, OBJID_CLIENT, UiAccessibleChildId(Pm(), result), &acc, &child));
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, acc->get_accName(child, &name));
    EXPECT_EQ(std::wstring(L"\u5b8c\u6210"), std::wstring(name));
    SysFreeString(name);
    acc->Release();
}
