/*
 * Runs one skin window. CPaintManagerUI is tied to its HWND through a window property and owns the
 * control tree, orphan controls, fonts, and the image and GIF caches. MessageHandler turns window
 * messages into control events for painting, mouse, timers, focus and child edits. Layout runs
 * lazily in UpdateLayout when m_bUpdateNeeded is set, and painting is double-buffered. Control
 * timers are multiplexed onto native timers numbered from m_nextTimerId. Focus moves are deferred
 * through a posted registered message so they happen outside painting and after the first frame.
 * ReapObjects and ForgetControl drop a removed control from the timers and from the focus, hover
 * and pressed pointers.
 */
#include "ui_paint_manager.h"
#include <algorithm>
#include <atomic>
#include <cassert>
#include <gdiplus.h>
#include <windowsx.h>
#include "ui_control.h"
#include "ui_accessible.h"
#include "ui_edit.h"
#include "ui_focus.h"
#include "ui_resources.h"

namespace {

// Name of the window property holding the manager pointer; Init sets it and FromWindow reads it.
const char kManagerProp[] = "UiPaintManager";
// Posted to the window: give the focus a new home after a page change hid it.
UINT RefocusMessage()
{
    // Registered once per process; the same name gives the same id in every window, so
    // MessageHandler can compare against it.
    static const UINT message = RegisterWindowMessageA("NimbexUiRefocus");
    return message;
}

int CALLBACK FaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration at the first match.
    return 0;
}

