#pragma once
// Decoding images (PNG in the process, see ui_png.h; the rest with GDI+) and
// drawing images, fills, borders and text into a DC.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <memory>
#include <string>
#include <vector>
#include "ui_attributes.h"

// Starts GDI+ once per process (it stays up until the process ends).
void UiStartGdiplus();

// Decodes PNG (ui_png.h), or with GDI+ GIF (first frame), ICO, BMP or JPEG
// bytes, into a 32-bit ARGB bitmap.
std::unique_ptr<Gdiplus::Bitmap> UiDecodeImage(const std::string& bytes);

// The frames of an animated GIF and each frame's delay in milliseconds. A
// frame is decoded (to 32-bit ARGB) the first time it is asked for and kept;
// until then only the compressed file is held, and it goes once every frame
// is decoded. Used on one thread (the UI thread of the window that shows it).
class UiGifFrames {
public:
    UiGifFrames();
    ~UiGifFrames();
    UiGifFrames(const UiGifFrames&) = delete;
    UiGifFrames& operator=(const UiGifFrames&) = delete;

    size_t Count() const { return m_delaysMs.size(); }
    UINT DelayMs(size_t frame) const { return frame < m_delaysMs.size() ? m_delaysMs[frame] : 0; }
    // The frame, decoded now when it is asked for the first time; nullptr when
    // it does not decode.
    Gdiplus::Bitmap* Frame(size_t frame) const;
    size_t DecodedCount() const;

private:
    friend bool UiDecodeGif(const std::string& bytes, UiGifFrames& gif);
    struct Source;
    mutable std::unique_ptr<Source> m_source;
    mutable std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_frames;
    mutable std::vector<bool> m_failed;
    std::vector<UINT> m_delaysMs;
};
// Reads the GIF's frame count and delays and decodes its first frame; false
// when that frame does not decode.
bool UiDecodeGif(const std::string& bytes, UiGifFrames& gif);
// A GIF of the skin, read and decoded; nullptr when it is missing or does not decode.
std::shared_ptr<const UiGifFrames> UiLoadGif(const std::string& file);

// The rectangle of the image that a spec's source selects, clipped to the image;
// empty when it lies outside.
RECT UiSourceRect(const UiImageSpec& spec, int imageWidth, int imageHeight);

// Fills or outlines a rectangle (optionally with round corners) in an ARGB colour;
// a colour with zero alpha draws nothing.
void UiFillRect(HDC hdc, const RECT& rc, DWORD argb, int round);
void UiDrawBorder(HDC hdc, const RECT& rc, DWORD argb, int size, int round);
// Draws the selected part of an image into the control rectangle (or the spec's
// dest inside it), stretching the middle and keeping the corner borders.
void UiDrawImage(HDC hdc, Gdiplus::Bitmap* image, const RECT& rcControl, const UiImageSpec& spec);
// ANSI text clipped to rc; only the colour's RGB part counts.
void UiDrawText(HDC hdc, const RECT& rc, const std::string& text, DWORD argb, HFONT font, UINT dtStyle);
// 0xAARRGGBB to a GDI colour.
COLORREF UiArgbToColorRef(DWORD argb);
