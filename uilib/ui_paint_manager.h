#pragma once
// CPaintManagerUI: one per window. It owns the window's control tree, lays it out,
// paints it without flicker into a memory bitmap, turns mouse, focus and timer
// messages into control events and control events into notifications.
#include <windows.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "ui_defs.h"
#include "ui_render.h"

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // Process-wide set-up (see ui_resources.h).
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    static void SetResourcePath(LPCSTR pStrPath);
    static std::string GetResourcePath();
    static void SetResourceZip(LPCSTR pStrZip, bool bCachedResourceZip = false);
    static std::string GetResourceZip();
    // Runs the thread's messages through the pre-message filters until WM_QUIT.
    static void MessageLoop();
    // The library's part of a message loop: true when a pre-message filter
    // handled the message, which must then not be dispatched.
    static bool TranslateMessage(const LPMSG pMsg);
    // The paint manager of a window or of the window a child window belongs to.
    static CPaintManagerUI* FromWindow(HWND hWnd);

    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWndPaint; }
    // Makes root the window's tree (the previous one is deleted) and initialises it.
    bool AttachDialog(CControlUI* pControl);
    CControlUI* GetRoot() const { return m_pRoot; }
    // Forgets every reference to a subtree (timers, focus, hover); the root itself is deleted.
    void ReapObjects(CControlUI* pControl);

    void AddNotifier(INotifyUI* pControl);
    void RemoveNotifier(INotifyUI* pControl);
    void AddPreMessageFilter(IMessageFilterUI* pFilter);
    void RemovePreMessageFilter(IMessageFilterUI* pFilter);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // The library's own handling of a window message; false when it did not handle it.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    void SendNotify(CControlUI* pControl, LPCSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0);

    CControlUI* FindControl(LPCSTR pstrName) const;
    CControlUI* FindControl(POINT pt);
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCSTR pstrName) const;

    // Window description from the skin's <Window> element.
    const RECT& GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
    const RECT& GetSizeBox() const { return m_rcSizeBox; }
    void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy) { m_szRoundCorner = {cx, cy}; }
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy);   // also resizes the window when it exists
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy) { m_szMinWindow = {cx, cy}; }

    // Fonts by index, as the skin's <Font> elements define them.
    void AddFont(int id, const std::string& face, int size, bool bold, bool underline, bool italic);
    HFONT GetFont(int index);
    // The face actually used for a requested one (CJK fallback when it is missing).
    std::string ResolveFontFace(const std::string& face);

    // Images by reference name, loaded once per window; nullptr when missing.
    Gdiplus::Bitmap* GetImage(const std::string& file);
    // Animated GIFs by file name, decoded once per window (decoding takes tens
    // of ms); nullptr when missing or undecodable (also remembered).
    std::shared_ptr<const UiGifFrames> GetGif(const std::string& file);

    // Control timers: each tick reaches the control as UIEVENT_TIMER with its id.
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    void KillTimers(CControlUI* pControl);
    bool HasTimer(CControlUI* pControl, UINT nTimerID) const;

    CControlUI* GetFocus() const { return m_pFocus; }
    // Moves the keyboard focus; screen readers hear of it (EVENT_OBJECT_FOCUS).
    void SetFocus(CControlUI* pControl);
    // The ring shows unless the focus came with a mouse click.
    bool ShowsFocusRing() const { return m_pFocus && !m_bFocusByMouse; }
    // The skin's accent colour (ARGB): the focus ring.
    DWORD GetAccentColor() const { return m_dwAccent; }
    // A new number for a control that screen readers are told about.
    int NextAccId() { return ++m_nLastAccId; }
    void SetAccentColor(DWORD argb) { m_dwAccent = argb; Invalidate(); }

    // Layout happens lazily before painting and before hit tests.
    void NeedUpdate();
    // The layout is stale but no pixel changed (a control off screen changed):
    // the next paint lays out again.
    void NeedLayout();
    void Invalidate();
    void Invalidate(const RECT& rc);   // only rc (client coordinates) is painted again
    void UpdateLayout();

    // Trees built for this window that are not (yet) inside it: deleted with the manager.
    void AddOrphan(CControlUI* pControl);
    // A control being destroyed tells its manager, which drops every reference to it.
    void ForgetControl(CControlUI* pControl);

private:
    struct FontInfo {
        int id;
        std::string face;
        int size;
        bool bold, underline, italic;
        HFONT handle;
    };
    struct TimerInfo {
        CControlUI* control;
        UINT id;
        UINT_PTR nativeId;
    };

    void OnPaint();
    void OnMouseMove(POINT pt);
    void OnMouseLeave();
    void OnButtonDown(POINT pt);
    void OnButtonUp(POINT pt);
    void OnWheel(WPARAM wParam, LPARAM lParam);
    bool OnTimer(UINT_PTR nativeId);
    bool OnChildCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorEdit(HDC hdc, HWND hwndEdit);
    void SetHover(CControlUI* pControl, POINT pt);
    static bool InSubtree(CControlUI* pControl, CControlUI* pRoot);

    void OnWindowFocus(HWND from);
    void OnShown();
    void Refocus();
    bool FocusWaitsForFirstPaint();
    void PostRefocus();

    HWND m_hWndPaint = nullptr;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pLastFocus = nullptr;       // restored when the window gets the focus back
    CControlUI* m_pRefocusWithin = nullptr;   // where a focus that went hidden was
    bool m_bFocusByMouse = false;
    bool m_bRefocusPosted = false;
    bool m_bFirstPaintDone = false;
    bool m_bFocusAfterFirstPaint = false;   // the window got the focus before its first frame
    DWORD m_dwAccent = 0xFF2D7FF9;
    int m_nLastAccId = 0;
    CControlUI* m_pHover = nullptr;
    CControlUI* m_pPushed = nullptr;
    bool m_bUpdateNeeded = false;
    bool m_bMouseTracking = false;
    bool m_bShuttingDown = false;
    std::vector<INotifyUI*> m_aNotifiers;
    std::vector<IMessageFilterUI*> m_aPreMessageFilters;
    std::vector<CControlUI*> m_aOrphans;
    RECT m_rcCaption = {0, 0, 0, 0};
    RECT m_rcSizeBox = {0, 0, 0, 0};
    SIZE m_szRoundCorner = {0, 0};
    SIZE m_szInitWindowSize = {0, 0};
    SIZE m_szMinWindow = {0, 0};
    std::vector<FontInfo> m_aFonts;
    HFONT m_hDefaultFont = nullptr;
    std::map<std::string, std::unique_ptr<Gdiplus::Bitmap>> m_mImages;
    std::map<std::string, std::shared_ptr<const UiGifFrames>> m_mGifs;
    std::vector<TimerInfo> m_aTimers;
    UINT_PTR m_nextTimerId = 0x00F00000;
};

// Every control setter ends here: a control may change only on its window's
// thread. Debug builds assert; every build counts the offences (tests read it).
void UiCheckOwnerThread(HWND window);
long UiWrongThreadCalls();