bool FaceExists(const std::string& face)
{
    // A name too long for lfFaceName cannot match exactly, so it counts as absent.
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(dc, &lf, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

HFONT MakeFont(const std::string& face, int size, bool bold, bool underline, bool italic)
{
    LOGFONTA lf = {};
    // A negative height asks for a character height of size logical units rather than a cell
    // height.
    lf.lfHeight = -size;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline;
    lf.lfItalic = italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

CControlUI* FindFocusable(CControlUI* c)
{
    // Walks up from the hit control, so a click on a plain child inside a focusable row focuses
    // the row.
    for (; c; c = c->GetParent())
        if (c->IsFocusable()) return c;
    return nullptr;
}

}  // namespace

// ---- process-wide set-up ----

void CPaintManagerUI::SetInstance(HINSTANCE hInst) { UiSetInstance(hInst); }
HINSTANCE CPaintManagerUI::GetInstance() { return UiGetInstance(); }
void CPaintManagerUI::SetResourcePath(LPCSTR pStrPath) { UiSetResourcePath(pStrPath ? pStrPath : ""); }
std::string CPaintManagerUI::GetResourcePath() { return UiGetResourcePath(); }
void CPaintManagerUI::SetResourceZip(LPCSTR pStrZip, bool) { UiSetResourceZip(pStrZip ? pStrZip : ""); }
std::string CPaintManagerUI::GetResourceZip() { return UiGetResourceZip(); }

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hWnd)
{
    // Only child windows climb to their parent; a top-level or owned window ends the search.
    for (HWND h = hWnd; h; h = (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr) {
        CPaintManagerUI* pm = static_cast<CPaintManagerUI*>(GetPropA(h, kManagerProp));
        if (pm) return pm;
    }
    return nullptr;
}

bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg)
{
    if (!pMsg || !pMsg->hwnd) return false;
    CPaintManagerUI* pm = FromWindow(pMsg->hwnd);
    LRESULT lRes = 0;
    // True tells MessageLoop to skip TranslateMessage and DispatchMessage for this message.
    return pm && pm->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
}

void CPaintManagerUI::MessageLoop()
{
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // GetMessage took the quit message off the queue; nothing more to do.
}

// ---- one window ----

CPaintManagerUI::CPaintManagerUI() { UiStartGdiplus(); }

CPaintManagerUI::~CPaintManagerUI()
{
    // Set first so ForgetControl returns at once while the tree and orphans below are deleted.
    m_bShuttingDown = true;
    if (m_hWndPaint && IsWindow(m_hWndPaint)) {
        for (const TimerInfo& t : m_aTimers) ::KillTimer(m_hWndPaint, t.nativeId);
        // The property is removed only if it still points at this manager.
        if (GetPropA(m_hWndPaint, kManagerProp) == this) RemovePropA(m_hWndPaint, kManagerProp);
    }
    m_aTimers.clear();
    delete m_pRoot;
    for (CControlUI* orphan : m_aOrphans) delete orphan;
    for (FontInfo& f : m_aFonts)
        if (f.handle) DeleteObject(f.handle);
    if (m_hDefaultFont) DeleteObject(m_hDefaultFont);
}

void CPaintManagerUI::Init(HWND hWnd)
{
    m_hWndPaint = hWnd;
    if (hWnd) SetPropA(hWnd, kManagerProp, this);
    // A size set before the window existed is applied now.
    if (hWnd && m_szInitWindowSize.cx > 0) SetInitSize(m_szInitWindowSize.cx, m_szInitWindowSize.cy);
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl)
{
    if (!pControl) return false;
    // A former orphan that becomes root is no longer in the orphan list, so the destructor deletes
    // it once, as m_pRoot.
    m_aOrphans.erase(std::remove(m_aOrphans.begin(), m_aOrphans.end(), pControl), m_aOrphans.end());
    if (m_pRoot && m_pRoot != pControl) {
        CControlUI* old = m_pRoot;
        // The old root's timers and pointers are dropped, and as the current root it is deleted
        // there.
        ReapObjects(old);
    }
    m_pRoot = pControl;
    m_pRoot->SetManager(this, nullptr);
    // DoInit runs for every control after SetManager, so a control such as the GIF can start its
    // timer now that a window is known.
    m_pRoot->ForEach([](CControlUI* c, void*) { c->DoInit(); }, nullptr);
    NeedUpdate();
    return true;
}

bool CPaintManagerUI::InSubtree(CControlUI* pControl, CControlUI* pRoot)
{
    for (CControlUI* c = pControl; c; c = c->GetParent())
        if (c == pRoot) return true;
    return false;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    if (!pControl) return;
    // Walks backwards so erasing entry i leaves the indices still to visit unchanged.
    for (size_t i = m_aTimers.size(); i-- > 0;) {
        if (InSubtree(m_aTimers[i].control, pControl)) {
            if (m_hWndPaint) ::KillTimer(m_hWndPaint, m_aTimers[i].nativeId);
            m_aTimers.erase(m_aTimers.begin() + static_cast<long>(i));
        }
    }
    // SetFocus(nullptr) sends the kill-focus event while the control still exists.
    if (InSubtree(m_pFocus, pControl)) SetFocus(nullptr);
    if (InSubtree(m_pLastFocus, pControl)) m_pLastFocus = nullptr;
    if (InSubtree(m_pRefocusWithin, pControl)) m_pRefocusWithin = nullptr;
    if (InSubtree(m_pHover, pControl)) m_pHover = nullptr;
    if (InSubtree(m_pPushed, pControl)) m_pPushed = nullptr;
    // Only the root is deleted here; for any other subtree, deleting it stays with the caller.
    if (pControl == m_pRoot) {
        m_pRoot = nullptr;
        delete pControl;
    }
}

void CPaintManagerUI::ForgetControl(CControlUI* pControl)
{
    if (m_bShuttingDown) return;
    for (size_t i = m_aTimers.size(); i-- > 0;) {
        if (m_aTimers[i].control == pControl) {
            if (m_hWndPaint) ::KillTimer(m_hWndPaint, m_aTimers[i].nativeId);
            m_aTimers.erase(m_aTimers.begin() + static_cast<long>(i));
        }
    }
    if (m_pFocus == pControl) m_pFocus = nullptr;
    if (m_pLastFocus == pControl) m_pLastFocus = nullptr;
    if (m_pRefocusWithin == pControl) m_pRefocusWithin = nullptr;
    if (m_pHover == pControl) m_pHover = nullptr;
    if (m_pPushed == pControl) m_pPushed = nullptr;
    if (m_pRoot == pControl) m_pRoot = nullptr;
    m_aOrphans.erase(std::remove(m_aOrphans.begin(), m_aOrphans.end(), pControl), m_aOrphans.end());
}

void CPaintManagerUI::AddOrphan(CControlUI* pControl)
{
    if (pControl && std::find(m_aOrphans.begin(), m_aOrphans.end(), pControl) == m_aOrphans.end())
        m_aOrphans.push_back(pControl);
}

void CPaintManagerUI::AddNotifier(INotifyUI* p)
{
    // Duplicates are ignored, so each notifier is told once per message.
    if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), p) == m_aNotifiers.end()) m_aNotifiers.push_back(p);
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* p)
{
    m_aNotifiers.erase(std::remove(m_aNotifiers.begin(), m_aNotifiers.end(), p), m_aNotifiers.end());
}

void CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* p)
{
    if (std::find(m_aPreMessageFilters.begin(), m_aPreMessageFilters.end(), p) == m_aPreMessageFilters.end())
        m_aPreMessageFilters.push_back(p);
}

void CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* p)
{
    m_aPreMessageFilters.erase(std::remove(m_aPreMessageFilters.begin(), m_aPreMessageFilters.end(), p),
                               m_aPreMessageFilters.end());
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    // Keys for the control tree come before the filters; a key handled there never reaches them.
    if ((uMsg == WM_KEYDOWN || uMsg == WM_KEYUP) && m_pRoot && UiHandleKey(*this, uMsg, wParam, lParam)) {
        lRes = 0;
        return true;
    }
    // Copied so a filter may add or remove filters while it is asked.
    std::vector<IMessageFilterUI*> filters = m_aPreMessageFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        // The first filter that sets handled wins, and its result becomes lRes.
        LRESULT r = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = r;
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCSTR pstrMessage, WPARAM wParam, LPARAM lParam)
{
    TNotifyUI msg;
    msg.sType = pstrMessage;
    msg.pSender = pControl;
    msg.dwTimestamp = GetTickCount();
    msg.wParam = wParam;
    msg.lParam = lParam;
    GetCursorPos(&msg.ptMouse);
    // The cursor position is in client coordinates when there is a window, otherwise in screen
    // coordinates.
    if (m_hWndPaint) ScreenToClient(m_hWndPaint, &msg.ptMouse);
    // A notifier may remove itself (or others) while being told.
    std::vector<INotifyUI*> notifiers = m_aNotifiers;
    for (INotifyUI* n : notifiers)
        if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), n) != m_aNotifiers.end()) n->Notify(msg);
}

