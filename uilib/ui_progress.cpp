/*
 * Implements the progress bar on top of the label. Skin attributes set the range, value and
 * foreground colour or image, and the setters repaint. Painting the status layer fills the left
 * share of the control that FilledWidth gives, then draws the foreground image cropped to the same
 * share.
 */
#include "ui_progress.h"
#include <gdiplus.h>
#include "ui_attributes.h"
#include "ui_paint_manager.h"
#include "ui_render.h"

CProgressUI::CProgressUI() { m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

LPCSTR CProgressUI::GetClass() const { return "ProgressUI"; }

void* CProgressUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "Progress") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

bool CProgressUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    std::string n = pstrName;
    DWORD color;
    // min, max and value from the skin are stored as given, without the clamping that SetValue
    // applies; FilledWidth clamps when drawing.
    if (n == "min") m_nMin = atoi(value.c_str());
    else if (n == "max") m_nMax = atoi(value.c_str());
    else if (n == "value") m_nValue = atoi(value.c_str());
    else if (n == "foreimage") m_sForeImage = value;
    else if (n == "forecolor") {
        if (ParseUiColor(value, color)) m_dwForeColor = color;
    } else return CLabelUI::SetAttribute(pstrName, value);
    return true;
}

void CProgressUI::SetMinValue(int value) { m_nMin = value; Invalidate(); }
void CProgressUI::SetMaxValue(int value) { m_nMax = value; Invalidate(); }

void CProgressUI::SetValue(int value)
{
    if (value < m_nMin) value = m_nMin;
    if (value > m_nMax) value = m_nMax;
    // An unchanged value skips the repaint.
    if (value == m_nValue) return;
    m_nValue = value;
    Invalidate();
}

int CProgressUI::FilledWidth(int barWidth) const
{
    // An empty or inverted range, or no width, fills nothing, which also keeps the division below
    // from dividing by zero.
    if (m_nMax <= m_nMin || barWidth <= 0) return 0;
    int value = m_nValue < m_nMin ? m_nMin : (m_nValue > m_nMax ? m_nMax : m_nValue);
    // Width 200, range 0..100 and value 30 give 200*30/100 = 60 pixels; the 64-bit product keeps a
    // large width times a large range from overflowing int.
    return static_cast<int>(static_cast<long long>(barWidth) * (value - m_nMin) / (m_nMax - m_nMin));
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    int filled = FilledWidth(m_rcItem.right - m_rcItem.left);
    if (filled <= 0) return;
    RECT rcFill = {m_rcItem.left, m_rcItem.top, m_rcItem.left + filled, m_rcItem.bottom};
    UiFillRect(hDC, rcFill, m_dwForeColor, m_nBorderRound);
    UiImageSpec spec;
    if (m_sForeImage.empty() || !m_pManager || !ParseUiImageSpec(m_sForeImage, spec)) return;
    Gdiplus::Bitmap* image = m_pManager->GetImage(spec.file);
    if (!image) return;
    // The image shows as much of itself as the bar is filled.
    RECT src = UiSourceRect(spec, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    // The image's source width scales by the same share: a 300-pixel-wide image on a 200-pixel bar
    // filled 60 pixels shows its left 90 pixels.
    src.right = src.left + static_cast<LONG>(static_cast<long long>(src.right - src.left) * filled /
                                             (m_rcItem.right - m_rcItem.left));
    if (src.right <= src.left) return;
    spec.hasSource = true;
    spec.source = src;
    spec.hasDest = true;
    // dest is relative to the control: the filled width over the full height. The corner is
    // cleared so the crop stretches as one piece rather than as nine parts.
    spec.dest = {0, 0, filled, m_rcItem.bottom - m_rcItem.top};
    spec.corner = {0, 0, 0, 0};
    UiDrawImage(hDC, image, m_rcItem, spec);
}
