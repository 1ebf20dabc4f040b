/*
 * Creates windows of one shared class whose procedure is DefWindowProcA, then subclasses each
 * window to StaticProc. StaticProc finds the owning object through a window property and calls its
 * virtual WindowProc. Messages sent during creation therefore get default handling only.
 * DestroyWindow removes the property and restores the default procedure before destroying, so no
 * later message reaches the object, even from the destructor.
 */
#include "plain_wnd.h"

namespace {

constexpr const char* kPlainClass = "NimbexPlainWnd";
constexpr const char* kSelfProp = "NimbexPlainWndSelf";

bool RegisterPlainClass(HINSTANCE instance) {
    WNDCLASSA cls = {};
    // Registration happens once per module; later calls find the class and succeed.
    if (GetClassInfoA(instance, kPlainClass, &cls)) return true;
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = instance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.lpszClassName = kPlainClass;
    return RegisterClassA(&cls) != 0;
}

}  // namespace

CPlainWnd::~CPlainWnd() {
    DestroyWindow();
}

BOOL CPlainWnd::CreateEx(DWORD exStyle, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                         HWND parent) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // A second CreateEx on an object that already has a window fails.
    if (m_hWnd || !RegisterPlainClass(instance)) return FALSE;
    m_hWnd = CreateWindowExA(exStyle, kPlainClass, title, style, x, y, cx, cy, parent, nullptr,
                             instance, nullptr);
    if (!m_hWnd) return FALSE;
    // The property is set before the procedure is swapped, so StaticProc finds the object from the
    // first message it receives.
    SetPropA(m_hWnd, kSelfProp, this);
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)&StaticProc);
    return TRUE;
}

BOOL CPlainWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND hwnd = m_hWnd;
    RemovePropA(hwnd, kSelfProp);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&DefWindowProcA);
    m_hWnd = nullptr;
    return ::DestroyWindow(hwnd);
}

LRESULT CPlainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CPlainWnd::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CPlainWnd*>(GetPropA(hwnd, kSelfProp));
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    return self->WindowProc(message, wParam, lParam);
}
