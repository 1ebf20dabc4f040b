#pragma once
// A skinned test window on the fixture skins, recording what reaches it.
#include <string>
#include <vector>
#include "window_base.h"

// Points the library at the fixture archive (built next to the test).
void UseFixtureSkin();
std::string FixtureDir();   // Windows path, ending in a backslash

class TestWindow : public WindowImplBase {
public:
    explicit TestWindow(const std::string& skinFile) : m_skin(skinFile) {}
    LPCSTR GetWindowClassName() const override { return "NxUiTestWindow"; }
    std::string GetSkinZipName() override { return zipName; }
    std::string GetSkinFileName() override { return m_skin; }
    void Notify(TNotifyUI& msg) override;
    LRESULT OnDefaultKey(WPARAM key) override;
    void OnFinalMessage(HWND hWnd) override;

    // Creates the window with the caption the base strips. Showing it costs
    // Wine a round trip to the X server, so only tests that need focus or
    // maximising ask for it.
    bool Open(HWND owner = nullptr, bool visible = false);
    CPaintManagerUI& Pm() { return m_PaintManager; }

    std::string zipName = "uilib_fixture.zip";
    std::vector<std::string> notes;   // "type:sender"
    std::vector<WPARAM> defaultKeys;
    bool keepDefaultKeys = true;      // false: OnDefaultKey handles nothing
    int finalMessages = 0;

private:
    std::string m_skin;
};

// Opens a test window and destroys it at the end of the scope.
struct ScopedWindow {
    TestWindow w;
    explicit ScopedWindow(const std::string& skin) : w(skin) {}
    ~ScopedWindow()
    {
        if (IsWindow(w.GetHWND())) DestroyWindow(w.GetHWND());
    }
    bool HasNote(const std::string& note) const;
};

// Paints the window's tree into a memory bitmap and returns the colour of one
// client pixel as 0xRRGGBB.
DWORD PaintedPixel(CPaintManagerUI& pm, int x, int y);
