/*
 * Builds a hidden copy of the install main window with the shipped skin to learn where a named
 * control sits on a page, then finds the real uninstall window by class and title and posts mouse
 * clicks or Alt+F4 to it.
 */
#include "uninstall_driver.h"

#include "install_main_wnd.h"
#include "test_support.h"
#include "ui_automation.h"
#include "uilib.h"

namespace {

// The same class as the real window, so its class name is the real one too;
// the real window is told apart by its title.
constexpr const char* kShadowTitle = "uninstall layout";
constexpr const char* kRealTitle = "KRInstallMainWindow";

}  // namespace

void UseShippedSkin() {
    CPaintManagerUI::SetInstance(GetModuleHandleA(nullptr));
    CPaintManagerUI::SetResourcePath((DistFile("skin") + "\\").c_str());
    CPaintManagerUI::SetResourceZip("skin.zip");
}

// Gives {-1, -1} when the copy cannot be created or the page or control is missing; otherwise the
// control's centre in the copy's client coordinates, e.g. rect 100,200,180,230 gives 140,215.
POINT UninstallControlCentre(int page, const char* name) {
    UseShippedSkin();
    CInstallMainWnd shadow;
    POINT centre = {-1, -1};
    if (!shadow.Create(nullptr, kShadowTitle, WS_POPUP, 0)) return centre;
    if (shadow.m_pSwitch && shadow.m_pSwitch->SelectItem(page) && UiFind(shadow.PaintManager(), name)) {
        RECT rc = UiGetPos(shadow.PaintManager(), name);
        centre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    DestroyWindow(shadow.GetHWND());
    return centre;
}

HWND FindUninstallWindow(DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindWindowA("UninstallMainWnd", kRealTitle);
        if (window && IsWindowVisible(window)) return window;
        // Unsigned subtraction survives the tick count wrapping; a timeout of 0 looks once.
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(20);
    }
}

void PostClick(HWND window, POINT at) {
    LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageA(window, WM_MOUSEMOVE, 0, where);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
}

void PostAltF4(HWND window) {
    UINT scan = MapVirtualKeyA(VK_F4, MAPVK_VK_TO_VSC);
    // The lParam holds a repeat count of 1, the scan code in bits 16-23 and bit 29 for Alt held;
    // key-up adds bits 30 and 31.
    PostMessageA(window, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1 | (scan << 16) | (1u << 29)));
    PostMessageA(window, WM_SYSKEYUP, VK_F4, static_cast<LPARAM>(1 | (scan << 16) | (1u << 29) | (3u << 30)));
}
