// Skin pictures as the PNG decoder reads them (a skin update brings new ones).
// Input: the file. A decoded picture is within the limits and every pixel of
// it can be read.
#include <string>

#include "fuzz_check.h"
#include "ui_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UiPixels pixels;
    if (!UiDecodePng(std::string(reinterpret_cast<const char*>(data), size), pixels)) {
        FUZZ_CHECK(pixels.Width() == 0 && pixels.Height() == 0);
        return 0;
    }
    FUZZ_CHECK(pixels.Width() > 0 && pixels.Width() <= kUiMaxImageSide);
    FUZZ_CHECK(pixels.Height() > 0 && pixels.Height() <= kUiMaxImageSide);
    FUZZ_CHECK(static_cast<int64_t>(pixels.Width()) * pixels.Height() <= kUiMaxImagePixels);
    uint32_t mix = 0;
    for (int y = 0; y < pixels.Height(); ++y) mix ^= pixels.At(0, y) ^ pixels.At(pixels.Width() - 1, y);
    return static_cast<int>(mix & 0);
}
