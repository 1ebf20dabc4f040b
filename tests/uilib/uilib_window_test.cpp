// Real skinned windows under Wine, driven by control name through the library's
// own message handling.
#include <gtest/gtest.h>
#include <algorithm>
#include "ansi_text.h"
#include "test_support.h"
#include "ui_automation.h"
#include "ui_remote.h"
#include "uilib_test_window.h"

namespace {

// Points the library at the fixture skin before each test and pumps messages after it, so messages
// a test's windows left queued are handled before the next test starts.
class SkinWindow : public ::testing::Test {
protected:
    void SetUp() override { UseFixtureSkin(); }
    void TearDown() override { UiPumpMessages(); }
};

// WM_NCHITTEST and WM_MOUSEWHEEL carry screen coordinates in lParam, so the client point is
// converted with ClientToScreen and packed with MAKELPARAM.
LPARAM ScreenPoint(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    return MAKELPARAM(pt.x, pt.y);
}

// Returns null when no control has the name; otherwise it casts whatever GetInterface gives for
// kind, without further checking.
template <class T>
T* Find(TestWindow& w, const char* name, const char* kind)
{
    CControlUI* c = w.Pm().FindControl(name);
    return c ? static_cast<T*>(c->GetInterface(kind)) : nullptr;
}

// Calls UiPumpMessages(25) at most 200 times and tests done once more after the loop, so a
// condition met in the last slice still counts as success.
bool PumpUntil(bool (*done)(void*), void* data)
{
    for (int i = 0; i < 200 && !done(data); ++i) UiPumpMessages(25);
    return done(data);
}

}  // namespace

TEST_F(SkinWindow, BuildsTheTreeFromTheArchive)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CPaintManagerUI& pm = s.w.Pm();
    EXPECT_STREQ("VerticalLayoutUI", pm.GetRoot()->GetClass());
    EXPECT_STREQ("ButtonUI", pm.FindControl("btn_close")->GetClass());
    // The label's text is held in the ANSI code page and converted to UTF-8 before comparing with
    // the skin's characters.
    EXPECT_EQ("标题", AnsiToUtf8(UiGetText(pm, "label_title")));
    // The skin name is the skin file name without its extension: "window.xml" gives "window".
    EXPECT_EQ("window", s.w.GetSkinName());

    // Unknown elements are skipped with their children, unknown attributes ignored.
    EXPECT_EQ(nullptr, pm.FindControl("unknown_kind"));
    // The child of the unknown element is absent as well: skipping an element skips its whole
    // subtree.
    EXPECT_EQ(nullptr, pm.FindControl("inside_unknown"));
    EXPECT_EQ("x", UiGetText(pm, "label_odd"));

    CControlUI* pageList = pm.FindControl("page_list");
    // FindSubControlByName searches only below the control it is given, so "gif" is found under
    // page_list but not under page_home.
    EXPECT_NE(nullptr, pm.FindSubControlByName(pageList, "gif"));
    EXPECT_EQ(nullptr, pm.FindSubControlByName(pm.FindControl("page_home"), "gif"));

    // The window description: caption stripped, client size, caption, size box, corners.
    RECT client;
    GetClientRect(s.w.GetHWND(), &client);
    EXPECT_EQ(400, client.right);
    EXPECT_EQ(300, client.bottom);
    // Open asks for WS_OVERLAPPEDWINDOW, which includes WS_CAPTION; the base removes it, leaving
    // the skin's own 40 px caption rect to act as the title bar.
    EXPECT_EQ(0, GetWindowLongPtrA(s.w.GetHWND(), GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(40, pm.GetCaptionRect().bottom);
    EXPECT_EQ(4, pm.GetSizeBox().left);
    EXPECT_EQ(10, pm.GetRoundCorner().cx);
}

TEST_F(SkinWindow, LaysOutFixedAndStretchingChildrenAndFindsThemByPoint)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CPaintManagerUI& pm = s.w.Pm();
    // In a 400 px client the row spans 10..390. fixed takes 100 px (10..110). The remaining 280
    // px, less stretch_b's 10 px padding, split evenly give 135 px each: 110..245 and 255..390.
    struct { const char* name; RECT rc; } expected[] = {
        {"fixed", {10, 50, 110, 100}},
        {"stretch_a", {110, 50, 245, 100}},
        {"stretch_b", {255, 50, 390, 100}},      // after its 10 px left padding
        {"edit_domain", {10, 105, 390, 135}},    // below the row and the child padding
        {"floater", {300, 45, 320, 55}},         // relative to its parent, fixed size
        {"btn_close", {370, 0, 400, 40}},
    };
    for (const auto& e : expected) {
        RECT rc = UiGetPos(pm, e.name);
        EXPECT_TRUE(EqualRect(&rc, &e.rc)) << e.name << ": " << rc.left << "," << rc.top << "," << rc.right << ","
                                           << rc.bottom;
    }
    // A point inside several controls yields the innermost one: (305,50) lies in both stretch_b
    // and floater, and floater wins. (500,20) lies outside the 400 px client, so no control is
    // found.
    EXPECT_EQ(pm.FindControl("fixed"), pm.FindControl(POINT{50, 75}));
    EXPECT_EQ(pm.FindControl("btn_close"), pm.FindControl(POINT{385, 20}));
    EXPECT_EQ(pm.FindControl("floater"), pm.FindControl(POINT{305, 50}));
    EXPECT_EQ(nullptr, pm.FindControl(POINT{500, 20}));

    // A new client size lays the window out again.
    s.w.ResizeClient(500, 300);
    // At 500 px the row ends at 490. The stretching pair shares 490 - 110 - 10 = 370 px, which is
    // 185 px each.
    EXPECT_EQ(490, UiGetPos(pm, "stretch_b").right);
    RECT a = UiGetPos(pm, "stretch_a");
    EXPECT_EQ(185, a.right - a.left);
}

