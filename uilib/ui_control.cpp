/*
 * Provides the base control: its drawing attributes, tree links, hit testing, painting and the
 * requests it makes to its paint manager. A change that alters only appearance invalidates the
 * control's rectangle; one that alters size or placement asks the manager for an update or only a
 * layout, depending on whether the control is currently on screen. Painting runs in a fixed order
 * of background, images, text, children and border, with the subclass hooks for state images and
 * children. Notifications and accessibility events go through the manager and are dropped while
 * the control has none. Shared helpers for tracing and case-insensitive comparison live here too.
 */
#include "ui_control.h"
#include <cstdio>
#include <cstdarg>
#include "ui_attributes.h"
#include "ui_paint_manager.h"
#include "ui_render.h"
#include "ui_accessible.h"

namespace {
void (*g_traceSink)(const char*) = nullptr;
}

void UiSetTraceSink(void (*sink)(const char* line)) { g_traceSink = sink; }

void UiTrace(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to fit the buffer; each line goes to the debugger output and, when one
    // is set, to the sink.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    OutputDebugStringA(line);
    if (g_traceSink) g_traceSink(line);
}

bool UiSameText(const std::string& a, const char* b)
{
    // A null b never matches; otherwise case is ignored.
    return b && _stricmp(a.c_str(), b) == 0;
}

CControlUI::CControlUI() {}

CControlUI::~CControlUI()
{
    // The manager is told, so it drops any pointer it keeps to this control.
    if (m_pManager) m_pManager->ForgetControl(this);
}

LPCSTR CControlUI::GetClass() const { return "ControlUI"; }

void* CControlUI::GetInterface(LPCSTR pstrName)
{
    return _stricmp(pstrName, "Control") == 0 ? this : nullptr;
}

void CControlUI::SetText(const std::string& text)
{
    // Setting the same text does nothing, which also keeps live controls from announcing a change
    // that did not happen.
    if (m_sText == text) return;
    m_sText = text;
    Invalidate();
    // A text that reports a result is read out when it changes.
    if (m_bLive && m_pManager) UiRaiseWinEvent(*m_pManager, EVENT_OBJECT_NAMECHANGE, this);
}

void CControlUI::SetTextColor(DWORD argb) { m_dwTextColor = argb; Invalidate(); }
void CControlUI::SetDisabledTextColor(DWORD argb) { m_dwDisabledTextColor = argb; Invalidate(); }
void CControlUI::SetBkColor(DWORD argb) { m_dwBkColor = argb; Invalidate(); }
void CControlUI::SetBorderColor(DWORD argb) { m_dwBorderColor = argb; Invalidate(); }
void CControlUI::SetBorderSize(int size) { m_nBorderSize = size; Invalidate(); }
void CControlUI::SetBorderRound(int radius) { m_nBorderRound = radius; Invalidate(); }
void CControlUI::SetFont(int index) { m_iFont = index; Invalidate(); }
void CControlUI::SetTextStyle(UINT dtStyle) { m_uTextStyle = dtStyle; Invalidate(); }
void CControlUI::SetTextPadding(const RECT& rc) { m_rcTextPadding = rc; Invalidate(); }

void CControlUI::SetBkImage(const std::string& image)
{
    if (m_sBkImage == image) return;
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetVisible(bool visible)
{
    if (m_bVisible == visible) return;
    m_bVisible = visible;
    // Hidden now, it is still on screen until the window is painted again.
    if (!m_pManager) return;
    // Its placement matters only if the parent is on screen, or if it is the root; otherwise just
    // a layout is marked.
    const bool placeOnScreen = m_pParent ? m_pParent->IsOnScreen() : m_pManager->GetRoot() == this;
    if (placeOnScreen) m_pManager->NeedUpdate();
    else m_pManager->NeedLayout();
}

bool CControlUI::IsShown() const
{
    // Only the visible flags of it and its ancestors count; unlike IsOnScreen it does not need the
    // chain to reach the manager's root.
    for (const CControlUI* c = this; c; c = c->m_pParent)
        if (!c->IsVisible()) return false;
    return true;
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    Invalidate();
}

bool CControlUI::IsFocused() const { return m_pManager && m_pManager->GetFocus() == this; }

void CControlUI::SetPos(const RECT& rc)
{
    m_rcItem = rc;
    // A reversed rectangle collapses to an empty one at its left or top edge.
    if (m_rcItem.right < m_rcItem.left) m_rcItem.right = m_rcItem.left;
    if (m_rcItem.bottom < m_rcItem.top) m_rcItem.bottom = m_rcItem.top;
}

// Negative sizes clamp to 0, which layouts read as not fixed.
void CControlUI::SetFixedWidth(int cx) { m_cxyFixed.cx = cx < 0 ? 0 : cx; NeedUpdate(); }
void CControlUI::SetFixedHeight(int cy) { m_cxyFixed.cy = cy < 0 ? 0 : cy; NeedUpdate(); }
void CControlUI::SetPadding(const RECT& rc) { m_rcPadding = rc; NeedUpdate(); }
void CControlUI::SetFloat(bool bFloat) { m_bFloat = bFloat; NeedUpdate(); }

void CControlUI::SetFloatPos(const RECT& rc)
{
    m_rcFloat = rc;
    // Giving a float position also makes the control float.
    m_bFloat = true;
    NeedUpdate();
}

bool CControlUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    std::string n = pstrName;
    RECT rc;
    DWORD color;
    // Attributes set fields directly, without invalidating or requesting layout; false for a name
    // no level of the class knows.
    if (n == "name") m_sName = value;
    else if (n == "text") m_sText = value;
    else if (n == "tooltip") m_sToolTip = value;
    else if (n == "width") m_cxyFixed.cx = atoi(value.c_str());
    else if (n == "height") m_cxyFixed.cy = atoi(value.c_str());
    else if (n == "float") m_bFloat = ParseUiBool(value);
    else if (n == "pos") {
        if (ParseUiRect(value, rc)) m_rcFloat = rc;
    } else if (n == "padding") {
        if (ParseUiRect(value, rc)) m_rcPadding = rc;
    } else if (n == "textpadding") {
        if (ParseUiRect(value, rc)) m_rcTextPadding = rc;
    } else if (n == "bkcolor") {
        if (ParseUiColor(value, color)) m_dwBkColor = color;
    } else if (n == "bordercolor") {
        if (ParseUiColor(value, color)) m_dwBorderColor = color;
    } else if (n == "textcolor") {
        if (ParseUiColor(value, color)) m_dwTextColor = color;
    } else if (n == "disabledtextcolor") {
        if (ParseUiColor(value, color)) m_dwDisabledTextColor = color;
    } else if (n == "bordersize") m_nBorderSize = atoi(value.c_str());
    else if (n == "borderround") m_nBorderRound = atoi(value.c_str());
    else if (n == "bkimage") m_sBkImage = value;
    else if (n == "font") m_iFont = atoi(value.c_str());
    else if (n == "align") {
        // DT_LEFT is 0, so any value other than center or right leaves the text left-aligned.
        m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value == "center") m_uTextStyle |= DT_CENTER;
        else if (value == "right") m_uTextStyle |= DT_RIGHT;
    } else if (n == "valign") {
        m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (value == "vcenter" || value == "center") m_uTextStyle |= DT_VCENTER;
        else if (value == "bottom") m_uTextStyle |= DT_BOTTOM;
    } else if (n == "wordbreak") {
        // Word break and single-line exclude each other, so turning one on turns the other off.
        if (ParseUiBool(value)) m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
        else m_uTextStyle = (m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
    } else if (n == "visible") m_bVisible = ParseUiBool(value);
    else if (n == "enabled") m_bEnabled = ParseUiBool(value);
    else if (n == "accname") m_sAccName = value;
    else if (n == "autofocus") m_bAutoFocus = ParseUiBool(value);
    else if (n == "cancel") m_bCancel = ParseUiBool(value);
    else if (n == "live") m_bLive = ParseUiBool(value);
    else if (n == "alert") m_bAlert = ParseUiBool(value);
    else return false;
    return true;
}

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent)
{
    m_pManager = pManager;
    m_pParent = pParent;
}

