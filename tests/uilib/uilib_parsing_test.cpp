// Skin attribute parsing, layout arithmetic, hit-test zones and the viewer's
// command line: plain data, no window.
#include <gtest/gtest.h>
#include "skinview_args.h"
#include "uilib.h"
#include "window_base.h"

TEST(SkinAttributes, RectsSizesColoursAndBools)
{
    // rc starts at 9 in every field, which shows the fields the parse overwrote; a space after a
    // comma and a negative value are both accepted.
    RECT rc = {9, 9, 9, 9};
    EXPECT_TRUE(ParseUiRect("1, -2,3,40", rc));
    EXPECT_EQ(1, rc.left);
    EXPECT_EQ(-2, rc.top);
    EXPECT_EQ(40, rc.bottom);
    // Each bad input must fail and leave the rect untouched: too few or too many numbers,
    // non-numbers and a trailing comma.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "1,2,3,"}) {
        RECT keep = {7, 7, 7, 7};
        EXPECT_FALSE(ParseUiRect(bad, keep)) << bad;
        EXPECT_EQ(7, keep.left) << bad;
    }
    SIZE sz;
    EXPECT_TRUE(ParseUiSize("860,53", sz));
    EXPECT_EQ(860, sz.cx);
    EXPECT_FALSE(ParseUiSize("860", sz));

    // Accepted forms are #AARRGGBB, #RRGGBB with an opaque alpha added, and 0x with eight digits;
    // three-digit, named and non-hex colours are refused.
    struct { const char* text; bool ok; DWORD argb; } colours[] = {
        {"#FF50D137", true, 0xFF50D137}, {"#50D137", true, 0xFF50D137}, {"0x00FF4200", true, 0x00FF4200},
        {"#FFF", false, 0}, {"red", false, 0}, {"#GG000000", false, 0},
    };
    for (const auto& c : colours) {
        DWORD got = 0;
        EXPECT_EQ(c.ok, ParseUiColor(c.text, got)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.argb, got) << c.text;
        }
    }
    EXPECT_TRUE(ParseUiBool("TRUE"));
    EXPECT_FALSE(ParseUiBool("yes"));
}

TEST(SkinAttributes, ImageReferencesAndSprites)
{
    UiImageSpec spec;
    // A bare file name is a whole-image reference with no source rectangle.
    ASSERT_TRUE(ParseUiImageSpec("logo.png", spec));
    EXPECT_EQ("logo.png", spec.file);
    EXPECT_FALSE(spec.hasSource);

    ASSERT_TRUE(ParseUiImageSpec("file='btn_commondns.png' source='215,0,430,53' corner='2,2,2,2' fade='200'", spec));
    EXPECT_EQ("btn_commondns.png", spec.file);
    ASSERT_TRUE(spec.hasSource);
    EXPECT_EQ(215, spec.source.left);
    EXPECT_EQ(430, spec.source.right);
    EXPECT_EQ(2, spec.corner.bottom);

    // Refused inputs: empty text, a two-number source, an unclosed quote and a spec with no file.
    for (const char* bad : {"", "file='x.png' source='1,2'", "file='x.png", "source='0,0,1,1'"})
        EXPECT_FALSE(ParseUiImageSpec(bad, spec)) << bad;

    // The sprite's four states of an 860x53 picture; an open right edge means "to the end".
    ParseUiImageSpec("file='b.png' source='645,0,860,53'", spec);
    RECT src = UiSourceRect(spec, 860, 53);
    EXPECT_EQ(645, src.left);
    EXPECT_EQ(860, src.right);
    // A right and bottom of 0 are open, so they reach the picture's 860 and 53.
    ParseUiImageSpec("file='b.png' source='700,0,0,0'", spec);
    src = UiSourceRect(spec, 860, 53);
    EXPECT_EQ(860, src.right);
    EXPECT_EQ(53, src.bottom);
    // A source that lies wholly outside the 860-wide picture clips to an empty rectangle.
    ParseUiImageSpec("file='b.png' source='900,0,1000,53'", spec);
    src = UiSourceRect(spec, 860, 53);
    EXPECT_TRUE(IsRectEmpty(&src));
}