TEST_F(SkinWindow, TabLayoutShowsOnePageAtATime)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CPaintManagerUI& pm = s.w.Pm();
    CTabLayoutUI* pages = Find<CTabLayoutUI>(s.w, "pages", "TabLayout");
    ASSERT_NE(nullptr, pages);
    EXPECT_EQ(0, pages->GetCurSel());
    EXPECT_TRUE(UiIsShown(pm, "edit_domain"));
    // The animation sits on page 1, which is hidden at start.
    EXPECT_FALSE(UiIsShown(pm, "gif"));

    EXPECT_TRUE(pages->SelectItem(1));
    EXPECT_EQ(1, UiGetCurSel(pm, "pages"));
    EXPECT_FALSE(UiIsShown(pm, "edit_domain"));
    EXPECT_TRUE(UiIsShown(pm, "gif"));
    // UiIsShown also takes the ancestors into account (here the hidden page), while UiIsVisible
    // reads only the control's own flag.
    EXPECT_TRUE(UiIsVisible(pm, "edit_domain"));   // its own flag is untouched
    EXPECT_TRUE(s.HasNote("selectchanged:pages"));

    // With two pages, indexes 2 and -1 are out of range; both are refused and the selection stays
    // at 1.
    EXPECT_FALSE(pages->SelectItem(2));
    EXPECT_FALSE(pages->SelectItem(-1));
    EXPECT_EQ(1, pages->GetCurSel());
    // A control on a hidden page is not there to be clicked.
    EXPECT_FALSE(UiClick(pm, "btn_go"));
}

TEST_F(SkinWindow, ClicksBecomeNotifications)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CPaintManagerUI& pm = s.w.Pm();
    // UiClick fails for an unknown name or, as the tab test shows, for a control on a hidden page.
    EXPECT_TRUE(UiClick(pm, "btn_go"));
    EXPECT_TRUE(s.HasNote("click:btn_go"));

    EXPECT_TRUE(UiClick(pm, "btn_off"));   // delivered, but a disabled button says nothing
    EXPECT_FALSE(s.HasNote("click:btn_off"));
    EXPECT_FALSE(UiClick(pm, "no_such_control"));

    COptionUI* a = Find<COptionUI>(s.w, "opt_a", "Option");
    COptionUI* b = Find<COptionUI>(s.w, "opt_b", "Option");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->IsSelected());
    // opt_a and opt_b behave as a group: selecting opt_b clears opt_a.
    EXPECT_TRUE(UiClick(pm, "opt_b"));
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(s.HasNote("click:opt_b"));

    // A press that leaves the button before the release is no click.
    s.w.notes.clear();
    RECT rc = UiGetPos(pm, "btn_go");
    // SendMessageA delivers the messages synchronously, so the notes can be checked at once. The
    // press lands 2 px inside btn_go and the release at (5,290), near the client's bottom-left
    // corner, away from the button.
    SendMessageA(s.w.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 2, rc.top + 2));
    SendMessageA(s.w.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(5, 290));
    EXPECT_FALSE(s.HasNote("click:btn_go"));
}

TEST_F(SkinWindow, StandardButtonsMinimiseAndClose)
{
    ScopedWindow s("window.xml");
    // Minimising needs a shown window, so this test opens one.
    ASSERT_TRUE(s.w.Open(nullptr, true));
    HWND hwnd = s.w.GetHWND();
    EXPECT_TRUE(UiClick(s.w.Pm(), "btn_mini"));
    EXPECT_TRUE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_RESTORE);

    EXPECT_TRUE(UiClick(s.w.Pm(), "btn_close"));
    // Closing goes through the message queue. Only after pumping is the window destroyed,
    // OnFinalMessage counted once and the root released.
    UiPumpMessages();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(1, s.w.finalMessages);
    EXPECT_EQ(nullptr, s.w.Pm().GetRoot());   // the controls were released
}

TEST_F(SkinWindow, ButtonStatesDrawTheirSpritePart)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CPaintManagerUI& pm = s.w.Pm();
    HWND hwnd = s.w.GetHWND();
    // The sprite is red, green, blue and white 10x10 blocks side by side.
    EXPECT_EQ(0xFF0000u, PaintedPixel(pm, 385, 20));
    RECT go = UiGetPos(pm, "btn_go");
    EXPECT_EQ(0x00FF00u, PaintedPixel(pm, go.left + 5, go.top + 5));

    // Moving over the button makes it hot; source 10,0,20,10 selects the second block, green.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(385, 20));
    EXPECT_EQ("file='sprite.png' source='10,0,20,10'", UiGetStateImage(pm, "btn_close"));
    EXPECT_EQ(0x00FF00u, PaintedPixel(pm, 385, 20));
    // Pressing shows the third block, blue.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(385, 20));
    EXPECT_EQ(0x0000FFu, PaintedPixel(pm, 385, 20));
    SendMessageA(hwnd, WM_CAPTURECHANGED, 0, 0);   // press cancelled: no click, no close
    // A disabled button shows the fourth block, white.
    pm.FindControl("btn_close")->SetEnabled(false);
    EXPECT_EQ(0xFFFFFFu, PaintedPixel(pm, 385, 20));
    EXPECT_TRUE(IsWindow(hwnd));

    // A missing picture leaves the control drawn without it.
    RECT missing = UiGetPos(pm, "missing_picture");
    // The bitmap is cleared to black before painting, so a white pixel shows the control was still
    // drawn.
    EXPECT_EQ(0xFFFFFFu, PaintedPixel(pm, missing.left + 5, missing.top + 5));
    EXPECT_EQ(nullptr, pm.GetImage("no_such.png"));
    // Forces a real paint through the window's own path with the missing picture in the tree; the
    // test only needs it to complete.
    UpdateWindow(hwnd);
}