CControlUI* CControlUI::FindControlAt(POINT pt)
{
    if (!IsVisible() || !PtInRect(&m_rcItem, pt)) return nullptr;
    return this;
}

CControlUI* CControlUI::FindByName(const std::string& name)
{
    return m_sName == name ? this : nullptr;
}

void CControlUI::ForEach(void (*fn)(CControlUI*, void*), void* data) { fn(this, data); }

void CControlUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_TIMER:
        Notify(UI_NOTIFY_TIMER, event.wParam, event.lParam);
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_SCROLLWHEEL:
        // Controls without their own use of the mouse pass it to their container.
        if (m_pParent) m_pParent->DoEvent(event);
        break;
    default:
        break;
    }
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT overlap;
    // Nothing is drawn when the control lies outside the area being painted; the children are
    // clipped to the overlap.
    if (!IntersectRect(&overlap, &rcPaint, &m_rcItem)) return;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintChildren(hDC, overlap);
    // The border comes last so children cannot paint over it.
    PaintBorder(hDC);
}

bool CControlUI::IsOnScreen() const
{
    if (!m_pManager) return false;
    const CControlUI* c = this;
    // Every control up the chain must be visible, and the top of the chain must be the manager's
    // root; a detached subtree is never on screen.
    for (; c->m_pParent; c = c->m_pParent)
        if (!c->IsVisible()) return false;
    return c->IsVisible() && c == m_pManager->GetRoot();
}

void CControlUI::NeedUpdate()
{
    if (!m_pManager) return;
    // On screen a full update is needed; off screen only a layout is marked.
    if (IsOnScreen()) m_pManager->NeedUpdate();
    else m_pManager->NeedLayout();
}

// Only the control's own rectangle is painted again; before the first layout
// gives it one, the whole window.
void CControlUI::Invalidate()
{
    if (!m_pManager || !IsOnScreen()) return;
    if (IsRectEmpty(&m_rcItem))
        m_pManager->Invalidate();
    else
        m_pManager->Invalidate(m_rcItem);
}

void CControlUI::PaintBkColor(HDC hDC) { UiFillRect(hDC, m_rcItem, m_dwBkColor, m_nBorderRound); }

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.empty()) DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintBorder(HDC hDC)
{
    UiDrawBorder(hDC, m_rcItem, m_dwBorderColor, m_nBorderSize, m_nBorderRound);
}

bool CControlUI::DrawImage(HDC hDC, const std::string& image)
{
    UiImageSpec spec;
    // False without a manager, for a spec that does not parse, or when the manager has no image
    // for that file.
    if (!m_pManager || !ParseUiImageSpec(image, spec)) return false;
    Gdiplus::Bitmap* bitmap = m_pManager->GetImage(spec.file);
    if (!bitmap) return false;
    UiDrawImage(hDC, bitmap, m_rcItem, spec);
    return true;
}

void CControlUI::Notify(LPCSTR type, WPARAM wParam, LPARAM lParam)
{
    if (m_pManager) m_pManager->SendNotify(this, type, wParam, lParam);
}

RECT CControlUI::TextRect() const
{
    return {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
            m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

DWORD CControlUI::EffectiveTextColor() const
{
    // The disabled colour is used whenever the control is disabled, even if it is 0.
    return m_bEnabled ? m_dwTextColor : m_dwDisabledTextColor;
}
