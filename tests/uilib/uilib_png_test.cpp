// PNG decoding: each kind of PNG a skin may hold, read pixel-exact, and the
// files that must be refused before anything large is allocated.
#include <gtest/gtest.h>

#include "test_support.h"
#include "ui_png.h"
#include "ui_render.h"

namespace {

std::string StagedFile(const char* name)
{
    return ReadFileBytes(std::string(UILIB_FIXTURE_DIR) + "/stage/" + name);
}

}  // namespace

TEST(PngDecoding, EachKindOfPngReadsPixelExact)
{
    struct Case {
        const char* file;
        int width, height;
        int x, y;
        uint32_t argb;
    } cases[] = {
        {"rgba.png", 2, 1, 0, 0, 0x80FF0000},        // alpha kept, not premultiplied
        {"rgba.png", 2, 1, 1, 0, 0xFF0000FF},
        {"palette.png", 2, 1, 0, 0, 0xFF00FF00},
        {"palette.png", 2, 1, 1, 0, 0x00000000},     // the palette's transparent entry
        {"rgb16.png", 1, 1, 0, 0, 0xFF1256AB},       // 16 bits a channel: the high byte
        {"gray1.png", 8, 1, 3, 0, 0xFF000000},       // 1 bit a pixel
        {"gray1.png", 8, 1, 4, 0, 0xFFFFFFFF},
        {"interlaced.png", 3, 3, 2, 2, 0xFF102030},
    };
    for (const Case& c : cases) {
        UiPixels pixels;
        ASSERT_TRUE(UiDecodePng(StagedFile(c.file), pixels)) << c.file;
        EXPECT_EQ(c.width, pixels.Width()) << c.file;
        EXPECT_EQ(c.height, pixels.Height()) << c.file;
        EXPECT_EQ(c.argb, pixels.At(c.x, c.y)) << c.file << " at " << c.x << "," << c.y;
    }
}

TEST(PngDecoding, DamagedOversizedAndForeignFilesAreRefused)
{
    for (const char* file : {"cut.png", "wide.png", "huge.png", "anim.gif"}) {
        UiPixels pixels;
        EXPECT_FALSE(UiDecodePng(StagedFile(file), pixels)) << file;
        EXPECT_EQ(0, pixels.Width()) << file;
    }
    UiPixels pixels;
    EXPECT_FALSE(UiDecodePng(std::string("\x89PNG\r\n\x1a\n", 8), pixels)) << "the signature alone";
    EXPECT_FALSE(UiDecodePng("", pixels));
}

// What the skin's controls draw: a GDI+ bitmap with the same pixels, and a GIF
// still decoded by GDI+.
TEST(PngDecoding, ImagesReachGdiplusWithTheirPixels)
{
    std::unique_ptr<Gdiplus::Bitmap> png = UiDecodeImage(StagedFile("rgba.png"));
    ASSERT_TRUE(png);
    Gdiplus::Color colour;
    ASSERT_EQ(Gdiplus::Ok, png->GetPixel(0, 0, &colour));
    EXPECT_EQ(0x80FF0000u, colour.GetValue());
    ASSERT_EQ(Gdiplus::Ok, png->GetPixel(1, 0, &colour));
    EXPECT_EQ(0xFF0000FFu, colour.GetValue());

    std::unique_ptr<Gdiplus::Bitmap> gif = UiDecodeImage(StagedFile("anim.gif"));
    ASSERT_TRUE(gif);
    EXPECT_EQ(8u, gif->GetWidth());
    EXPECT_EQ(nullptr, UiDecodeImage(StagedFile("cut.png")));
}
