/*
 * A button with a selected state and radio-group behaviour. Selecting an option that has a group
 * name walks the whole tree from the manager's root and clears every other selected option of that
 * group, then sends `selectchanged`. Activate either selects or toggles, then sends `click`.
 * PaintStatusImage swaps in the selected image while the option is enabled.
 */
#include "ui_option.h"
#include "ui_attributes.h"
#include "ui_paint_manager.h"

LPCSTR COptionUI::GetClass() const { return "OptionUI"; }

void* COptionUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "Option") == 0) return this;
    return CButtonUI::GetInterface(pstrName);
}

bool COptionUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    // The `selected` attribute stores the flag only: it clears no other option of the group and
    // sends no notification.
    if (strcmp(pstrName, "group") == 0) m_sGroup = value;
    else if (strcmp(pstrName, "selected") == 0) m_bSelected = ParseUiBool(value);
    else if (strcmp(pstrName, "selectedimage") == 0) m_sSelectedImage = value;
    else return CButtonUI::SetAttribute(pstrName, value);
    return true;
}

void COptionUI::Selected(bool bSelected)
{
    // An unchanged state sends nothing, so clicking an already selected grouped option sends
    // `click` but not `selectchanged`.
    if (m_bSelected == bSelected) return;
    m_bSelected = bSelected;
    if (bSelected && !m_sGroup.empty() && m_pManager && m_pManager->GetRoot()) {
        struct Ctx { COptionUI* self; } ctx = {this};
        m_pManager->GetRoot()->ForEach(
            [](CControlUI* c, void* data) {
                COptionUI* self = static_cast<Ctx*>(data)->self;
                COptionUI* other = static_cast<COptionUI*>(c->GetInterface("Option"));
                if (other && other != self && other->m_sGroup == self->m_sGroup && other->m_bSelected) {
                    other->m_bSelected = false;
                    other->Invalidate();
                }
            },
            &ctx);
    }
    Invalidate();
    Notify(UI_NOTIFY_SELECTCHANGED);
}

void COptionUI::Activate()
{
    // A grouped option stays selected when clicked again; a lone one toggles.
    if (m_sGroup.empty()) Selected(!m_bSelected);
    else Selected(true);
    Notify(UI_NOTIFY_CLICK);
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_bSelected && !m_sSelectedImage.empty() && IsEnabled()) DrawImage(hDC, m_sSelectedImage);
    else CButtonUI::PaintStatusImage(hDC);
}
