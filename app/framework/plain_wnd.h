#pragma once
// A generic window of the default window class, with a virtual procedure.
#include <windows.h>

class CPlainWnd {
public:
    virtual ~CPlainWnd();

    BOOL CreateEx(DWORD exStyle, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent);
    BOOL DestroyWindow();
    HWND GetSafeHwnd() const { return m_hWnd; }

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
