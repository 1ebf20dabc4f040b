/*
 * Builds a borderless, skinned window on CWindowWnd. HandleMessage sends the messages listed in
 * kMessageRoutes to their slots. Whatever a slot leaves unhandled passes in turn to the remote
 * answer for WM_COPYDATA, HandleCustomMessage, the paint manager and finally the class's default
 * processing. OnCreate strips the caption, builds the control tree from the skin file, and
 * registers the window as pre-message filter and notifier. OnFinalMessage undoes those
 * registrations and frees the tree. WindowHitTest turns client points into size, caption and
 * client hit codes, so that the missing frame still moves and resizes.
 */
#include "window_base.h"
#include "ui_remote.h"

namespace {

// A slot receives the message and a handled flag that starts true; clearing it lets the message go
// on.
typedef LRESULT (WindowImplBase::*MessageSlot)(UINT, WPARAM, LPARAM, bool&);

struct MessageRoute {
    UINT message;
    MessageSlot slot;
};

// One window message, one operation; everything else goes on unrouted.
const MessageRoute kMessageRoutes[] = {
    {WM_CREATE, &WindowImplBase::OnCreate},
    {WM_DESTROY, &WindowImplBase::OnDestroy},
    {WM_SIZE, &WindowImplBase::OnSize},
    {WM_SETFOCUS, &WindowImplBase::OnSetFocus},
    {WM_KILLFOCUS, &WindowImplBase::OnKillFocus},
    {WM_CLOSE, &WindowImplBase::OnClose},
    {WM_GETMINMAXINFO, &WindowImplBase::OnGetMinMaxInfo},
    {WM_NCCALCSIZE, &WindowImplBase::OnNcCalcSize},
    {WM_NCHITTEST, &WindowImplBase::OnNcHitTest},
    {WM_NCPAINT, &WindowImplBase::OnNcPaint},
    {WM_NCACTIVATE, &WindowImplBase::OnNcActivate},
    {WM_KEYDOWN, &WindowImplBase::OnKeyDown},
    {WM_SYSCOMMAND, &WindowImplBase::OnSysCommand},
    {WM_MOUSEMOVE, &WindowImplBase::OnMouseMove},
    {WM_LBUTTONDOWN, &WindowImplBase::OnLButtonDown},
    {WM_LBUTTONUP, &WindowImplBase::OnLButtonUp},
    {WM_MOUSEWHEEL, &WindowImplBase::OnMouseWheel},
    {WM_MOUSEHOVER, &WindowImplBase::OnMouseHover},
};

// Linear search returning the first route for the message, or null for a message not listed.
MessageSlot RouteFor(UINT message)
{
    for (const MessageRoute& route : kMessageRoutes)
        if (route.message == message) return route.slot;
    return nullptr;
}

}  // namespace

