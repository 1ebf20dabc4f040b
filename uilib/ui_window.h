#pragma once
// CWindowWnd: a window object bound to its HWND. Messages reach the virtual
// HandleMessage; the object learns of the window's end in OnFinalMessage (after
// WM_NCDESTROY), where its owner may delete it.
#include <windows.h>

class CWindowWnd {
public:
    CWindowWnd();

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    HWND Create(HWND hwndParent, LPCSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window and runs a message loop (the owner disabled) until it is
    // destroyed; returns the value given to Close. A quit message ends the loop
    // too: the window is then destroyed and the quit message posted again.
    UINT ShowModal();
    // Asks the window to close (WM_CLOSE, posted); nRet becomes ShowModal's result.
    void Close(UINT nRet = IDOK);
    // Centres on the owner window, or on the work area of the window's monitor.
    void CenterWindow();
    // Resizes so that the client area is cx by cy.
    void ResizeClient(int cx = -1, int cy = -1);
    void SetIcon(HICON hIcon);
    void SetIconResource(UINT nRes);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Virtual operations in this order; window classes built on this one rely on it.
    virtual LPCSTR GetWindowClassName() const = 0;
    virtual LPCSTR GetSuperClassName() const;
    virtual UINT GetClassStyle() const;
    // Default processing: the window procedure of the class (DefWindowProc).
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);
    virtual ~CWindowWnd();

protected:
    bool RegisterWindowClass();
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_OldWndProc;
    UINT m_nModalResult = 0;
};
