#pragma once
// CEditUI: single-line text entry. While it has the focus a child EDIT window
// does the typing; otherwise the control draws its text (or its placeholder when
// empty). Sends "setfocus", "killfocus" and, for each change the user makes,
// "textchanged"; SetText from the program sends nothing.
#include "ui_label.h"

class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;
    void SetText(const std::string& text) override;
    void SetPos(const RECT& rc) override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;
    bool IsFocusable() const override { return IsEnabled(); }

    void SetMaxChar(int maxChar);
    void SetPasswordMode(bool password) { m_bPassword = password; Invalidate(); }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    const std::string& GetTipValue() const { return m_sTipValue; }
    void SetTipValue(const std::string& tip) { m_sTipValue = tip; Invalidate(); }

    // The typing window while focused, else nullptr.
    HWND GetNativeWindow() const;
    // From the paint manager: notifications of the typing window.
    static CEditUI* FromNativeWindow(HWND hwnd);
    void OnNativeChange();
    void OnNativeFocus(bool gained);
    HBRUSH NativeBackgroundBrush();

protected:
    void PaintText(HDC hDC) override;

private:
    void ShowNative();
    void HideNative();
    RECT NativeRect() const;

    HWND m_hNative = nullptr;
    HBRUSH m_hNativeBrush = nullptr;
    bool m_bSettingText = false;
    bool m_bPassword = false;
    bool m_bReadOnly = false;
    int m_iMaxChar = 255;
    std::string m_sTipValue;
    DWORD m_dwTipValueColor = 0xFFBAC0C5;
};
