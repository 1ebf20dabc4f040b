/*
 * Binds a C++ object to a Win32 window. Create registers the class when needed and passes this
 * object as the creation parameter. At WM_NCCREATE, WindowProc stores it in GWLP_USERDATA and then
 * routes every message to HandleMessage. At WM_NCDESTROY it unbinds the object before calling
 * OnFinalMessage. When a superclass is named, the system class's procedure becomes the default
 * processing in m_OldWndProc. The rest are helpers on m_hWnd: a modal loop, centring, client
 * sizing and icons.
 */
#include "ui_window.h"
#include "ui_defs.h"
#include "ui_paint_manager.h"
#include "ui_resources.h"

CWindowWnd::CWindowWnd() : m_OldWndProc(::DefWindowProcA) {}

CWindowWnd::~CWindowWnd() {}

LPCSTR CWindowWnd::GetSuperClassName() const { return nullptr; }

UINT CWindowWnd::GetClassStyle() const { return 0; }

bool CWindowWnd::RegisterWindowClass()
{
    HINSTANCE instance = UiGetInstance();
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof(existing);
    // A class already registered under this name for the instance is reused as it is.
    if (GetClassInfoExA(instance, GetWindowClassName(), &existing)) return true;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = GetClassStyle();
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    LPCSTR super = GetSuperClassName();
    if (super) {
        // A superclass keeps the system class's procedure as default processing.
        WNDCLASSEXA base = {};
        base.cbSize = sizeof(base);
        // System classes are looked up first (null instance), then classes of this module.
        if (!GetClassInfoExA(nullptr, super, &base) && !GetClassInfoExA(instance, super, &base)) return false;
        m_OldWndProc = base.lpfnWndProc;
        wc.style = base.style | GetClassStyle();
        wc.cbClsExtra = base.cbClsExtra;
        wc.cbWndExtra = base.cbWndExtra;
        wc.hCursor = base.hCursor;
        wc.hbrBackground = base.hbrBackground;
    }
    // Finding the name already taken at this point still counts as success.
    if (RegisterClassExA(&wc)) return true;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu)
{
    // Converts edges to size: {10,20,110,70} becomes x 10, y 20, width 100, height 50.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu)
{
    if (!RegisterWindowClass()) {
        UiTrace("uilib: cannot register window class %s\n", GetWindowClassName());
        return nullptr;
    }
    // WindowProc has already set m_hWnd during WM_NCCREATE. This assignment keeps it, or sets null
    // when creation failed.
    m_hWnd = CreateWindowExA(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                             UiGetInstance(), this);
    return m_hWnd;
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* self = nullptr;
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object in
    // GWLP_USERDATA and go to DefWindowProcA.
    if (uMsg == WM_NCCREATE) {
        CREATESTRUCTA* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        self = static_cast<CWindowWnd*>(cs->lpCreateParams);
        self->m_hWnd = hWnd;
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
        if (uMsg == WM_NCDESTROY && self) {
            // Default processing runs first. The binding is then cleared so that late messages
            // find no object, and OnFinalMessage comes last because it may delete the object.
            LRESULT result = CallWindowProcA(self->m_OldWndProc, hWnd, uMsg, wParam, lParam);
            SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);
            return result;
        }
    }
    if (self) return self->HandleMessage(uMsg, wParam, lParam);
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    if (!IsWindow(m_hWnd)) return 0;
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // A window destroyed without Close leaves the result at 0.
    m_nModalResult = 0;
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    if (owner) EnableWindow(owner, FALSE);
    MSG msg = {};
    bool quit = false;
    while (IsWindow(m_hWnd)) {
        // A GetMessageA result of 0 (quit) or -1 (error) ends the loop as a quit. Otherwise the
        // loop serves every window of the thread until this one is gone.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        // Give the owner back its input before this window goes, so activation returns to it.
        if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd && owner) {
            EnableWindow(owner, TRUE);
            SetFocus(owner);
        }
        // The paint manager gets the first chance at each message. Only messages it does not take
        // are translated and dispatched.
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Result and handle are copied before anything can destroy, and so delete, the object.
    UINT result = m_nModalResult;
    HWND hwnd = m_hWnd;
    if (owner) EnableWindow(owner, TRUE);
    // Ended by the quit message: the window goes now, while its object (often on
    // the caller's stack) still exists; left alive, it would reach a dead object
    // later. The object may delete itself here, so no member is used after this.
    if (quit && IsWindow(hwnd)) DestroyWindow(hwnd);
    // Focus returns to the owner when no window is in the foreground or this window is gone.
    if (owner && (GetForegroundWindow() == nullptr || !IsWindow(hwnd))) SetFocus(owner);
    // The quit message belongs to the outer loop.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

void CWindowWnd::Close(UINT nRet)
{
    if (!IsWindow(m_hWnd)) return;
    // Stored first, because ShowModal reads m_nModalResult after the window has been destroyed.
    // Posting means this returns before the window closes.
    m_nModalResult = nRet;
    ::PostMessageA(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow()
{
    if (!IsWindow(m_hWnd)) return;
    RECT rcWindow;
    GetWindowRect(m_hWnd, &rcWindow);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoA(MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    RECT rcArea = mi.rcWork;
    RECT rcCenter = rcArea;
    // Centres on the owner only when it is visible and not minimised; otherwise on the work area.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &rcCenter);
    int w = rcWindow.right - rcWindow.left, h = rcWindow.bottom - rcWindow.top;
    // Example: owner spanning x 100 to 900 and a 400-wide window gives x = 500 - 200 = 300.
    int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
    // Keep the window on the work area.
    if (x + w > rcArea.right) x = rcArea.right - w;
    if (y + h > rcArea.bottom) y = rcArea.bottom - h;
    if (x < rcArea.left) x = rcArea.left;
    if (y < rcArea.top) y = rcArea.top;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ResizeClient(int cx, int cy)
{
    if (!IsWindow(m_hWnd)) return;
    RECT rcWindow, rcClient;
    GetWindowRect(m_hWnd, &rcWindow);
    GetClientRect(m_hWnd, &rcClient);
    // A negative size keeps the current client width or height. GetClientRect puts the origin at
    // 0, so right and bottom are the size.
    if (cx < 0) cx = rcClient.right;
    if (cy < 0) cy = rcClient.bottom;
    // Whatever frame the window has (none for skinned windows) is kept around the client area.
    int frameW = (rcWindow.right - rcWindow.left) - rcClient.right;
    int frameH = (rcWindow.bottom - rcWindow.top) - rcClient.bottom;
    SetWindowPos(m_hWnd, nullptr, 0, 0, cx + frameW, cy + frameH, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(HICON hIcon)
{
    // The same icon serves both sizes; a null icon changes nothing.
    if (!IsWindow(m_hWnd) || !hIcon) return;
    ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
}

void CWindowWnd::SetIconResource(UINT nRes)
{
    HINSTANCE instance = UiGetInstance();
    // Both sizes are loaded to the system metrics from this instance's resources. A size that
    // fails to load is not set.
    HICON big = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(nRes), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    HICON small = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(nRes), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (big) ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, uMsg, wParam, lParam);
}
