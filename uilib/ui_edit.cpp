/*
 * Single-line text entry that keeps its text in m_sText and borrows a child EDIT window only while
 * focused. Gaining the focus shows that window (creating it the first time) loaded with m_sText;
 * losing it reads the typed text back and hides the window, whose handle is kept for the next
 * time. Meanwhile the paint manager passes the window's changes, focus moves and brush requests to
 * OnNativeChange, OnNativeFocus and NativeBackgroundBrush, finding the control through a window
 * property.
 */
#include "ui_edit.h"
#include "ui_attributes.h"
#include "ui_paint_manager.h"
#include "ui_render.h"
#include "ui_resources.h"

namespace {
const char kEditProp[] = "UiEditControl";
}

CEditUI::CEditUI() { m_uTextStyle = DT_LEFT | DT_VCENTER | DT_SINGLELINE; }

// The property goes first, so messages sent while the window is destroyed no longer lead back to
// this control.
CEditUI::~CEditUI()
{
    if (m_hNative && IsWindow(m_hNative)) {
        RemovePropA(m_hNative, kEditProp);
        DestroyWindow(m_hNative);
    }
    if (m_hNativeBrush) DeleteObject(m_hNativeBrush);
}

LPCSTR CEditUI::GetClass() const { return "EditUI"; }

void* CEditUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "Edit") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

bool CEditUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    std::string n = pstrName;
    DWORD color;
    // Names compare case-sensitively here. A maxchar that is not a number reads as 0, which
    // ShowNative passes to EM_LIMITTEXT, where 0 means the EDIT window's largest limit.
    if (n == "maxchar") m_iMaxChar = atoi(value.c_str());
    else if (n == "password") m_bPassword = ParseUiBool(value);
    else if (n == "readonly") m_bReadOnly = ParseUiBool(value);
    else if (n == "tipvalue") m_sTipValue = value;
    else if (n == "tipvaluecolor") {
        if (ParseUiColor(value, color)) m_dwTipValueColor = color;
    } else return CLabelUI::SetAttribute(pstrName, value);
    return true;
}

void CEditUI::SetText(const std::string& text)
{
    m_sText = text;
    if (m_hNative) {
        // The EDIT window sends its change notice from inside SetWindowTextA; the flag makes
        // OnNativeChange ignore it, so text the program writes sends no textchanged.
        m_bSettingText = true;
        SetWindowTextA(m_hNative, text.c_str());
        m_bSettingText = false;
    }
    Invalidate();
}

void CEditUI::SetPos(const RECT& rc)
{
    CLabelUI::SetPos(rc);
    // A hidden typing window is left where it is; ShowNative places it again before showing it.
    if (m_hNative && IsWindowVisible(m_hNative)) {
        RECT r = NativeRect();
        MoveWindow(m_hNative, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void CEditUI::SetVisible(bool visible)
{
    if (!visible && IsFocused()) m_pManager->SetFocus(nullptr);
    CLabelUI::SetVisible(visible);
}

void CEditUI::SetEnabled(bool enabled)
{
    if (!enabled && IsFocused()) m_pManager->SetFocus(nullptr);
    CLabelUI::SetEnabled(enabled);
}

void CEditUI::SetMaxChar(int maxChar)
{
    m_iMaxChar = maxChar;
    if (m_hNative) SendMessageA(m_hNative, EM_LIMITTEXT, static_cast<WPARAM>(maxChar), 0);
}

void CEditUI::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
    if (m_hNative) SendMessageA(m_hNative, EM_SETREADONLY, readOnly, 0);
}

HWND CEditUI::GetNativeWindow() const
{
    return m_hNative && IsWindowVisible(m_hNative) ? m_hNative : nullptr;
}

CEditUI* CEditUI::FromNativeWindow(HWND hwnd)
{
    return static_cast<CEditUI*>(GetPropA(hwnd, kEditProp));
}

void CEditUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        // Only asks for the focus; the typing window appears on UIEVENT_SETFOCUS.
        if (IsEnabled() && m_pManager) m_pManager->SetFocus(this);
        break;
    case UIEVENT_BUTTONUP:
        break;
    case UIEVENT_SETFOCUS:
        ShowNative();
        Notify(UI_NOTIFY_SETFOCUS);
        break;
    case UIEVENT_KILLFOCUS:
        HideNative();
        Notify(UI_NOTIFY_KILLFOCUS);
        break;
    default:
        CLabelUI::DoEvent(event);
        break;
    }
}