TEST_F(SkinWindow, EditTypesAndReportsFocusAndChanges)
{
    ScopedWindow s("window.xml");
    // Typing needs a shown window, so this test opens one.
    ASSERT_TRUE(s.w.Open(nullptr, true));
    CPaintManagerUI& pm = s.w.Pm();
    ASSERT_TRUE(UiTypeText(pm, "edit_domain", "abc.kvdns.net"));
    EXPECT_EQ("abc.kvdns.net", UiGetText(pm, "edit_domain"));
    EXPECT_TRUE(UiIsFocused(pm, "edit_domain"));
    auto setfocus = std::find(s.w.notes.begin(), s.w.notes.end(), "setfocus:edit_domain");
    auto changed = std::find(s.w.notes.begin(), s.w.notes.end(), "textchanged:edit_domain");
    ASSERT_NE(s.w.notes.end(), setfocus);
    ASSERT_NE(s.w.notes.end(), changed);
    // The focus note must come before the change note, since typing focuses the edit first.
    EXPECT_LT(setfocus, changed);

    // The program's own SetText reaches the typing window but is not a user change.
    s.w.notes.clear();
    CEditUI* edit = Find<CEditUI>(s.w, "edit_domain", "Edit");
    edit->SetText("");
    // The buffer starts as "x", so a read that filled nothing would not pass as an empty text.
    char typed[32] = "x";
    GetWindowTextA(edit->GetNativeWindow(), typed, sizeof(typed));
    EXPECT_STREQ("", typed);
    EXPECT_FALSE(s.HasNote("textchanged:edit_domain"));

    UiTypeText(pm, "edit_domain", "kept");
    // Clicking another control moves the focus away. The edit reports killfocus, drops its native
    // window and keeps the typed text.
    EXPECT_TRUE(UiClick(pm, "btn_go"));
    EXPECT_TRUE(s.HasNote("killfocus:edit_domain"));
    EXPECT_FALSE(UiIsFocused(pm, "edit_domain"));
    EXPECT_EQ(nullptr, edit->GetNativeWindow());
    EXPECT_EQ("kept", UiGetText(pm, "edit_domain"));

    // A focused edit whose page goes away loses the focus.
    s.w.notes.clear();
    ASSERT_TRUE(UiFocus(pm, "edit_domain"));
    // Hiding the page under a focused edit must end its focus and close its native window; the
    // window is laid out again before checking.
    Find<CTabLayoutUI>(s.w, "pages", "TabLayout")->SelectItem(1);
    pm.UpdateLayout();
    EXPECT_TRUE(s.HasNote("killfocus:edit_domain"));
    EXPECT_EQ(nullptr, edit->GetNativeWindow());
}

TEST_F(SkinWindow, ReturnAndEscapeGoThroughOnDefaultKey)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open(nullptr, true));
    CPaintManagerUI& pm = s.w.Pm();
    // With keepDefaultKeys false, OnDefaultKey records the keys and handles none, so the base's
    // Escape close is not reached.
    s.w.keepDefaultKeys = false;
    // Lets the newly shown window settle before keys are pressed.
    UiPumpMessages(50);
    pm.SetFocus(nullptr);   // a focused button would take Return as its press
    UiPressKey(pm, VK_RETURN);
    UiPressKey(pm, 'A');
    ASSERT_TRUE(UiFocus(pm, "edit_domain"));
    UiPressKey(pm, VK_RETURN);   // from the typing window too
    // 'A' is no default key, so only the two Return presses, one from the window and one from the
    // edit's typing window, were recorded.
    EXPECT_EQ((std::vector<WPARAM>{VK_RETURN, VK_RETURN}), s.w.defaultKeys);
    UiPressKey(pm, VK_ESCAPE);
    EXPECT_TRUE(IsWindow(s.w.GetHWND()));   // this window keeps Escape for itself

    s.w.keepDefaultKeys = true;   // the base: Escape closes
    UiPressKey(pm, VK_ESCAPE);
    UiPumpMessages();
    EXPECT_FALSE(IsWindow(s.w.GetHWND()));
}

