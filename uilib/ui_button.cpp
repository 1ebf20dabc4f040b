/*
 * Makes a label clickable with one image per state, tracked by hot and pushed flags that mouse
 * events set and clear. A release counts as a click only when the same button was pressed, is
 * still enabled and shown, and the pointer is still inside it. The current state picks both the
 * image and the text colour, falling back to plainer states when one is not set. PressByKey gives
 * keyboard activation through the same Activate path.
 */
#include "ui_button.h"
#include "ui_attributes.h"

// Buttons centre their text on one line unless attributes say otherwise.
CButtonUI::CButtonUI() { m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

LPCSTR CButtonUI::GetClass() const { return "ButtonUI"; }

void* CButtonUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "Button") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

bool CButtonUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    std::string n = pstrName;
    DWORD color;
    // Colour attributes are taken only when they parse, but a known name is consumed either way;
    // unknown names go to the label.
    if (n == "normalimage") m_sNormalImage = value;
    else if (n == "hotimage") m_sHotImage = value;
    else if (n == "pushedimage") m_sPushedImage = value;
    else if (n == "disabledimage") m_sDisabledImage = value;
    else if (n == "hottextcolor") {
        if (ParseUiColor(value, color)) m_dwHotTextColor = color;
    } else if (n == "pushedtextcolor") {
        if (ParseUiColor(value, color)) m_dwPushedTextColor = color;
    } else return CLabelUI::SetAttribute(pstrName, value);
    return true;
}

void CButtonUI::SetNormalImage(const std::string& image) { m_sNormalImage = image; Invalidate(); }
void CButtonUI::SetHotImage(const std::string& image) { m_sHotImage = image; Invalidate(); }
void CButtonUI::SetPushedImage(const std::string& image) { m_sPushedImage = image; Invalidate(); }
void CButtonUI::SetDisabledImage(const std::string& image) { m_sDisabledImage = image; Invalidate(); }

void CButtonUI::SetEnabled(bool enabled)
{
    // Dropping hot and pushed here keeps a re-enabled button from coming back drawn hot or
    // pressed.
    if (!enabled) m_bHot = m_bPushed = false;
    CLabelUI::SetEnabled(enabled);
}

void CButtonUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        if (IsEnabled()) { m_bHot = true; Invalidate(); }
        break;
    case UIEVENT_MOUSELEAVE:
        // Cleared whether or not the button is enabled, so a hot state never outlives the pointer
        // leaving.
        m_bHot = false;
        Invalidate();
        break;
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) { m_bPushed = true; Invalidate(); }
        break;
    case UIEVENT_BUTTONUP: {
        // Read before clearing: only a press that started on this button may become a click.
        bool wasPushed = m_bPushed;
        m_bPushed = false;
        Invalidate();
        // Activate may close or rebuild the window: nothing touches this control after it.
        if (wasPushed && IsEnabled() && IsShown() && PtInRect(&m_rcItem, event.ptMouse)) Activate();
        break;
    }
    default:
        CLabelUI::DoEvent(event);
        break;
    }
}

void CButtonUI::Activate() { Notify(UI_NOTIFY_CLICK); }

bool CButtonUI::PressByKey()
{
    if (!IsEnabled() || !IsShown()) return false;
    Activate();
    return true;
}

std::string CButtonUI::CurrentStateImage() const
{
    // Disabled with no disabled image falls back to the normal one.
    if (!IsEnabled()) return m_sDisabledImage.empty() ? m_sNormalImage : m_sDisabledImage;
    if (m_bPushed && !m_sPushedImage.empty()) return m_sPushedImage;
    // Pushed without a pushed image shows the hot image, then the normal one; e.g. pushed with
    // only normal and hot set gives the hot image.
    if ((m_bHot || m_bPushed) && !m_sHotImage.empty()) return m_sHotImage;
    return m_sNormalImage;
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    std::string image = CurrentStateImage();
    if (!image.empty()) DrawImage(hDC, image);
}

DWORD CButtonUI::StateTextColor() const
{
    // A colour of 0 counts as unset, so the next state's colour is used.
    if (IsEnabled() && m_bPushed && m_dwPushedTextColor) return m_dwPushedTextColor;
    if (IsEnabled() && (m_bHot || m_bPushed) && m_dwHotTextColor) return m_dwHotTextColor;
    // With neither override in effect, the normal or disabled text colour.
    return EffectiveTextColor();
}
