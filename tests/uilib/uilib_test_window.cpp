/*
 * Supports the skinned window tests by pointing the library at the fixture archive, recording what
 * reaches a TestWindow, and reading back painted pixels. UseFixtureSkin must run before a
 * TestWindow opens so its skin resolves in the fixture directory. PaintedPixel paints the control
 * tree off screen, so it works on hidden windows too.
 */
#include "uilib_test_window.h"
#include "test_support.h"
#include "ui_focus.h"

std::string FixtureDir() { return WinPathFromUnix(UILIB_FIXTURE_DIR) + "\\"; }

void UseFixtureSkin()
{
    CPaintManagerUI::SetInstance(GetModuleHandleA(nullptr));
    CPaintManagerUI::SetResourcePath(FixtureDir().c_str());
    CPaintManagerUI::SetResourceZip("uilib_fixture.zip");
}

void TestWindow::Notify(TNotifyUI& msg)
{
    // A notification without a sender is recorded with an empty name, ending in a bare colon.
    notes.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : std::string()));
    WindowImplBase::Notify(msg);
}

LRESULT TestWindow::OnDefaultKey(WPARAM key)
{
    defaultKeys.push_back(key);
    return keepDefaultKeys ? WindowImplBase::OnDefaultKey(key) : 0;
}

void TestWindow::OnFinalMessage(HWND hWnd)
{
    ++finalMessages;
    WindowImplBase::OnFinalMessage(hWnd);
}

bool TestWindow::Open(HWND owner, bool visible)
{
    DWORD style = WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0);
    return Create(owner, "uilib test", style, 0, 100, 100, 0, 0) != nullptr;
}

DWORD PaintedPixel(CPaintManagerUI& pm, int x, int y)
{
    pm.UpdateLayout();
    RECT client;
    GetClientRect(pm.GetPaintWindow(), &client);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    FillRect(mem, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    pm.GetRoot()->DoPaint(mem, client);
    UiPaintFocusRing(mem, pm);
    COLORREF c = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    // GetPixel gives a COLORREF laid out as 0x00BBGGRR, so the channels are rebuilt as 0xRRGGBB;
    // pure red reads 0xFF0000, as the sprite checks expect.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

bool ScopedWindow::HasNote(const std::string& note) const
{
    for (const std::string& n : w.notes)
        if (n == note) return true;
    return false;
}