TEST_F(SkinWindow, HitTestOnARealWindow)
{
    ScopedWindow s("plain.xml");
    ASSERT_TRUE(s.w.Open(nullptr, true));
    HWND hwnd = s.w.GetHWND();
    // plain.xml: (100,15) is in the caption band, while (240,15) and (280,15) answer HTCLIENT.
    // Points 2 px from the left or top edge fall in the size box, and the middle is client area.
    struct { int x, y; LRESULT expected; } cases[] = {
        {100, 15, HTCAPTION}, {240, 15, HTCLIENT}, {280, 15, HTCLIENT}, {2, 100, HTLEFT}, {150, 2, HTTOP},
        {150, 100, HTCLIENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SendMessageA(hwnd, WM_NCHITTEST, 0, ScreenPoint(hwnd, c.x, c.y))) << c.x << "," << c.y;

    ShowWindow(hwnd, SW_MAXIMIZE);
    UiPumpMessages();
    ASSERT_TRUE(IsZoomed(hwnd));
    // Once the window is maximised, the size box no longer applies: the top-edge point reads as
    // caption and the left-edge point as client. The window fills the work area exactly.
    EXPECT_EQ(HTCAPTION, SendMessageA(hwnd, WM_NCHITTEST, 0, ScreenPoint(hwnd, 150, 2)));
    EXPECT_EQ(HTCLIENT, SendMessageA(hwnd, WM_NCHITTEST, 0, ScreenPoint(hwnd, 2, 100)));
    RECT work, window;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(work.right - work.left, window.right - window.left);
    EXPECT_EQ(work.bottom - work.top, window.bottom - window.top);
}

TEST_F(SkinWindow, RoundCornersClipTheWindow)
{
    ScopedWindow round("window.xml");
    ASSERT_TRUE(round.w.Open());
    // An empty region to receive the window's region. GetWindowRgn returns ERROR when a window has
    // none, as the square window shows.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(round.w.GetHWND(), rgn));
    // The 10 px round corners cut away the extreme corner pixels, while a point 1 px in from the
    // middle of the left edge stays.
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_FALSE(PtInRegion(rgn, 399, 299));
    EXPECT_TRUE(PtInRegion(rgn, 200, 150));
    EXPECT_TRUE(PtInRegion(rgn, 1, 150));

    ScopedWindow square("plain.xml");
    ASSERT_TRUE(square.w.Open());
    EXPECT_EQ(ERROR, GetWindowRgn(square.w.GetHWND(), rgn));
    DeleteObject(rgn);
}

namespace {
// PumpUntil condition: true once the animation has moved off frame 0.
bool FrameMoved(void* gif) { return static_cast<CGifUI*>(gif)->GetCurrentFrame() != 0; }
}

TEST_F(SkinWindow, GifPlaysWithFrameDelaysAndStops)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CGifUI* gif = Find<CGifUI>(s.w, "gif", "GifAnim");
    ASSERT_NE(nullptr, gif);
    EXPECT_EQ("anim.gif", gif->GetGifImage());
    ASSERT_EQ(3, gif->GetFrameCount());
    // Frame delays in milliseconds are read from the file, one per frame.
    EXPECT_EQ(100u, gif->GetFrameDelay(0));
    EXPECT_EQ(200u, gif->GetFrameDelay(1));
    EXPECT_EQ(500u, gif->GetFrameDelay(2));
    EXPECT_TRUE(gif->IsPlaying());
    EXPECT_TRUE(PumpUntil(FrameMoved, gif));

    // An empty name stops playback and drops the frames, and the control then reports no image.
    gif->SetGifImage("");
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(0, gif->GetFrameCount());
    EXPECT_EQ("", UiGetGifImage(s.w.Pm(), "gif"));

    // Broken and missing files stop nothing but themselves.
    CGifUI* broken = Find<CGifUI>(s.w, "gif_broken", "GifAnim");
    broken->SetGifImage("broken.gif");
    EXPECT_FALSE(broken->IsPlaying());
    // A damaged file may give at most one frame and never plays.
    EXPECT_LE(broken->GetFrameCount(), 1);
    broken->SetGifImage("no_such.gif");
    EXPECT_FALSE(broken->IsPlaying());
    EXPECT_EQ(0, broken->GetFrameCount());
    // Showing page 1 and painting at once checks that the broken and missing animations draw
    // without failing.
    Find<CTabLayoutUI>(s.w, "pages", "TabLayout")->SelectItem(1);
    UpdateWindow(s.w.GetHWND());

    // Assigning the file again restarts playback.
    gif->SetGifImage("anim.gif");
    EXPECT_TRUE(gif->IsPlaying());
}

namespace {
// Runs only the window's timers until the animation shows another frame; then
// returns the part of the window that waits to be painted (empty: nothing).
RECT UpdateAfterNextFrame(HWND hwnd, CGifUI* gif)
{
    UiPumpMessages(200);   // laid out, painted, focused
    // Clears the whole update region, so only what the next frame invalidates remains afterwards.
    ValidateRect(hwnd, nullptr);
    const int frame = gif->GetCurrentFrame();
    MSG msg;
    // Only WM_TIMER is taken and dispatched, and WM_PAINT stays queued, so the frame's
    // invalidation stays in the update region. The loop gives up after 300 rounds of 10 ms sleeps.
    for (int i = 0; i < 300 && gif->GetCurrentFrame() == frame; ++i) {
        if (PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageA(&msg);
        else Sleep(10);
    }
    EXPECT_NE(frame, gif->GetCurrentFrame()) << "no frame came";
    RECT update = {0, 0, 0, 0};
    // FALSE asks for the update rectangle without erasing the background.
    GetUpdateRect(hwnd, &update, FALSE);
    return update;
}
}  // namespace

// Each frame paints the animation's own rectangle again, not the whole window;
// an animation on a page that is not shown paints nothing.
TEST_F(SkinWindow, AGifFrameInvalidatesOnlyItsOwnRectangle)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open(nullptr, true));
    HWND hwnd = s.w.GetHWND();
    CGifUI* gif = Find<CGifUI>(s.w, "gif", "GifAnim");
    ASSERT_NE(nullptr, gif);
    auto* pages = Find<CTabLayoutUI>(s.w, "pages", "TabLayout");
    // Page 1 holds the animation, so its frames are shown.
    pages->SelectItem(1);
    RECT update = UpdateAfterNextFrame(hwnd, gif);
    const RECT own = gif->GetPos();
    ASSERT_FALSE(IsRectEmpty(&own));
    EXPECT_TRUE(EqualRect(&update, &own)) << update.left << "," << update.top << "," << update.right << ","
                                          << update.bottom << " against " << own.left << "," << own.top << ","
                                          << own.right << "," << own.bottom;
    // On page 0 the animation is hidden; its timer still advances frames, but nothing may be
    // invalidated.
    pages->SelectItem(0);
    update = UpdateAfterNextFrame(hwnd, gif);
    EXPECT_TRUE(IsRectEmpty(&update)) << "a hidden animation made the window paint " << update.left << ","
                                      << update.top << "," << update.right << "," << update.bottom;
}