// sizeBox holds border widths measured inward from each client edge. caption.left and
// caption.right are insets from the sides, while top and bottom are absolute y values. Example:
// client 800x600, sizeBox 4 on all sides, caption {0,0,0,32}: (2,2) gives HTTOPLEFT, and (400,10)
// over "LabelUI" gives HTCAPTION.
LRESULT WindowHitTest(const RECT& client, POINT pt, const RECT& sizeBox, const RECT& caption, bool maximised,
                      const char* classAtPoint)
{
    // A maximised window has no resize borders, so only the caption test applies.
    if (!maximised) {
        bool left = pt.x < client.left + sizeBox.left;
        bool right = pt.x > client.right - sizeBox.right;
        if (pt.y < client.top + sizeBox.top) return left ? HTTOPLEFT : (right ? HTTOPRIGHT : HTTOP);
        if (pt.y > client.bottom - sizeBox.bottom) return left ? HTBOTTOMLEFT : (right ? HTBOTTOMRIGHT : HTBOTTOM);
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    bool inCaption = pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
                     pt.y >= caption.top && pt.y < caption.bottom;
    // Buttons and options inside the caption stay clickable as client area. An empty or null
    // class, meaning no control at the point, also gives HTCLIENT.
    if (inCaption && classAtPoint && *classAtPoint && _stricmp(classAtPoint, "ButtonUI") != 0 &&
        _stricmp(classAtPoint, "OptionUI") != 0)
        return HTCAPTION;
    return HTCLIENT;
}

// Whether WM_COPYDATA is answered as a remote request is fixed once, at construction.
WindowImplBase::WindowImplBase() : m_bRemote(UiRemoteEnabled()) {}

WindowImplBase::~WindowImplBase() {}

LPCSTR WindowImplBase::GetSuperClassName() const { return CWindowWnd::GetSuperClassName(); }

// CS_DBLCLKS makes the system deliver double-click messages to the window.
UINT WindowImplBase::GetClassStyle() const { return CS_DBLCLKS; }

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    bool bHandled = true;
    MessageSlot slot = RouteFor(uMsg);
    if (slot) lRes = (this->*slot)(uMsg, wParam, lParam, bHandled);
    else bHandled = false;
    if (bHandled) return lRes;
    // By the WM_COPYDATA convention, wParam is the sending window and lParam points to the data.
    if (uMsg == WM_COPYDATA && m_bRemote)
        return UiRemoteAnswer(m_PaintManager, reinterpret_cast<HWND>(wParam),
                              *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    // The paint manager returns true when it consumed the message and set lRes.
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(HWND)
{
    // The window no longer gets pre-messages or notifications once its HWND is gone. Deleting the
    // object is the last step, because nothing runs after it.
    m_PaintManager.RemovePreMessageFilter(this);
    m_PaintManager.RemoveNotifier(this);
    m_PaintManager.ReapObjects(m_PaintManager.GetRoot());
    if (m_bDeleteOnFinal) delete this;
}

std::string WindowImplBase::GetSkinZipName() { return kSkinZip; }

CControlUI* WindowImplBase::FindControl(LPCSTR pstrName) { return m_PaintManager.FindControl(pstrName); }

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& bHandled)
{
    if (IsIconic(m_hWnd)) bHandled = false;
    // Returning TRUE when deactivating lets deactivation go ahead. Default processing, which draws
    // the system frame, runs only for a minimised window.
    return wParam == 0 ? TRUE : FALSE;
}

// Handling this message without changing the rectangle leaves the client area covering the whole
// window, so there is no system frame.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&)
{
    // Screen coordinates are signed 16-bit values, so positions on monitors left of or above the
    // primary one stay negative.
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(m_hWnd, &pt);
    RECT client;
    GetClientRect(m_hWnd, &client);
    CControlUI* hit = m_PaintManager.FindControl(pt);
    return WindowHitTest(client, pt, m_PaintManager.GetSizeBox(), m_PaintManager.GetCaptionRect(),
                         IsZoomed(m_hWnd) != FALSE, hit ? hit->GetClass() : "");
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& bHandled)
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    // A maximised window fills the work area of its monitor, not the whole screen. The flag is
    // cleared, so the later handlers still get the message.
    GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMaxPosition = {0, 0};
    info->ptMaxSize = {mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, bool& bHandled)
{
    SIZE corner = m_PaintManager.GetRoundCorner();
    // The region has fixed dimensions, so it is rebuilt on every size change. Example: corner
    // {6,6} on a 400x300 window gives a region from (0,0) to (400,300) with 6x6 rounded corners.
    if (wParam != SIZE_MINIMIZED && !IsIconic(m_hWnd) && (corner.cx != 0 || corner.cy != 0)) {
        RECT rc;
        GetWindowRect(m_hWnd, &rc);
        HRGN region = CreateRoundRectRgn(0, 0, rc.right - rc.left, rc.bottom - rc.top, corner.cx, corner.cy);
        // The window owns the region once it is set; only a refused region is ours to free.
        if (region && !SetWindowRgn(m_hWnd, region, TRUE)) DeleteObject(region);
    }
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&)
{
    // Goes straight to default processing and skips the paint manager. bHandled stays true, so
    // this result is final.
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnInitWindow() {}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&)
{
    LONG_PTR style = GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    style &= 0xFF3FFFFF;   // no caption
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    SetWindowLongPtrA(m_hWnd, GWL_STYLE, style);
    RECT client;
    GetClientRect(m_hWnd, &client);
    // SWP_FRAMECHANGED makes the style change take effect, so the frame is recalculated through
    // WM_NCCALCSIZE.
    SetWindowPos(m_hWnd, nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
                 SWP_FRAMECHANGED);

    m_PaintManager.Init(m_hWnd);
    // With the window registered as pre-message filter, MessageHandler sees keys before the
    // controls do.
    m_PaintManager.AddPreMessageFilter(this);
    std::string zip = GetSkinZipName();
    // An empty name leaves the current resource archive in place.
    if (!zip.empty()) CPaintManagerUI::SetResourceZip(zip.c_str());

    std::string file = GetSkinFileName();
    CDialogBuilder builder;
    CControlUI* root = builder.Create(file.c_str(), nullptr, this, &m_PaintManager);
    if (!root) {
        UiTrace("uilib: window %s not created: skin %s did not build\n", GetWindowClassName(), file.c_str());
        // Returning -1 from WM_CREATE makes CreateWindowExA fail and destroy the window.
        return -1;
    }
    m_PaintManager.AttachDialog(root);
    m_PaintManager.AddNotifier(this);
    // Drops the last four characters: "main.xml" becomes "main", and a name of four characters or
    // fewer gives an empty string.
    m_strSkinName = file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
    // Runs only once the tree is attached, so derived windows can find their controls here.
    OnInitWindow();
    return 0;
}

// Each default slot clears the handled flag, so its message goes on down the chain in
// HandleMessage.
#define NX_DEFAULT_SLOT(name)                                      \
    LRESULT WindowImplBase::name(UINT, WPARAM, LPARAM, bool& bHandled) \
    {                                                              \
        bHandled = false;                                          \
        return 0;                                                  \
    }
NX_DEFAULT_SLOT(OnClose)
NX_DEFAULT_SLOT(OnDestroy)
NX_DEFAULT_SLOT(OnMouseWheel)
NX_DEFAULT_SLOT(OnKeyDown)
NX_DEFAULT_SLOT(OnKillFocus)
NX_DEFAULT_SLOT(OnSetFocus)
NX_DEFAULT_SLOT(OnLButtonDown)
NX_DEFAULT_SLOT(OnLButtonUp)
NX_DEFAULT_SLOT(OnMouseMove)
NX_DEFAULT_SLOT(OnMouseHover)
NX_DEFAULT_SLOT(HandleCustomMessage)
#undef NX_DEFAULT_SLOT

LRESULT WindowImplBase::OnDefaultKey(WPARAM key)
{
    // Only Escape is taken; it closes the window with Close's default IDOK.
    if (key != VK_ESCAPE) return 0;
    Close();
    return 1;
}

void WindowImplBase::OnCloseClick() { Close(); }

void WindowImplBase::OnTimerNotify(TNotifyUI&) {}

void WindowImplBase::Notify(TNotifyUI& msg)
{
    if (UiSameText(msg.sType, UI_NOTIFY_TIMER)) {
        OnTimerNotify(msg);
        return;
    }
    // Only clicks that have a sender go on to the name checks.
    if (!UiSameText(msg.sType, UI_NOTIFY_CLICK) || !msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    // All three names close or minimise. The minimise request goes through WM_SYSCOMMAND and so
    // reaches OnSysCommand; btn_cancel also closes with the default IDOK.
    if (UiSameText(name, "btn_close")) OnCloseClick();
    else if (UiSameText(name, "btn_mini")) SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (UiSameText(name, "btn_cancel")) Close();
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&)
{
    // The key is still processed normally afterwards: the handled flag stays clear.
    if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return OnDefaultKey(wParam);
    return 0;
}

// Returns null, so the builder gets no custom controls from this class.
CControlUI* WindowImplBase::CreateControl(LPCSTR) { return nullptr; }
