/*
 * Label that draws its text left-aligned from the top, with word wrapping, and answers to the
 * "Text" interface.
 */
#include "ui_text.h"

CTextUI::CTextUI() { m_uTextStyle = DT_LEFT | DT_TOP | DT_WORDBREAK; }

LPCSTR CTextUI::GetClass() const { return "TextUI"; }

void* CTextUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "Text") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}