namespace {

struct ControlChange {
    const char* control;
    void (*apply)(CControlUI*);
};

// The part of the window to be painted again after the change alone.
RECT UpdateAfter(HWND hwnd, CControlUI* control, const ControlChange& change)
{
    // Validating first and applying the change without pumping messages means no paint clears the
    // region, so the update rectangle is exactly what the change invalidated.
    ValidateRect(hwnd, nullptr);
    change.apply(control);
    RECT update = {0, 0, 0, 0};
    GetUpdateRect(hwnd, &update, FALSE);
    return update;
}

}  // namespace

// A control that changes paints its own rectangle again, not the whole window
// (a whole window painted for each new text was most of the UI thread's work
// during a check).
TEST_F(SkinWindow, AChangedControlInvalidatesOnlyItsOwnRectangle)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open(nullptr, true));
    HWND hwnd = s.w.GetHWND();
    UiPumpMessages(200);   // laid out, painted, focused
    // One change of each kind on the shown page: text, enabled state and background colour.
    const ControlChange changes[] = {
        {"label_odd", [](CControlUI* c) { c->SetText("y"); }},
        {"btn_go", [](CControlUI* c) { c->SetEnabled(false); }},
        {"fixed", [](CControlUI* c) { c->SetBkColor(0xFF00FF00); }},
    };
    for (const ControlChange& change : changes) {
        CControlUI* control = s.w.FindControl(change.control);
        ASSERT_NE(nullptr, control) << change.control;
        const RECT update = UpdateAfter(hwnd, control, change);
        const RECT own = control->GetPos();
        ASSERT_FALSE(IsRectEmpty(&own)) << change.control;
        EXPECT_TRUE(EqualRect(&update, &own)) << change.control << ": " << update.left << "," << update.top << ","
                                              << update.right << "," << update.bottom << " against " << own.left
                                              << "," << own.top << "," << own.right << "," << own.bottom;
    }
}

// A control off screen (on a hidden page) changes no pixel: the window is not
// painted again for it, and when its page shows it is laid out with the change.
TEST_F(SkinWindow, ControlsOffScreenRepaintNothingUntilTheirPageShows)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open(nullptr, true));
    HWND hwnd = s.w.GetHWND();
    CPaintManagerUI& pm = s.w.Pm();
    UiPumpMessages(200);
    // Each of these controls lives on page 1, hidden at this point: a visibility flag, a colour,
    // an enabled state and a fixed height.
    const ControlChange changes[] = {
        {"gif", [](CControlUI* c) { c->SetVisible(false); }},
        {"gif_broken", [](CControlUI* c) { c->SetBkColor(0xFF00FF00); }},
        {"progress", [](CControlUI* c) { c->SetEnabled(false); }},
        {"rows", [](CControlUI* c) { c->SetFixedHeight(60); }},
    };
    for (const ControlChange& change : changes) {
        CControlUI* control = s.w.FindControl(change.control);
        ASSERT_NE(nullptr, control) << change.control;
        const RECT update = UpdateAfter(hwnd, control, change);
        EXPECT_TRUE(IsRectEmpty(&update)) << change.control;
    }

    // On the page shown, hiding a control paints again.
    ValidateRect(hwnd, nullptr);
    // label_odd is on the shown page, so hiding it must leave something to paint.
    s.w.FindControl("label_odd")->SetVisible(false);
    EXPECT_TRUE(GetUpdateRect(hwnd, nullptr, FALSE));

    CTabLayoutUI* pages = Find<CTabLayoutUI>(s.w, "pages", "TabLayout");
    ValidateRect(hwnd, nullptr);
    pages->SelectItem(1);
    EXPECT_TRUE(GetUpdateRect(hwnd, nullptr, FALSE));
    // Pumping lays out and paints page 1, including the changes made while it was hidden.
    UiPumpMessages(50);
    const RECT rows = s.w.FindControl("rows")->GetPos();
    const RECT broken = s.w.FindControl("gif_broken")->GetPos();
    EXPECT_EQ(60, rows.bottom - rows.top);
    // The animation was hidden while off screen, so gif_broken starts right where the 60 px list
    // ends.
    EXPECT_EQ(rows.bottom, broken.top) << "the hidden animation takes no room";
    // The green background set while the page was hidden is now drawn.
    EXPECT_EQ(0x00FF00u, PaintedPixel(pm, broken.left + 5, broken.top + 5));

    // Selecting the page already shown changes nothing on screen.
    ValidateRect(hwnd, nullptr);
    // Reselecting the current page must invalidate nothing.
    pages->SelectItem(1);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
}

namespace {
// PumpUntil condition: true once all three frames of anim.gif have been decoded.
bool EveryFrameDecoded(void* frames) { return static_cast<const UiGifFrames*>(frames)->DecodedCount() == 3; }
}

