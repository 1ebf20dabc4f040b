/*
 * Decodes PNG bytes held in memory into a UiPixels buffer in B, G, R, A order, using stb_image
 * built for PNG only and without file or float paths. UiIsPng checks the eight-byte signature.
 * UiDecodePng reads the header first and refuses oversized images, then decodes to four channels
 * and swaps red and blue in place. The stb buffer is handed to UiPixels, whose Release deleter
 * frees it with stbi_image_free.
 */
#include "ui_png.h"

#include <climits>
#include <cstring>
#include <utility>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
// stb_image refuses any width or height above this while reading the header, so both the info and
// the load call fail on such files.
#define STBI_MAX_DIMENSIONS kUiMaxImageSide
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

void UiPixels::Release::operator()(uint8_t* pixels) const
{
    stbi_image_free(pixels);
}

bool UiIsPng(const std::string& bytes)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    return bytes.size() >= 8 && memcmp(bytes.data(), kSignature, 8) == 0;
}

bool UiDecodePng(const std::string& bytes, UiPixels& out)
{
    out.m_bgra.reset();
    out.m_width = out.m_height = 0;
    // Larger inputs are refused because stb takes the length as an int.
    if (!UiIsPng(bytes) || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    const stbi_uc* file = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    // The header first: the size is known before anything is allocated.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(file, size, &width, &height, &channels)) return false;
    // An 8192 by 8192 file passes the side limit but has 64 Mi pixels, four times the 16 Mi cap,
    // so it is refused here before anything is allocated.
    if (static_cast<int64_t>(width) * height > kUiMaxImagePixels) return false;
    stbi_uc* rgba = stbi_load_from_memory(file, size, &width, &height, &channels, 4);
    if (!rgba) return false;
    // R, G, B, A in memory becomes B, G, R, A, in place.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (stbi_uc* p = rgba; p != rgba + count * 4; p += 4) std::swap(p[0], p[2]);
    out.m_bgra.reset(rgba);
    out.m_width = width;
    out.m_height = height;
    return true;
}
