#pragma once
// CProgressUI: a bar filled from the left in proportion to value within [min, max],
// with a colour and/or an image; the text (if any) is drawn over it.
#include "ui_label.h"

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;

    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int value);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int value);
    int GetValue() const { return m_nValue; }
    // Clamped to [min, max].
    void SetValue(int value);
    void SetForeImage(const std::string& image) { m_sForeImage = image; Invalidate(); }
    // Width in pixels of the filled part for a bar of the given width.
    int FilledWidth(int barWidth) const;

protected:
    void PaintStatusImage(HDC hDC) override;

private:
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    std::string m_sForeImage;
    DWORD m_dwForeColor = 0;
};