// Every frame of every animation used to be decoded up front, before the window
// showed any of them; a second control with the same file decoded it again.
TEST_F(SkinWindow, GifFramesAreDecodedWhenFirstShownOncePerWindow)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open(nullptr, true));   // shown: only a painted frame is decoded
    std::shared_ptr<const UiGifFrames> loaded = UiLoadGif("anim.gif");
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(3u, loaded->Count());
    EXPECT_EQ(1u, loaded->DecodedCount()) << "the first frame only";
    // Asking for a frame decodes just that frame, on demand.
    ASSERT_NE(nullptr, loaded->Frame(2));
    EXPECT_EQ(2u, loaded->DecodedCount()) << "the frame asked for, no other";

    CPaintManagerUI& pm = s.w.Pm();
    CGifUI* gif = Find<CGifUI>(s.w, "gif", "GifAnim");
    ASSERT_NE(nullptr, gif);
    // The paint manager shares one decoded object per file name, so a second control using the
    // same file gets the same pointer.
    std::shared_ptr<const UiGifFrames> frames = pm.GetGif("anim.gif");
    ASSERT_NE(nullptr, frames);
    CGifUI* other = Find<CGifUI>(s.w, "gif_broken", "GifAnim");
    other->SetGifImage("anim.gif");
    EXPECT_EQ(frames, pm.GetGif("anim.gif")) << "one decoding for both controls";
    EXPECT_EQ(1u, frames->DecodedCount()) << "nothing painted on a page not shown";
    // The animation shows each frame in turn once its page is shown; a frame is
    // decoded when it is painted.
    Find<CTabLayoutUI>(s.w, "pages", "TabLayout")->SelectItem(1);
    // The const_cast only fits the void* callback; EveryFrameDecoded reads through a const
    // pointer.
    EXPECT_TRUE(PumpUntil(EveryFrameDecoded, const_cast<UiGifFrames*>(frames.get())))
        << frames->DecodedCount() << " of 3 decoded, at frame " << gif->GetCurrentFrame();
    // Once all frames are decoded, each index up to Count yields a frame.
    for (size_t i = 0; i < frames->Count(); ++i) EXPECT_NE(nullptr, frames->Frame(i)) << i;
}

TEST_F(SkinWindow, ListRowsFromATemplateRebuiltFromKeptMarkup)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CPaintManagerUI& pm = s.w.Pm();
    CListUI* list = Find<CListUI>(s.w, "rows", "List");
    ASSERT_NE(nullptr, list);

    CDialogBuilder builder;
    // A new builder holds no markup until a Create from a file succeeds.
    EXPECT_FALSE(builder.GetMarkup()->IsValid());
    CControlUI* first = builder.Create("list_item.xml", nullptr, nullptr, &pm);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(builder.GetMarkup()->IsValid());
    list->Add(first);
    // Later rows come from the kept markup: the archive is not read again.
    CPaintManagerUI::SetResourceZip("no_such.zip");
    for (int i = 1; i < 10; ++i) {
        // Create(nullptr, &pm) rebuilds from the kept markup, and each call returns a new tree.
        CControlUI* row = builder.Create(nullptr, &pm);
        ASSERT_NE(nullptr, row);
        EXPECT_NE(first, row);
        CControlUI* label = pm.FindSubControlByName(row, "label_content");
        ASSERT_NE(nullptr, label);
        label->SetText("row " + std::to_string(i));
        row->SetName("row_" + std::to_string(i));
        list->Add(row);
    }
    // Restores the fixture archive for the checks and tests that follow.
    CPaintManagerUI::SetResourceZip("uilib_fixture.zip");
    EXPECT_EQ(10, list->GetCount());

    Find<CTabLayoutUI>(s.w, "pages", "TabLayout")->SelectItem(1);
    RECT rc = UiGetPos(pm, "row_1");
    EXPECT_EQ(24, rc.bottom - rc.top);   // the row's own height wins over itemheight
    // Ten rows of 24 px give 240 px of content; the scroll range is the part that does not fit.
    EXPECT_EQ(140, list->GetScrollRange());
    EXPECT_TRUE(UiClick(pm, "row_2"));
    EXPECT_TRUE(s.HasNote("itemclick:row_2"));

    RECT lr = list->GetPos();
    // One notch down (negative WHEEL_DELTA) over the list scrolls it by 60 px, and every row moves
    // up by the same amount.
    SendMessageA(s.w.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 ScreenPoint(s.w.GetHWND(), lr.left + 10, lr.top + 10));
    EXPECT_EQ(60, list->GetScrollPos());
    EXPECT_EQ(rc.top - 60, UiGetPos(pm, "row_1").top);
    list->SetScrollPos(1000);
    // SetScrollPos clamps to the range: 1000 becomes 140.
    EXPECT_EQ(140, list->GetScrollPos());
    UpdateWindow(s.w.GetHWND());
}