RECT CEditUI::NativeRect() const
{
    RECT rc = TextRect();
    // The EDIT window draws from its top: give it one line's height, centred.
    int lineHeight = 16;
    HWND host = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    HDC dc = GetDC(host);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, m_pManager->GetFont(m_iFont));
        TEXTMETRICA tm;
        if (GetTextMetricsA(dc, &tm)) lineHeight = tm.tmHeight + 2;
        SelectObject(dc, old);
        ReleaseDC(host, dc);
    }
    int height = rc.bottom - rc.top;
    if (lineHeight < height) {
        rc.top += (height - lineHeight) / 2;
        rc.bottom = rc.top + lineHeight;
    }
    return rc;
}

void CEditUI::ShowNative()
{
    HWND host = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    if (!host) return;
    RECT r = NativeRect();
    if (!m_hNative) {
        // Created hidden (no WS_VISIBLE); password and read-only go into the style only here, at
        // first creation.
        DWORD style = WS_CHILD | ES_AUTOHSCROLL | (m_bPassword ? ES_PASSWORD : 0) | (m_bReadOnly ? ES_READONLY : 0);
        m_hNative = CreateWindowExA(0, "EDIT", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, host,
                                    nullptr, UiGetInstance(), nullptr);
        if (!m_hNative) {
            UiTrace("uilib: cannot create the typing window of %s\n", m_sName.c_str());
            return;
        }
        SetPropA(m_hNative, kEditProp, this);
    }
    // Each show reloads font, limit and text, since these may have changed while the window was
    // hidden.
    SendMessageA(m_hNative, WM_SETFONT, reinterpret_cast<WPARAM>(m_pManager->GetFont(m_iFont)), FALSE);
    SendMessageA(m_hNative, EM_LIMITTEXT, static_cast<WPARAM>(m_iMaxChar > 0 ? m_iMaxChar : 0), 0);
    m_bSettingText = true;
    SetWindowTextA(m_hNative, m_sText.c_str());
    m_bSettingText = false;
    MoveWindow(m_hNative, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    ShowWindow(m_hNative, SW_SHOW);
    ::SetFocus(m_hNative);
    SendMessageA(m_hNative, EM_SETSEL, 0, -1);
    // Repaints so that PaintText, which now sees a shown typing window, stops drawing the text
    // underneath.
    Invalidate();
}

void CEditUI::HideNative()
{
    if (m_hNative && !IsWindow(m_hNative)) m_hNative = nullptr;   // went with its window
    if (!m_hNative) return;
    // Reads back what was typed. The buffer has room for the terminator and is cut at the first
    // zero in case fewer characters came back.
    int length = GetWindowTextLengthA(m_hNative);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(m_hNative, &text[0], length + 1);
    text.resize(strlen(text.c_str()));
    m_sText = text;
    HWND host = ::GetParent(m_hNative);
    // The host takes the keyboard only when the typing window still has it, so a focus already
    // moved to another window stays there.
    if (::GetFocus() == m_hNative) ::SetFocus(host);
    ShowWindow(m_hNative, SW_HIDE);
    Invalidate();
}

void CEditUI::OnNativeChange()
{
    if (m_bSettingText || !m_hNative) return;
    int length = GetWindowTextLengthA(m_hNative);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(m_hNative, &text[0], length + 1);
    text.resize(strlen(text.c_str()));
    m_sText = text;
    Notify(UI_NOTIFY_TEXTCHANGED);
}

void CEditUI::OnNativeFocus(bool gained)
{
    if (!m_pManager) return;
    if (gained && !IsFocused()) m_pManager->SetFocus(this);
    // Focus went to another window: the control loses it too.
    if (!gained && IsFocused()) m_pManager->SetFocus(nullptr);
}

HBRUSH CEditUI::NativeBackgroundBrush()
{
    if (!m_hNativeBrush) {
        // Made once from the background colour: a colour with alpha 0 gives white, so 0x00FF0000
        // paints white while 0xFF336699 is used as it is. The brush lives until the destructor.
        DWORD bk = (m_dwBkColor >> 24) ? m_dwBkColor : 0xFFFFFFFF;
        m_hNativeBrush = CreateSolidBrush(UiArgbToColorRef(bk));
    }
    return m_hNativeBrush;
}

void CEditUI::PaintText(HDC hDC)
{
    // Nothing is drawn under a shown typing window.
    if (!m_pManager || GetNativeWindow()) return;
    HFONT font = m_pManager->GetFont(m_iFont);
    if (m_sText.empty()) {
        UiDrawText(hDC, TextRect(), m_sTipValue, m_dwTipValueColor, font, m_uTextStyle);
        return;
    }
    std::string shown = m_bPassword ? std::string(m_sText.size(), '*') : m_sText;
    UiDrawText(hDC, TextRect(), shown, EffectiveTextColor(), font, m_uTextStyle);
}