TEST(Layout, FixedItemsKeepTheirLengthOthersShare)
{
    // Fixed lengths are kept and the rest is split among the zero entries. In the first case 380 -
    // 100 = 280 gives 140 each. In the second, 101 splits as 51 and 50, with the first sharer
    // taking the odd pixel.
    struct { int available; std::vector<int> fixed; std::vector<int> expected; } cases[] = {
        {380, {100, 0, 0}, {100, 140, 140}},
        {101, {0, 0}, {51, 50}},
        {50, {100, 0}, {100, 0}},   // shortage: fixed keeps, sharing gets nothing
        {90, {30, 60}, {30, 60}},
        {0, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, UiDistributeLengths(c.available, c.fixed));
}

TEST(WindowBase, HitTestZones)
{
    // box is a 5-pixel resize border on each side; the caption is used as insets, starting 20 in
    // from the left and ending before y 30.
    const RECT client = {0, 0, 300, 200};
    const RECT box = {5, 5, 5, 5};
    const RECT caption = {20, 0, 20, 30};
    // cls is the class of the control under the point: buttons and options stay clickable inside
    // the caption even when given in lower case, and an empty class means no control.
    struct { int x, y; bool maximised; const char* cls; LRESULT expected; } cases[] = {
        {2, 2, false, "LabelUI", HTTOPLEFT},
        {298, 2, false, "LabelUI", HTTOPRIGHT},
        {150, 2, false, "LabelUI", HTTOP},
        {2, 198, false, "LabelUI", HTBOTTOMLEFT},
        {298, 198, false, "LabelUI", HTBOTTOMRIGHT},
        {150, 198, false, "LabelUI", HTBOTTOM},
        {2, 100, false, "LabelUI", HTLEFT},
        {298, 100, false, "LabelUI", HTRIGHT},
        {150, 15, false, "LabelUI", HTCAPTION},
        {150, 15, false, "ButtonUI", HTCLIENT},    // a button in the caption clicks
        {150, 15, false, "optionui", HTCLIENT},
        {10, 15, false, "LabelUI", HTCLIENT},      // left of the caption's inset
        {150, 30, false, "LabelUI", HTCLIENT},     // caption bottom is exclusive
        {150, 100, false, "LabelUI", HTCLIENT},
        {150, 2, true, "LabelUI", HTCAPTION},      // maximised: no borders, the caption still drags
        {2, 100, true, "LabelUI", HTCLIENT},
        {150, 15, false, "", HTCLIENT},            // no control there
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WindowHitTest(client, {c.x, c.y}, box, caption, c.maximised, c.cls))
            << c.x << "," << c.y << " " << c.cls;
}

// Slot positions of the window base's virtual operations, read from member
// pointers (the Itanium ABI stores 1 + the byte offset in the vtable).
template <class F>
long SlotOf(F f)
{
    long raw;
    memcpy(&raw, &f, sizeof(raw));
    // For example, with 8-byte pointers slot 3 is stored as 25, and (25 - 1) / 8 = 3.
    return (raw - 1) / static_cast<long>(sizeof(void*));
}

TEST(WindowBase, VirtualOperationsKeepTheirOrder)
{
    // Slots 0-4 come from CWindowWnd; the destructor takes two entries in this ABI.
    EXPECT_EQ(0, SlotOf(&CWindowWnd::GetWindowClassName));
    EXPECT_EQ(3, SlotOf(&WindowImplBase::HandleMessage));
    EXPECT_EQ(4, SlotOf(&WindowImplBase::OnFinalMessage));
    // The first virtual declared by the window base is expected in slot 7.
    const long first = SlotOf(&WindowImplBase::GetSkinZipName);
    EXPECT_EQ(7, first);
    long slots[] = {
        SlotOf(&WindowImplBase::GetSkinZipName), SlotOf(&WindowImplBase::GetSkinFileName),
        SlotOf(&WindowImplBase::FindControl), SlotOf(&WindowImplBase::OnClose), SlotOf(&WindowImplBase::OnDestroy),
        SlotOf(&WindowImplBase::OnNcActivate), SlotOf(&WindowImplBase::OnNcCalcSize),
        SlotOf(&WindowImplBase::OnNcPaint), SlotOf(&WindowImplBase::OnNcHitTest),
        SlotOf(&WindowImplBase::OnGetMinMaxInfo), SlotOf(&WindowImplBase::OnMouseWheel),
        SlotOf(&WindowImplBase::OnSize), SlotOf(&WindowImplBase::OnSysCommand),
        SlotOf(&WindowImplBase::OnInitWindow), SlotOf(&WindowImplBase::OnCreate),
        SlotOf(&WindowImplBase::OnKeyDown), SlotOf(&WindowImplBase::OnKillFocus),
        SlotOf(&WindowImplBase::OnSetFocus), SlotOf(&WindowImplBase::OnLButtonDown),
        SlotOf(&WindowImplBase::OnLButtonUp), SlotOf(&WindowImplBase::OnMouseMove),
        SlotOf(&WindowImplBase::OnMouseHover), SlotOf(&WindowImplBase::HandleCustomMessage),
        SlotOf(&WindowImplBase::OnDefaultKey), SlotOf(&WindowImplBase::OnCloseClick),
        SlotOf(&WindowImplBase::OnTimerNotify),
    };
    // Each later virtual must sit in the next slot, so inserting, removing or reordering one fails
    // at the printed index.
    for (size_t i = 0; i < sizeof(slots) / sizeof(slots[0]); ++i) EXPECT_EQ(first + static_cast<long>(i), slots[i]) << i;
}

TEST(SkinView, CommandLine)
{
    SkinViewArgs args;
    std::string error;
    // Changes keep their command-line order; --text splits at the first '=', so "domain=a=b" gets
    // the value "a=b".
    ASSERT_TRUE(ParseSkinViewArgs({"--zip", "C:\\s\\skin.zip", "--file", "main.xml", "--select", "switch1=3",
                                   "--hide", "btn_mini", "--text", "domain=a=b", "--size", "314,520"},
                                  args, error));
    EXPECT_EQ("C:\\s\\skin.zip", args.zipPath);
    // Six options give four changes: select, hide, text and size; --zip and --file add none.
    ASSERT_EQ(4u, args.changes.size());
    EXPECT_EQ(SkinViewChange::Select, args.changes[0].kind);
    EXPECT_EQ("3", args.changes[0].value);
    EXPECT_EQ("btn_mini", args.changes[1].name);
    EXPECT_EQ("a=b", args.changes[2].value);
    EXPECT_EQ(SkinViewChange::Size, args.changes[3].kind);

    const std::vector<std::vector<std::string>> bad = {
        {"--zip", "x.zip"},                                      // no --file
        {"--zip", "x.zip", "--file", "m.xml", "--select", "3"},  // no NAME=
        {"--zip", "x.zip", "--file", "m.xml", "--hide"},         // no value
        {"--zip", "x.zip", "--file", "m.xml", "--what", "x"},
    };
    // args and error are reused across calls, and only the false result is checked.
    for (const auto& b : bad) EXPECT_FALSE(ParseSkinViewArgs(b, args, error));
}
