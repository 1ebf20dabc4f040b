/*
 * A container that answers to "VerticalLayout". On each move it stores its rectangle and then
 * calls LayoutInLine(true).
 */
#include "ui_vertical_layout.h"

LPCSTR CVerticalLayoutUI::GetClass() const { return "VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "VerticalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetPos(const RECT& rc)
{
    CControlUI::SetPos(rc);
    LayoutInLine(true);
}
