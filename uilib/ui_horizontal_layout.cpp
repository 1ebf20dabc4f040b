/*
 * Lays children out left to right: SetPos stores the control's own rectangle, then hands the
 * children to the container's inline layout.
 */
#include "ui_horizontal_layout.h"

LPCSTR CHorizontalLayoutUI::GetClass() const { return "HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "HorizontalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(const RECT& rc)
{
    CControlUI::SetPos(rc);
    LayoutInLine(false);
}