TEST_F(SkinWindow, BadSkinsFailCleanly)
{
    struct { const char* file; const char* zip; } cases[] = {
        {"malformed.xml", "uilib_fixture.zip"},
        {"no_control.xml", "uilib_fixture.zip"},
        {"nothing_here.xml", "uilib_fixture.zip"},
        {"window.xml", "absent.zip"},
        {"window.xml", "corrupt.zip"},
        {"window.xml", "truncated.zip"},
    };
    std::string dir = std::string(UILIB_FIXTURE_DIR) + "/";
    // Writes a 32-byte file that opens like an archive but holds none.
    WriteFileBytes(dir + "corrupt.zip", std::string("PK\x03\x04 this is no archive at all", 32));
    std::string whole = ReadFileBytes(dir + "uilib_fixture.zip");
    // The first half of the real archive, cut off mid-content.
    WriteFileBytes(dir + "truncated.zip", whole.substr(0, whole.size() / 2));
    // For each case, Open must fail and leave no window behind.
    for (const auto& c : cases) {
        ScopedWindow s(c.file);
        s.w.zipName = c.zip;
        EXPECT_FALSE(s.w.Open()) << c.file << " in " << c.zip;
        EXPECT_FALSE(IsWindow(s.w.GetHWND()));
    }

    CDialogBuilder builder;
    CPaintManagerUI pm;
    // A failed build keeps no markup, so the rebuild that follows has nothing to work from and
    // returns null.
    EXPECT_EQ(nullptr, builder.Create("malformed.xml", nullptr, nullptr, &pm));
    EXPECT_FALSE(builder.GetMarkup()->IsValid());
    EXPECT_EQ(nullptr, builder.Create(nullptr, &pm));   // nothing kept to rebuild from
    // Markup given as text builds as a file would.
    CControlUI* root = builder.Create("<Window><VerticalLayout><Bogus/><Label name='a' text='\xE4\xBD\xA0'/>"
                                      "</VerticalLayout></Window>",
                                      nullptr, nullptr, &pm);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("\xE4\xBD\xA0", AnsiToUtf8(pm.FindSubControlByName(root, "a")->GetText()));
}

// The archive read last stays in memory: a new file in its place (a skin
// update, a test's fixture) is read anew, and a removed one is gone.
TEST(SkinArchive, AnArchiveReplacedOnDiskIsReadAnew)
{
    const std::string dir = std::string(UILIB_FIXTURE_DIR) + "/";
    // Files are written through the Unix-style path, while the library is given the Windows path
    // to the same file.
    const std::string zip = FixtureDir() + "replaced.zip";
    std::string text;
    WriteFileBytes(dir + "replaced.zip", ReadFileBytes(dir + "replace_one.zip"));
    ASSERT_TRUE(UiReadZipEntry(zip, "word.txt", text));
    EXPECT_EQ("one", text);
    // Entry names match regardless of case.
    ASSERT_TRUE(UiReadZipEntry(zip, "WORD.TXT", text));
    EXPECT_EQ("one", text);
    // A missing entry fails and leaves the output text empty.
    EXPECT_FALSE(UiReadZipEntry(zip, "other.txt", text));
    EXPECT_EQ("", text);

    // Overwriting the file on disk must make the next read see the new contents.
    WriteFileBytes(dir + "replaced.zip", ReadFileBytes(dir + "replace_two.zip"));
    ASSERT_TRUE(UiReadZipEntry(zip, "word.txt", text));
    EXPECT_EQ("two", text);

    ASSERT_TRUE(DeleteFileA(zip.c_str()));
    // Once the file is deleted, reads fail.
    EXPECT_FALSE(UiReadZipEntry(zip, "word.txt", text));
}

// Regression: a skin of ten thousand nested containers exhausted the stack while building.
TEST(SkinBuilder, DeepNestingStopsAtTheLimit)
{
    // Builds 10000 nested containers named c0, c1 and so on. Those up to c(kUiMaxNesting-1) are
    // built, deeper ones are dropped, and the root is still returned.
    const int levels = 10000;
    std::string markup = "<Window>";
    for (int i = 0; i < levels; ++i) markup += "<Container name='c" + std::to_string(i) + "'>";
    for (int i = 0; i < levels; ++i) markup += "</Container>";
    markup += "</Window>";
    CDialogBuilder builder;
    CPaintManagerUI pm;
    CControlUI* root = builder.Create(markup.c_str(), nullptr, nullptr, &pm);
    ASSERT_NE(nullptr, root);
    std::string deepest = "c" + std::to_string(kUiMaxNesting - 1);
    EXPECT_NE(nullptr, pm.FindSubControlByName(root, deepest.c_str()));
    std::string beyond = "c" + std::to_string(kUiMaxNesting);
    EXPECT_EQ(nullptr, pm.FindSubControlByName(root, beyond.c_str()));
}

namespace {
// A thread timer's callback takes no user data, so the box, its owner and the result are shared
// through these globals.
TestWindow* g_modalBox = nullptr;
HWND g_modalOwner = nullptr;
bool g_ownerWasDisabled = false;
void CALLBACK CloseModalBox(HWND, UINT, UINT_PTR id, DWORD)
{
    // Killing the timer first makes the callback run only once.
    KillTimer(nullptr, id);
    // Records whether the owner was disabled while the modal loop was running.
    g_ownerWasDisabled = !IsWindowEnabled(g_modalOwner);
    g_modalBox->Close(7);
}
}  // namespace

TEST_F(SkinWindow, ModalLoopDisablesTheOwnerAndReturnsTheCloseValue)
{
    ScopedWindow owner("plain.xml");
    ASSERT_TRUE(owner.w.Open());
    ScopedWindow box("plain.xml");
    ASSERT_TRUE(box.w.Open(owner.w.GetHWND()));
    g_modalBox = &box.w;
    g_modalOwner = owner.w.GetHWND();
    // A timer with no window; its callback runs from the messages dispatched inside ShowModal's
    // loop.
    SetTimer(nullptr, 0, 50, CloseModalBox);
    // ShowModal returns the value given to Close.
    EXPECT_EQ(7u, box.w.ShowModal());
    EXPECT_TRUE(g_ownerWasDisabled);
    // The owner is enabled again once the modal loop ends.
    EXPECT_TRUE(IsWindowEnabled(owner.w.GetHWND()));
    EXPECT_FALSE(IsWindow(box.w.GetHWND()));
}

