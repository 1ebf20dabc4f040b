/*
 * Plays an animated GIF as the control's status image. SetGifImage loads the frames, either
 * through the paint manager's cache or directly when there is no manager yet. The `gifimage`
 * attribute and a `bkimage` ending in .gif both lead to SetGifImage. One paint-manager timer
 * drives playback: each tick moves m_iFrame to the next frame, re-arms the timer with that frame's
 * own delay and invalidates only the control's rectangle. PaintStatusImage then draws the current
 * frame over m_rcItem. DoInit starts the timer for a GIF set before the control had a window, and
 * Stop clears the timer, frames, name and frame index together.
 */
#include "ui_gif.h"
#include <gdiplus.h>
#include "ui_attributes.h"
#include "ui_paint_manager.h"
#include "ui_resources.h"

namespace {
// Timer id local to this control: the paint manager maps each (control, id) pair to its own native
// timer, so other controls may also use 1.
const UINT kFrameTimer = 1;

bool EndsWithGif(const std::string& name)
{
    return name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".gif") == 0;
}
}  // namespace

CGifUI::~CGifUI()
{
    if (m_pManager) m_pManager->KillTimers(this);
}

LPCSTR CGifUI::GetClass() const { return "GifAnimUI"; }

void* CGifUI::GetInterface(LPCSTR pstrName)
{
    if (_stricmp(pstrName, "GifAnim") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

bool CGifUI::SetAttribute(LPCSTR pstrName, const std::string& value)
{
    std::string n = pstrName;
    if (n == "autoplay") {
        m_bAutoPlay = ParseUiBool(value);
        return true;
    }
    // A .gif given as background is this control's animation.
    if (n == "gifimage" || (n == "bkimage" && EndsWithGif(value))) {
        SetGifImage(value);
        return true;
    }
    return CControlUI::SetAttribute(pstrName, value);
}

void CGifUI::SetGifImage(const std::string& file)
{
    // Stopping first means an empty name or a failed load leaves no frames, name or timer from the
    // previous GIF.
    Stop();
    if (file.empty()) return;
    m_gif = m_pManager ? m_pManager->GetGif(file) : UiLoadGif(file);
    if (!m_gif) {
        UiTrace("uilib: GIF %s cannot be shown\n", file.c_str());
        return;
    }
    m_sGifImage = file;
    m_iFrame = 0;
    StartTimer();
    Invalidate();
}

bool CGifUI::IsPlaying() const
{
    return m_pManager && m_pManager->HasTimer(const_cast<CGifUI*>(this), kFrameTimer);
}

UINT CGifUI::GetFrameDelay(int frame) const
{
    return frame >= 0 && m_gif ? m_gif->DelayMs(static_cast<size_t>(frame)) : 0;
}

void CGifUI::DoInit()
{
    if (m_gif && !IsPlaying()) StartTimer();
}

void CGifUI::StartTimer()
{
    // A single frame or autoplay off needs no timer; without a manager or window the timer waits
    // for DoInit to call this again.
    if (!m_bAutoPlay || !m_gif || m_gif->Count() < 2 || !m_pManager || !m_pManager->GetPaintWindow()) return;
    m_pManager->KillTimer(this, kFrameTimer);
    m_pManager->SetTimer(this, kFrameTimer, GetFrameDelay(m_iFrame));
}

void CGifUI::Stop()
{
    if (m_pManager) m_pManager->KillTimer(this, kFrameTimer);
    m_gif.reset();
    m_sGifImage.clear();
    m_iFrame = 0;
    Invalidate();
}

void CGifUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVENT_TIMER && event.wParam == kFrameTimer) {
        if (!m_gif) return;
        // Wraps to 0 after the last frame: with 3 frames, frame 2 is followed by frame 0.
        m_iFrame = (m_iFrame + 1) % GetFrameCount();
        StartTimer();   // the next frame has its own delay
        // Only the animation is drawn again at each frame, and only when shown.
        if (m_pManager && IsShown()) m_pManager->Invalidate(m_rcItem);
        return;
    }
    CControlUI::DoEvent(event);
}

void CGifUI::PaintStatusImage(HDC hDC)
{
    if (!m_gif) return;
    UiImageSpec whole;
    Gdiplus::Bitmap* frame = m_gif->Frame(static_cast<size_t>(m_iFrame));
    if (frame) UiDrawImage(hDC, frame, m_rcItem, whole);
}
