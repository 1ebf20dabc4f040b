// The references for the start-up benchmark, measured the same way as Nimbex:
// the smallest Win32 program that opens a window and paints it; (built with
// MIN_WINDOW_TEXT) the same window drawing one line of Chinese text in the
// skin's font, so that the share of the font set-up is seen apart; and (built
// with MIN_WINDOW_TRAY) the same window adding one notification-area icon
// before its first paint, so that the platform's cost of an icon is seen apart.
#include <windows.h>
#ifdef MIN_WINDOW_TRAY
#include <shellapi.h>
#endif

#include "startup_probe.h"

#ifdef MIN_WINDOW_TEXT
// "网络检测正常" in code page 936, as the program shows its texts.
static void PaintChineseLine(HDC dc) {
    static const char kLine[] = "\xCD\xF8\xC2\xE7\xBC\xEC\xB2\xE2\xD5\xFD\xB3\xA3";
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Microsoft YaHei");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 16, 16, kLine, lstrlenA(kLine));
    SelectObject(dc, old);
    DeleteObject(font);
}
#endif

#ifdef MIN_WINDOW_TRAY
constexpr UINT kTrayCallback = WM_APP + 1;

static NOTIFYICONDATAA TrayRecord(HWND hwnd) {
    NOTIFYICONDATAA record = {};
    record.cbSize = sizeof(record);
    record.hWnd = hwnd;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = kTrayCallback;
    record.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    lstrcpynA(record.szTip, "min tray window", sizeof(record.szTip));
    return record;
}
#endif

static LRESULT CALLBACK MinWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, (HBRUSH)(COLOR_WINDOW + 1));
#ifdef MIN_WINDOW_TEXT
        PaintChineseLine(dc);
#endif
        EndPaint(hwnd, &ps);
        NoteWindowPainted(hwnd);
        return 0;
    }
    case WM_STARTUP_PROBE:
        HandleStartupProbeMessage();
        return 0;
    case WM_DESTROY: {
#ifdef MIN_WINDOW_TRAY
        NOTIFYICONDATAA record = TrayRecord(hwnd);
        Shell_NotifyIconA(NIM_DELETE, &record);
#endif
        PostQuitMessage(0);
        return 0;
    }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = MinWindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.lpszClassName = "NimbexMinWindow";
    RegisterClassA(&cls);
    HWND hwnd = CreateWindowA(cls.lpszClassName, "min window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 480, 320, nullptr, nullptr, instance, nullptr);
#ifdef MIN_WINDOW_TRAY
    NOTIFYICONDATAA record = TrayRecord(hwnd);
    Shell_NotifyIconA(NIM_ADD, &record);
#endif
    ShowWindow(hwnd, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
#ifdef MIN_WINDOW_TRAY
    // The probe's quit leaves the window in place: the icon goes here.
    if (IsWindow(hwnd)) Shell_NotifyIconA(NIM_DELETE, &record);
#endif
    return 0;
}
