#pragma once
// PNG files decoded in the process itself, without the platform's codecs:
// under Wine, GDI+'s first PNG loads the imaging codecs and reads every
// codec's registration from the registry (15-20 ms and 1 MB before the first
// frame can show), and each further PNG pays a codec look-up. The skins'
// images are PNG; GIF animations and icons still go through GDI+.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// Largest width or height, and largest number of pixels, taken; more in a
// skin is a damaged or hostile file, not a picture.
constexpr int kUiMaxImageSide = 8192;
constexpr int64_t kUiMaxImagePixels = 16 << 20;

// Rows top to bottom, each pixel B, G, R, A (not premultiplied): the memory
// order of GDI+'s PixelFormat32bppARGB.
class UiPixels {
public:
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const uint8_t* Row(int y) const { return m_bgra.get() + static_cast<size_t>(y) * m_width * 4; }
    // 0xAARRGGBB.
    uint32_t At(int x, int y) const
    {
        uint32_t pixel;
        memcpy(&pixel, Row(y) + static_cast<size_t>(x) * 4, 4);
        return pixel;
    }

private:
    friend bool UiDecodePng(const std::string& bytes, UiPixels& out);
    struct Release {
        void operator()(uint8_t* pixels) const;
    };
    std::unique_ptr<uint8_t, Release> m_bgra;
    int m_width = 0;
    int m_height = 0;
};

bool UiIsPng(const std::string& bytes);

// False (and out empty) for a file that is no PNG, is damaged or cut off, or
// is larger than the limits above.
bool UiDecodePng(const std::string& bytes, UiPixels& out);
