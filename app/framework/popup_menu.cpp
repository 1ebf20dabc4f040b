/*
 * Owns one menu loaded from the resources and destroys it with the object. ShowAtCursor tracks any
 * menu handle modally and then posts WM_NULL to the owner.
 */
#include "popup_menu.h"

CPopupMenu::~CPopupMenu() {
    if (m_hMenu) DestroyMenu(m_hMenu);
}

bool CPopupMenu::LoadFromResource(UINT resourceId) {
    // A reload frees the previous menu first; a failed load leaves the object with no menu.
    if (m_hMenu) DestroyMenu(m_hMenu);
    m_hMenu = ::LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId));
    return m_hMenu != nullptr;
}

HMENU CPopupMenu::GetSubMenu(int index) const {
    return m_hMenu ? ::GetSubMenu(m_hMenu, index) : nullptr;
}

void CPopupMenu::CheckItem(HMENU menu, UINT commandId, bool checked) const {
    CheckMenuItem(menu, commandId, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CPopupMenu::ShowAtCursor(HMENU menu, HWND owner) {
    if (!menu) return;
    POINT cursor;
    GetCursorPos(&cursor);
    SetForegroundWindow(owner);
    TrackPopupMenu(menu, TPM_LEFTALIGN, cursor.x, cursor.y, 0, owner, nullptr);
    PostMessageA(owner, WM_NULL, 0, 0);  // lets the menu close properly on every shell
}
