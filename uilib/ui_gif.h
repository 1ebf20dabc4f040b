#pragma once
// CGifUI: an animated picture over the control's background image. Each frame
// stays for its own delay; SetGifImage("") stops the animation and removes it.
#include "ui_control.h"
#include <memory>
#include "ui_render.h"

class CGifUI : public CControlUI {
public:
    ~CGifUI() override;
    LPCSTR GetClass() const override;
    void* GetInterface(LPCSTR pstrName) override;
    bool SetAttribute(LPCSTR pstrName, const std::string& value) override;
    void DoInit() override;
    void DoEvent(TEventUI& event) override;

    // Loads and starts a GIF from the skin; "" (or a file that does not decode) stops it.
    void SetGifImage(const std::string& file);
    const std::string& GetGifImage() const { return m_sGifImage; }
    bool IsPlaying() const;
    int GetFrameCount() const { return m_gif ? static_cast<int>(m_gif->Count()) : 0; }
    int GetCurrentFrame() const { return m_iFrame; }
    UINT GetFrameDelay(int frame) const;

protected:
    void PaintStatusImage(HDC hDC) override;

private:
    void StartTimer();
    void Stop();

    std::string m_sGifImage;
    std::shared_ptr<const UiGifFrames> m_gif;   // one per window (the paint manager keeps it), frames decoded as shown
    int m_iFrame = 0;
    bool m_bAutoPlay = true;
};