CControlUI* CPaintManagerUI::FindControl(LPCSTR pstrName) const
{
    return m_pRoot && pstrName ? m_pRoot->FindByName(pstrName) : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt)
{
    // Lays out first, so a pending resize is not hit-tested against old positions.
    UpdateLayout();
    return m_pRoot ? m_pRoot->FindControlAt(pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCSTR pstrName) const
{
    return pParent && pstrName ? pParent->FindByName(pstrName) : nullptr;
}

void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    m_szInitWindowSize = {cx, cy};
    if (m_hWndPaint && cx > 0 && cy > 0)
        SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// ---- fonts and images ----

std::string CPaintManagerUI::ResolveFontFace(const std::string& face)
{
    // The requested face wins when installed. Otherwise the first installed CJK fallback is used.
    // Otherwise the requested face is kept, or Tahoma when none was asked, and GDI maps it.
    if (FaceExists(face)) return face;
    // Skins name the target system's CJK face; elsewhere take one that has the glyphs.
    static const char* const kCjkFallbacks[] = {"Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                                 "SimSun", "NSimSun", "Droid Sans Fallback"};
    for (const char* candidate : kCjkFallbacks)
        if (FaceExists(candidate)) return candidate;
    return face.empty() ? "Tahoma" : face;
}

void CPaintManagerUI::AddFont(int id, const std::string& face, int size, bool bold, bool underline, bool italic)
{
    for (FontInfo& f : m_aFonts) {
        if (f.id == id) {
            if (f.handle) DeleteObject(f.handle);
            // Redefining an id frees the old handle; GetFont makes the new one on demand.
            f = {id, face, size, bold, underline, italic, nullptr};
            return;
        }
    }
    m_aFonts.push_back({id, face, size > 0 ? size : 12, bold, underline, italic, nullptr});
}

HFONT CPaintManagerUI::GetFont(int index)
{
    // Choice order is the exact id, then font 0, then a 12-pixel default: with fonts 0 and 2,
    // GetFont(5) gives font 0; with only fonts 1 and 2 it gives the default.
    FontInfo* chosen = nullptr;
    for (FontInfo& f : m_aFonts) {
        if (f.id == index) chosen = &f;
        if (!chosen && f.id == 0 && index < 0) chosen = &f;
    }
    if (!chosen && !m_aFonts.empty()) {
        for (FontInfo& f : m_aFonts)
            if (f.id == 0) chosen = &f;
    }
    if (chosen) {
        // Handles are made on first use and kept until AddFont redefines the id or the manager is
        // destroyed.
        if (!chosen->handle)
            chosen->handle = MakeFont(ResolveFontFace(chosen->face), chosen->size, chosen->bold, chosen->underline,
                                      chosen->italic);
        return chosen->handle;
    }
    if (!m_hDefaultFont) m_hDefaultFont = MakeFont(ResolveFontFace("Microsoft YaHei"), 12, false, false, false);
    return m_hDefaultFont;
}

std::shared_ptr<const UiGifFrames> CPaintManagerUI::GetGif(const std::string& file)
{
    auto it = m_mGifs.find(file);
    if (it != m_mGifs.end()) return it->second;
    // A failed load is cached as null too, so each file is tried once per manager.
    return m_mGifs[file] = UiLoadGif(file);
}

Gdiplus::Bitmap* CPaintManagerUI::GetImage(const std::string& file)
{
    if (file.empty()) return nullptr;
    auto it = m_mImages.find(file);
    if (it != m_mImages.end()) return it->second.get();
    std::string bytes;
    std::unique_ptr<Gdiplus::Bitmap> image;
    if (UiReadResource(file, bytes)) {
        image = UiDecodeImage(bytes);
        if (!image) UiTrace("uilib: image %s does not decode\n", file.c_str());
    }
    // A missing image is remembered too, so it is not looked for at every paint.
    Gdiplus::Bitmap* result = image.get();
    m_mImages[file] = std::move(image);
    return result;
}

// ---- timers ----

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    UiCheckOwnerThread(m_hWndPaint);
    if (!m_hWndPaint || !pControl) return false;
    for (TimerInfo& t : m_aTimers) {
        // Re-arming an existing (control, id) pair reuses its native id, so a timer handler
        // calling SetTimer just changes the interval.
        if (t.control == pControl && t.id == nTimerID) return ::SetTimer(m_hWndPaint, t.nativeId, uElapse, nullptr) != 0;
    }
    // Native ids only increase, so a killed timer's id does not come back for another control.
    UINT_PTR nativeId = m_nextTimerId++;
    if (!::SetTimer(m_hWndPaint, nativeId, uElapse, nullptr)) return false;
    m_aTimers.push_back({pControl, nTimerID, nativeId});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    for (size_t i = 0; i < m_aTimers.size(); ++i) {
        if (m_aTimers[i].control == pControl && m_aTimers[i].id == nTimerID) {
            if (m_hWndPaint) ::KillTimer(m_hWndPaint, m_aTimers[i].nativeId);
            m_aTimers.erase(m_aTimers.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimers(CControlUI* pControl)
{
    // SetTimer keeps one entry per (control, id), so KillTimer erases entry i itself and the lower
    // indices still to visit stay valid.
    for (size_t i = m_aTimers.size(); i-- > 0;)
        if (m_aTimers[i].control == pControl) KillTimer(pControl, m_aTimers[i].id);
}

bool CPaintManagerUI::HasTimer(CControlUI* pControl, UINT nTimerID) const
{
    for (const TimerInfo& t : m_aTimers)
        if (t.control == pControl && t.id == nTimerID) return true;
    return false;
}

bool CPaintManagerUI::OnTimer(UINT_PTR nativeId)
{
    for (const TimerInfo& t : m_aTimers) {
        if (t.nativeId == nativeId) {
            // The control's own timer id goes in wParam, which is how a control tells its timers
            // apart, as the GIF does with kFrameTimer.
            TEventUI event = {UIEVENT_TIMER, t.control, {0, 0}, t.id, 0};
            t.control->DoEvent(event);
            // Returns right after the handler, which may have re-armed, added or killed timers and
            // so changed m_aTimers.
            return true;
        }
    }
    // An unknown native id is left to the window's default handling.
    return false;
}

// ---- focus ----

void CPaintManagerUI::SetFocus(CControlUI* pControl)
{
    // Any focus change clears the mouse flag; OnButtonDown sets it again after its own SetFocus.
    m_bFocusByMouse = false;
    if (pControl == m_pFocus) return;
    CControlUI* old = m_pFocus;
    m_pFocus = pControl;
    // m_pLastFocus keeps the last real focus for OnWindowFocus when the window gets focus back.
    if (pControl) m_pLastFocus = pControl;
    Invalidate();
    if (old) {
        TEventUI event = {UIEVENT_KILLFOCUS, old, {0, 0}, 0, 0};
        old->DoEvent(event);
    }
    // Rechecked after each event: if a kill-focus handler moved the focus elsewhere, that newer
    // target keeps it.
    if (pControl && m_pFocus == pControl) {
        TEventUI event = {UIEVENT_SETFOCUS, pControl, {0, 0}, 0, 0};
        pControl->DoEvent(event);
    }
    if (pControl && m_pFocus == pControl) UiRaiseWinEvent(*this, EVENT_OBJECT_FOCUS, pControl);
    // With no control focused, keyboard focus leaves a child window, such as an edit's typing
    // window, for the main window.
    if (!m_pFocus && m_hWndPaint) {
        HWND focus = ::GetFocus();
        if (focus && IsChild(m_hWndPaint, focus)) ::SetFocus(m_hWndPaint);
    }
}

// ---- layout and paint ----

void CPaintManagerUI::NeedUpdate()
{
    UiCheckOwnerThread(m_hWndPaint);
    m_bUpdateNeeded = true;
    Invalidate();
}

void CPaintManagerUI::NeedLayout()
{
    UiCheckOwnerThread(m_hWndPaint);
    // Marks only; NeedUpdate also invalidates, so that a paint, and the layout with it, follows.
    m_bUpdateNeeded = true;
}

void CPaintManagerUI::Invalidate()
{
    UiCheckOwnerThread(m_hWndPaint);
    if (m_hWndPaint) InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rc)
{
    UiCheckOwnerThread(m_hWndPaint);
    if (m_hWndPaint) InvalidateRect(m_hWndPaint, &rc, FALSE);
}

void CPaintManagerUI::UpdateLayout()
{
    // Layout happens once per request, and only with both a root and a window.
    if (!m_bUpdateNeeded || !m_pRoot || !m_hWndPaint) return;
    m_bUpdateNeeded = false;
    RECT rc;
    GetClientRect(m_hWndPaint, &rc);
    m_pRoot->SetPos(rc);
    // A focused control that the new layout hides cannot keep the focus: it
    // moves to the first focus of what is still shown around it (a new page).
    if (m_pFocus && !m_pFocus->IsShown()) {
        m_pRefocusWithin = m_pFocus->GetParent();
        while (m_pRefocusWithin && !m_pRefocusWithin->IsShown()) m_pRefocusWithin = m_pRefocusWithin->GetParent();
        SetFocus(nullptr);
        // Not here: layout runs inside WM_PAINT, and focusing an edit makes a window.
        PostRefocus();
    }
}

void CPaintManagerUI::PostRefocus()
{
    // At most one refocus message is queued; Refocus clears the flag when it runs.
    if (!m_bRefocusPosted) m_bRefocusPosted = PostMessageA(m_hWndPaint, RefocusMessage(), 0, 0) != FALSE;
}

// Focusing an edit makes its typing window, and the first one loads the
// common controls (tens of milliseconds, megabytes): the first frame comes
// first, and the focus follows it (OnPaint posts the refocus).
bool CPaintManagerUI::FocusWaitsForFirstPaint()
{
    if (m_bFirstPaintDone) return false;
    m_bFocusAfterFirstPaint = true;
    return true;
}

void CPaintManagerUI::Refocus()
{
    m_bRefocusPosted = false;
    // Nothing happens if something was focused meanwhile or the window is hidden. Before the first
    // paint, the request is remembered and posted again after that paint.
    if (m_pFocus || !m_pRoot || !IsWindowVisible(m_hWndPaint) || FocusWaitsForFirstPaint()) return;
    UpdateLayout();
    // Prefers the first focus inside the container still shown around the hidden focus, else the
    // first focus of the whole tree.
    CControlUI* target = m_pRefocusWithin ? UiFirstFocus(m_pRefocusWithin) : nullptr;
    m_pRefocusWithin = nullptr;
    if (!target) target = UiFirstFocus(m_pRoot);
    if (target) SetFocus(target);
}

void CPaintManagerUI::OnWindowFocus(HWND from)
{
    // Focus moving between the window and its own typing window changes nothing.
    if (from && (from == m_hWndPaint || IsChild(m_hWndPaint, from))) return;
    if (FocusWaitsForFirstPaint()) return;
    UpdateLayout();
    // Restores the control focused before the window lost focus; one that is no longer a tab stop
    // gives way to the first focusable control.
    CControlUI* target = m_pFocus ? m_pFocus : m_pLastFocus;
    if (!UiIsTabStop(target)) target = UiFirstFocus(m_pRoot);
    if (!target) return;
    if (target != m_pFocus) {
        SetFocus(target);
        return;
    }
    // The focused edit lost its typing window to another program: open it again.
    m_pFocus = nullptr;
    SetFocus(target);
}

void CPaintManagerUI::OnShown()
{
    struct Alerts {
        CPaintManagerUI* pm;
    } alerts = {this};
    // A window that opens to tell something (a message box) says it at once.
    if (m_pRoot)
        m_pRoot->ForEach(
            [](CControlUI* c, void* data) {
                if (c->IsAlert() && c->IsShown()) UiRaiseWinEvent(*static_cast<Alerts*>(data)->pm, EVENT_SYSTEM_ALERT, c);
            },
            &alerts);
    // Nothing focused yet: a posted refocus picks the first focus once the message loop runs.
    if (!m_pFocus) PostRefocus();
}

void CPaintManagerUI::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWndPaint, &ps);
    UpdateLayout();
    RECT client;
    GetClientRect(m_hWndPaint, &client);
    int w = client.right - client.left, h = client.bottom - client.top;
    if (w > 0 && h > 0) {
        // Everything is drawn into a memory bitmap first, then copied in one go.
        HDC mem = CreateCompatibleDC(hdc);
        HBITMAP bitmap = CreateCompatibleBitmap(hdc, w, h);
        HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
        // Only the invalid part is copied to the screen, so only it is drawn.
        IntersectClipRect(mem, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
        // Areas no control paints come out white rather than showing the new bitmap's undefined
        // contents.
        FillRect(mem, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (m_pRoot) m_pRoot->DoPaint(mem, ps.rcPaint);
        // The focus ring is drawn after the whole tree, so it lies over every control.
        UiPaintFocusRing(mem, *this);
        BitBlt(hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        SelectObject(mem, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
    EndPaint(m_hWndPaint, &ps);
    // After the first frame is on screen, a focus delayed by FocusWaitsForFirstPaint is posted.
    if (!m_bFirstPaintDone) {
        m_bFirstPaintDone = true;
        if (m_bFocusAfterFirstPaint) PostRefocus();
        m_bFocusAfterFirstPaint = false;
    }
}

// ---- mouse ----

void CPaintManagerUI::SetHover(CControlUI* pControl, POINT pt)
{
    if (pControl == m_pHover) return;
    CControlUI* old = m_pHover;
    m_pHover = pControl;
    if (old) {
        TEventUI event = {UIEVENT_MOUSELEAVE, old, pt, 0, 0};
        old->DoEvent(event);
    }
    // Rechecked as in SetFocus: a mouse-leave handler may have changed the hover control.
    if (pControl && m_pHover == pControl) {
        TEventUI event = {UIEVENT_MOUSEENTER, pControl, pt, 0, 0};
        pControl->DoEvent(event);
    }
}

void CPaintManagerUI::OnMouseMove(POINT pt)
{
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWndPaint, 0};
        // Asks for one WM_MOUSELEAVE; OnMouseLeave clears the flag, so the next move asks again.
        m_bMouseTracking = TrackMouseEvent(&tme) != FALSE;
    }
    CControlUI* target = FindControl(pt);
    // While the button is held, only the pressed control is hot.
    if (m_pPushed) target = (target == m_pPushed) ? target : nullptr;
    SetHover(target, pt);
    if (target) {
        TEventUI event = {UIEVENT_MOUSEMOVE, target, pt, 0, 0};
        target->DoEvent(event);
    }
}

void CPaintManagerUI::OnMouseLeave()
{
    m_bMouseTracking = false;
    // While a button is held the pressed control stays hot; OnButtonUp or a capture loss ends
    // that.
    if (!m_pPushed) SetHover(nullptr, {-1, -1});
}

void CPaintManagerUI::OnButtonDown(POINT pt)
{
    CControlUI* target = FindControl(pt);
    // A click on nothing focusable clears the focus.
    SetFocus(target ? FindFocusable(target) : nullptr);
    m_bFocusByMouse = true;
    if (!target) return;
    m_pPushed = target;
    // Capture keeps the button-up coming here even when the button is released outside the window.
    SetCapture(m_hWndPaint);
    TEventUI event = {UIEVENT_BUTTONDOWN, target, pt, 0, 0};
    target->DoEvent(event);
}

void CPaintManagerUI::OnButtonUp(POINT pt)
{
    CControlUI* target = m_pPushed;
    // Cleared before the event, so a handler that deletes the tree or starts a new press leaves no
    // stale pointer here.
    m_pPushed = nullptr;
    if (GetCapture() == m_hWndPaint) ReleaseCapture();
    if (!target) return;
    TEventUI event = {UIEVENT_BUTTONUP, target, pt, 0, 0};
    // The handler may delete the tree; nothing below uses target afterwards.
    target->DoEvent(event);
}

void CPaintManagerUI::OnWheel(WPARAM wParam, LPARAM lParam)
{
    // Wheel coordinates arrive in screen space, unlike the other mouse messages.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWndPaint, &pt);
    CControlUI* target = FindControl(pt);
    if (!target) return;
    // The signed delta survives in the low 16 bits: -120 is sign-extended, and CListUI casts it
    // back to short -120.
    TEventUI event = {UIEVENT_SCROLLWHEEL, target, pt, static_cast<WPARAM>(GET_WHEEL_DELTA_WPARAM(wParam)), 0};
    target->DoEvent(event);
}

bool CPaintManagerUI::OnChildCommand(WPARAM wParam, LPARAM lParam)
{
    HWND child = reinterpret_cast<HWND>(lParam);
    CEditUI* edit = child ? CEditUI::FromNativeWindow(child) : nullptr;
    // Only edits of this manager are handled here; other commands go on to the window.
    if (!edit || edit->GetManager() != this) return false;
    switch (HIWORD(wParam)) {
    case EN_CHANGE: edit->OnNativeChange(); break;
    case EN_SETFOCUS: edit->OnNativeFocus(true); break;
    case EN_KILLFOCUS: edit->OnNativeFocus(false); break;
    default: break;
    }
    return true;
}

LRESULT CPaintManagerUI::OnCtlColorEdit(HDC hdc, HWND hwndEdit)
{
    CEditUI* edit = CEditUI::FromNativeWindow(hwndEdit);
    if (!edit) return 0;
    SetTextColor(hdc, UiArgbToColorRef(edit->GetTextColor()));
    // An alpha of 0 means the edit has no background colour, and white is used instead.
    DWORD bk = (edit->GetBkColor() >> 24) ? edit->GetBkColor() : 0xFFFFFFFF;
    SetBkColor(hdc, UiArgbToColorRef(bk));
    return reinterpret_cast<LRESULT>(edit->NativeBackgroundBrush());
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (!m_hWndPaint) return false;
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    lRes = 0;
    switch (uMsg) {
    case WM_PAINT:
        OnPaint();
        return true;
    case WM_ERASEBKGND:
        lRes = 1;   // the paint covers everything
        return true;
    case WM_SIZE:
        // Returning false lets the window's own handler see WM_SIZE as well.
        if (wParam != SIZE_MINIMIZED) NeedUpdate();
        return false;
    case WM_TIMER:
        return OnTimer(wParam);
    case WM_MOUSEMOVE:
        OnMouseMove(pt);
        return true;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(pt);
        return true;
    case WM_LBUTTONUP:
        OnButtonUp(pt);
        return true;
    case WM_CAPTURECHANGED:
        // Capture moving to this same window keeps the press.
        if (m_pPushed && reinterpret_cast<HWND>(lParam) != m_hWndPaint) {
            // Capture lost (another window took it): the press is cancelled, no click.
            CControlUI* pushed = m_pPushed;
            m_pPushed = nullptr;
            TEventUI event = {UIEVENT_MOUSELEAVE, pushed, {-1, -1}, 0, 0};
            pushed->DoEvent(event);
            if (m_pHover == pushed) m_pHover = nullptr;
        }
        return false;
    case WM_MOUSEWHEEL:
        OnWheel(wParam, lParam);
        return true;
    case WM_SETFOCUS:
        Invalidate();   // the focus ring shows again
        OnWindowFocus(reinterpret_cast<HWND>(wParam));
        return false;
    case WM_KILLFOCUS:
        Invalidate();
        return false;
    case WM_SHOWWINDOW:
        if (wParam) OnShown();
        return false;

    case WM_COMMAND:
        return OnChildCommand(wParam, lParam);
    case WM_CTLCOLOREDIT:
        lRes = OnCtlColorEdit(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        return lRes != 0;
    case WM_SETCURSOR:
        // Shows the hand only over an enabled button-like control in the client area; otherwise
        // default handling picks the cursor.
        if (LOWORD(lParam) == HTCLIENT && m_pHover && m_pHover->IsEnabled() && m_pHover->GetInterface("Button")) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            lRes = TRUE;
            return true;
        }
        return false;
    case WM_GETMINMAXINFO:
        // The minimum track size applies only when both dimensions are set.
        if (m_szMinWindow.cx > 0 && m_szMinWindow.cy > 0) {
            MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = m_szMinWindow.cx;
            info->ptMinTrackSize.y = m_szMinWindow.cy;
        }
        return false;
    default:
        if (uMsg == RefocusMessage()) {
            Refocus();
            return true;
        }
        // Other messages go to the accessibility handler, which decides whether they count as
        // handled.
        return UiAccessibleMessage(*this, uMsg, wParam, lParam, lRes);
    }
}

namespace {
std::atomic<long> g_wrongThreadCalls{0};
}

void UiCheckOwnerThread(HWND window)
{
    // No window yet, or called on the owning thread: nothing to check.
    if (!window || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) return;
    // Only the first wrong-thread call is logged; every one is counted for UiWrongThreadCalls.
    if (g_wrongThreadCalls++ == 0) UiTrace("uilib: a control of window %p changed off its thread\n", (void*)window);
    assert(!"control changed off its window's thread");
}

long UiWrongThreadCalls() { return g_wrongThreadCalls; }
