#pragma once
// COptionUI: a button with a selected state. Options of one group form a radio
// set: selecting one clears the others. A click sends "click", and
// "selectchanged" when the state changed.
#include "ui_button.h"

class COptionUI : public CButtonUI {
public:
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;
    void Activate() override;

    bool IsSelected() const { return m_bSelected; }
    void Selected(bool bSelected);
    const std::string& GetGroup() const { return m_sGroup; }
    void SetSelectedImage(const std::string& image) { m_sSelectedImage = image; Invalidate(); }

protected:
    void PaintStatusImage(HDC hDC) override;

private:
    std::string m_sGroup;
    std::string m_sSelectedImage;
    bool m_bSelected = false;
};
