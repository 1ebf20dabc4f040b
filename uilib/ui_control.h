#pragma once
// CControlUI: the base of every control. A control belongs to one paint manager
// (one window) and is used only on that window's thread. Containers own their
// children; the paint manager owns the root.
#include <windows.h>
#include <string>
#include "ui_defs.h"

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();

    // "ControlUI", "ButtonUI", ...: the class name a skin element maps to.
    virtual LPCSTR GetClass() const;
    // Returns this control when it is of (or derives from) the named kind ("Button", "Container"...).
    virtual void* GetInterface(LPCSTR pstrName);

    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& name) { m_sName = name; }
    virtual std::string GetText() const { return m_sText; }
    virtual void SetText(const std::string& text);
    const std::string& GetToolTip() const { return m_sToolTip; }
    void SetToolTip(const std::string& tip) { m_sToolTip = tip; }

    // Colours are 0xAARRGGBB; text uses the RGB part.
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD argb);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD argb);
    DWORD GetBkColor() const { return m_dwBkColor; }
    void SetBkColor(DWORD argb);
    void SetBorderColor(DWORD argb);
    void SetBorderSize(int size);
    void SetBorderRound(int radius);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);   // index into the window's <Font> list; -1: the default font
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT dtStyle);
    void SetTextPadding(const RECT& rc);
    // Image reference: file name or "file='x.png' source='l,t,r,b'"; "" removes it.
    const std::string& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(const std::string& image);

    // Own visibility flag; IsShown also requires every ancestor to be visible.
    virtual bool IsVisible() const { return m_bVisible; }
    virtual void SetVisible(bool visible = true);
    bool IsShown() const;
    bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled = true);
    bool IsFocused() const;

    // Position in the window's client area, set by the parent's layout.
    const RECT& GetPos() const { return m_rcItem; }
    virtual void SetPos(const RECT& rc);
    // Fixed size; 0 means "share the parent's free space".
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    void SetFixedHeight(int cy);
    const RECT& GetPadding() const { return m_rcPadding; }
    void SetPadding(const RECT& rc);
    // A floating control sits at a rectangle relative to its parent's top-left
    // corner; a right (bottom) edge not beyond the left (top) one takes the fixed
    // width (height) instead.
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool bFloat = true);
    const RECT& GetFloatPos() const { return m_rcFloat; }
    void SetFloatPos(const RECT& rc);

    // Sets one skin attribute (value already in the ANSI code page). Returns
    // false for an attribute this control does not know.
    virtual bool SetAttribute(LPCSTR pstrName, const std::string& value);

    CControlUI* GetParent() const { return m_pParent; }
    CPaintManagerUI* GetManager() const { return m_pManager; }
    // Attaches this control (and its children) to a window.
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent);
    // Called once the control's window exists (after AttachDialog or Add).
    virtual void DoInit() {}

    // The deepest visible control at a client point, or nullptr.
    virtual CControlUI* FindControlAt(POINT pt);
    // The first control of this subtree with the given name (case-sensitive), or nullptr.
    virtual CControlUI* FindByName(const std::string& name);
    // Calls fn for this control and every descendant, parents first.
    virtual void ForEach(void (*fn)(CControlUI*, void*), void* data);

    virtual void DoEvent(TEventUI& event);
    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    // True for controls that take keyboard focus.
    virtual bool IsFocusable() const { return false; }
    // What a keyboard press (Return or Space) on the focused control does; false when
    // the control has no such action. The call may close or rebuild the window.
    virtual bool PressByKey() { return false; }

    // Keyboard and screen-reader attributes of the skin (see SKIN_FORMAT.md).
    bool IsAutoFocus() const { return m_bAutoFocus; }
    bool IsCancel() const { return m_bCancel; }
    const std::string& GetAccName() const { return m_sAccName; }
    bool IsLive() const { return m_bLive; }
    bool IsAlert() const { return m_bAlert; }
    // The window-wide number screen readers know this control by (0: none yet).
    int GetAccId() const { return m_iAccId; }
    void SetAccId(int id) { m_iAccId = id; }

    // Requests a new layout and redraw of the window. A control off screen (it
    // or an ancestor hidden, or not yet in the window's tree) changes no pixel:
    // its change only marks the layout stale, and its rectangle is not painted
    // again. Showing it (SetVisible, a tab switch) lays out and paints anew.
    void NeedUpdate();
    void Invalidate();
    // Visible with every ancestor and in the window's tree.
    bool IsOnScreen() const;

protected:
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC /*hDC*/) {}
    virtual void PaintText(HDC /*hDC*/) {}
    // Containers draw their children here, clipped to the part being painted.
    virtual void PaintChildren(HDC /*hDC*/, const RECT& /*rcClip*/) {}
    virtual void PaintBorder(HDC hDC);
    // Draws an image reference inside this control; false when it cannot be drawn.
    bool DrawImage(HDC hDC, const std::string& image);
    void Notify(LPCSTR type, WPARAM wParam = 0, LPARAM lParam = 0);
    // The text rectangle: the control minus the text padding.
    RECT TextRect() const;
    DWORD EffectiveTextColor() const;

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    std::string m_sName;
    std::string m_sText;
    std::string m_sToolTip;
    std::string m_sBkImage;
    RECT m_rcItem = {0, 0, 0, 0};
    RECT m_rcPadding = {0, 0, 0, 0};
    RECT m_rcFloat = {0, 0, 0, 0};
    RECT m_rcTextPadding = {0, 0, 0, 0};
    SIZE m_cxyFixed = {0, 0};
    bool m_bFloat = false;
    bool m_bVisible = true;
    bool m_bEnabled = true;
    DWORD m_dwBkColor = 0;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;
    int m_nBorderRound = 0;
    DWORD m_dwTextColor = 0xFF000000;
    DWORD m_dwDisabledTextColor = 0xFFA7A6AA;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    std::string m_sAccName;
    bool m_bAutoFocus = false;
    bool m_bCancel = false;
    bool m_bLive = false;
    bool m_bAlert = false;
    int m_iAccId = 0;
};
