#pragma once
// A menu loaded from the program's resources, shown as a pop-up at the cursor.
#include <windows.h>

class CPopupMenu {
public:
    ~CPopupMenu();
    bool LoadFromResource(UINT resourceId);
    // The sub-menu at index, or nullptr.
    HMENU GetSubMenu(int index) const;
    void CheckItem(HMENU menu, UINT commandId, bool checked) const;
    // Shows menu at the cursor, left-aligned, owned by owner; the chosen
    // command reaches the owner later as WM_COMMAND. The owner is made the
    // foreground window first, or the menu does not close when the user
    // clicks elsewhere.
    static void ShowAtCursor(HMENU menu, HWND owner);

private:
    HMENU m_hMenu = nullptr;
};
