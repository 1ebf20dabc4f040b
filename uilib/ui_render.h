#pragma once
// Decoding images with GDI+ and drawing images, fills, borders and text into a DC.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <memory>
#include <string>
#include <vector>
#include "ui_attributes.h"

// Starts GDI+ once per process (it stays up until the process ends).
void UiStartGdiplus();

// Decodes PNG, GIF (first frame), ICO, BMP or JPEG bytes into a 32-bit ARGB copy.
std::unique_ptr<Gdiplus::Bitmap> UiDecodeImage(const std::string& bytes);

// The frames of an animated GIF and each frame's delay in milliseconds. A frame
// that cannot be selected ends the list; false when no frame decodes at all.
struct UiGifFrames {
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames;
    std::vector<UINT> delaysMs;
};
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