TEST_F(SkinWindow, ProgressClampsAndFillsInProportion)
{
    ScopedWindow s("window.xml");
    ASSERT_TRUE(s.w.Open());
    CProgressUI* progress = Find<CProgressUI>(s.w, "progress", "Progress");
    ASSERT_NE(nullptr, progress);
    EXPECT_EQ(50, progress->GetValue());
    // 50 of a 200 maximum fills a quarter of 400 px, which is 100 px; the maximum shows when 500
    // is clamped to 200.
    EXPECT_EQ(100, progress->FilledWidth(400));
    progress->SetValue(500);
    EXPECT_EQ(200, progress->GetValue());
    EXPECT_EQ(400, progress->FilledWidth(400));
    progress->SetValue(-3);
    // A negative value fills nothing.
    EXPECT_EQ(0, progress->FilledWidth(400));
}

namespace {

// Holds the last WM_COPYDATA payload the reply window received.
std::string g_remoteReply;

LRESULT CALLBACK RemoteReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_COPYDATA) return DefWindowProcA(hwnd, msg, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Copies exactly cbData bytes, since the payload carries no terminator.
    g_remoteReply.assign(static_cast<const char*>(data->lpData), data->cbData);
    return TRUE;
}

// Sends the request as WM_COPYDATA with the reply window in wParam and the tag in dwData. The
// reply is preset to "(none)" so a missing answer can be told apart.
LRESULT SendRemote(HWND target, HWND reply, const std::string& request, ULONG_PTR tag = kUiRemoteTag)
{
    g_remoteReply = "(none)";
    COPYDATASTRUCT data = {tag, static_cast<DWORD>(request.size()), const_cast<char*>(request.data())};
    return SendMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(reply), reinterpret_cast<LPARAM>(&data));
}

}  // namespace

// The remote port answers only in a process started with the variable set.
TEST_F(SkinWindow, RemotePortAnswersOnlyWhenSwitchedOn)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RemoteReplyProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NxRemoteReplyTest";
    RegisterClassA(&wc);
    // A message-only window is enough to receive the port's WM_COPYDATA answers.
    HWND reply = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, reply);

    // With the variable unset, the port stays off.
    SetEnvironmentVariableA(kUiRemoteVariable, nullptr);
    {
        ScopedWindow off("window.xml");
        ASSERT_TRUE(off.w.Open());
        // Returns 0 and does nothing: no click note and no reply.
        EXPECT_EQ(0, SendRemote(off.w.GetHWND(), reply, "click\tbtn_go"));
        EXPECT_FALSE(off.HasNote("click:btn_go"));
        EXPECT_EQ("(none)", g_remoteReply);
    }

    SetEnvironmentVariableA(kUiRemoteVariable, "1");
    ScopedWindow on("window.xml");
    // The variable matters only while the window opens; it is cleared right after, and the port
    // still answers, so later windows stay off.
    const bool opened = on.w.Open(nullptr, true);   // typing needs a shown window
    SetEnvironmentVariableA(kUiRemoteVariable, nullptr);
    ASSERT_TRUE(opened);
    HWND hwnd = on.w.GetHWND();
    // Requests are a verb and a control name, plus an argument for typing, separated by tabs.
    // Success returns 1, and values come back through the reply window.
    EXPECT_EQ(1, SendRemote(hwnd, reply, "click\tbtn_go"));
    EXPECT_TRUE(on.HasNote("click:btn_go"));
    EXPECT_EQ(1, SendRemote(hwnd, reply, "text\tlabel_title"));
    EXPECT_EQ("标题", AnsiToUtf8(g_remoteReply));
    EXPECT_EQ(1, SendRemote(hwnd, reply, "type\tedit_domain\tabc.kvdns.net"));
    EXPECT_EQ(1, SendRemote(hwnd, reply, "text\tedit_domain"));
    EXPECT_EQ("abc.kvdns.net", g_remoteReply);
    EXPECT_EQ(1, SendRemote(hwnd, reply, "cursel\tpages"));
    // Values are answered as decimal text: page index 0, and 0 for the disabled button.
    EXPECT_EQ("0", g_remoteReply);
    EXPECT_EQ(1, SendRemote(hwnd, reply, "enabled\tbtn_off"));
    EXPECT_EQ("0", g_remoteReply);

    // Requests that cannot be done answer 0 and touch nothing.
    const struct {
        const char* request;
        ULONG_PTR tag;
    } refused[] = {
        {"click\tbtn_go", 0x1234},         // another program's WM_COPYDATA
        {"click", kUiRemoteTag},            // no control name
        {"click\tno_such", kUiRemoteTag},
        {"text\tno_such", kUiRemoteTag},
        {"launch\tbtn_go", kUiRemoteTag},   // no such verb
        {"key\t-\t0", kUiRemoteTag},
        {"key\t-\t4096", kUiRemoteTag},
    };
    for (const auto& r : refused) {
        // Notes are cleared before each request, so any notification a refused request caused
        // would show.
        on.w.notes.clear();
        EXPECT_EQ(0, SendRemote(hwnd, reply, r.request, r.tag)) << r.request;
        EXPECT_TRUE(on.w.notes.empty()) << r.request;
    }
    // Destroys the reply window; the test's own windows go with their ScopedWindow.
    DestroyWindow(reply);
}
