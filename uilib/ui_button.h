#pragma once
// CButtonUI: a clickable label with one image per state (normal, hot, pushed,
// disabled). Releasing the mouse over the button it was pressed on sends "click".
#include "ui_label.h"

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;
    void DoEvent(TEventUI& event) override;
    void SetEnabled(bool enabled = true) override;
    bool IsFocusable() const override { return IsEnabled(); }
    bool PressByKey() override;

    const std::string& GetNormalImage() const { return m_sNormalImage; }
    void SetNormalImage(const std::string& image);
    const std::string& GetHotImage() const { return m_sHotImage; }
    void SetHotImage(const std::string& image);
    const std::string& GetPushedImage() const { return m_sPushedImage; }
    void SetPushedImage(const std::string& image);
    const std::string& GetDisabledImage() const { return m_sDisabledImage; }
    void SetDisabledImage(const std::string& image);
    void SetHotTextColor(DWORD argb) { m_dwHotTextColor = argb; Invalidate(); }
    void SetPushedTextColor(DWORD argb) { m_dwPushedTextColor = argb; Invalidate(); }

    bool IsHot() const { return m_bHot; }
    bool IsPushed() const { return m_bPushed; }
    // The image reference drawn for the current state ("" for none).
    std::string CurrentStateImage() const;
    // What a click does: buttons notify "click"; options also change selection.
    virtual void Activate();

protected:
    void PaintStatusImage(HDC hDC) override;
    DWORD StateTextColor() const override;

    std::string m_sNormalImage, m_sHotImage, m_sPushedImage, m_sDisabledImage;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    bool m_bHot = false;
    bool m_bPushed = false;
};
