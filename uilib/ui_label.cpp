/*
 * Draws the label's text in its text rectangle with the manager's font for m_iFont and the state
 * colour; it draws nothing without text or a manager.
 */
#include "ui_label.h"
#include "ui_paint_manager.h"
#include "ui_render.h"

LPCSTR CLabelUI::GetClass() const { return "LabelUI"; }

void* CLabelUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "Label") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

void CLabelUI::PaintText(HDC hDC)
{
    if (m_sText.empty() || !m_pManager) return;
    UiDrawText(hDC, TextRect(), m_sText, StateTextColor(), m_pManager->GetFont(m_iFont), m_uTextStyle);
}
