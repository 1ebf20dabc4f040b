/*
 * Turns image bytes into GDI+ bitmaps and draws bitmaps, fills, borders and text into a DC.
 * UiDecodeImage tries the in-process PNG decoder first and falls back to GDI+ through a memory
 * stream, and either way yields a 32-bit ARGB bitmap. UiDecodeGif keeps the compressed GIF open,
 * and UiGifFrames::Frame decodes frames on demand until every frame has been tried. UiDrawImage
 * crops with UiSourceRect and draws either in one piece or as nine parts. UiFillRect and
 * UiDrawBorder share WithShape for the square or rounded outline, and both decode entry points
 * start GDI+ first.
 */
#include "ui_render.h"
#include <objidl.h>
#include <gdiplus.h>
#include <algorithm>
#include <mutex>
#include "ui_png.h"
#include "ui_resources.h"

using namespace Gdiplus;

namespace {

// FrameDimensionTime, spelled out so no GUID library is needed.
const GUID kFrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const PROPID kPropertyTagFrameDelay = 0x5100;

// GDI+ reads a stream lazily, so the stream lives as long as the Bitmap built on it.
struct StreamImage {
    IStream* stream = nullptr;
    std::unique_ptr<Bitmap> image;
    explicit StreamImage(const std::string& bytes)
    {
        if (bytes.empty()) return;
        // The stream takes ownership of the global memory (TRUE), so it is freed with the stream;
        // only when stream creation fails is it freed here.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!mem) return;
        void* p = GlobalLock(mem);
        memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(mem);
        if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) {
            GlobalFree(mem);
            stream = nullptr;
            return;
        }
        image.reset(new Bitmap(stream));
        // A bitmap that failed or has zero size is dropped, leaving image null while the stream
        // stays for the destructor to release.
        if (image->GetLastStatus() != Ok || image->GetWidth() == 0 || image->GetHeight() == 0) image.reset();
    }
    ~StreamImage()
    {
        // The bitmap goes before the stream it reads from.
        image.reset();
        if (stream) stream->Release();
    }
};

std::unique_ptr<Bitmap> CopyArgb(Bitmap& src)
{
    UINT w = src.GetWidth(), h = src.GetHeight();
    // Drawing onto a fresh ARGB bitmap gives every decoded image one pixel format, and the copy no
    // longer depends on the source bitmap or its stream.
    std::unique_ptr<Bitmap> copy(new Bitmap(static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppARGB));
    if (copy->GetLastStatus() != Ok) return nullptr;
    Graphics g(copy.get());
    // Cleared to fully transparent, so transparent parts of the source stay transparent in the
    // copy.
    g.Clear(Color(0, 0, 0, 0));
    if (g.DrawImage(&src, 0, 0, static_cast<INT>(w), static_cast<INT>(h)) != Ok) return nullptr;
    return copy;
}

std::unique_ptr<Bitmap> BitmapFromPixels(const UiPixels& pixels)
{
    std::unique_ptr<Bitmap> image(new Bitmap(pixels.Width(), pixels.Height(), PixelFormat32bppARGB));
    if (image->GetLastStatus() != Ok) return nullptr;
    Rect all(0, 0, pixels.Width(), pixels.Height());
    BitmapData data;
    // Rows are copied one at a time because the bitmap's stride can differ from width times four;
    // both sides are B, G, R, A in memory, so no reordering is needed.
    if (image->LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &data) != Ok) return nullptr;
    for (int y = 0; y < pixels.Height(); ++y)
        memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, pixels.Row(y),
               static_cast<size_t>(pixels.Width()) * 4);
    image->UnlockBits(&data);
    return image;
}

std::vector<UINT> FrameDelays(Bitmap& gif, UINT frameCount)
{
    // Every frame starts at 100 ms, which stays when the file has no delay property or lists fewer
    // delays than frames.
    std::vector<UINT> delays(frameCount, 100);
    UINT size = gif.GetPropertyItemSize(kPropertyTagFrameDelay);
    if (size == 0) return delays;
    std::vector<BYTE> buffer(size);
    PropertyItem* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (gif.GetPropertyItem(kPropertyTagFrameDelay, size, item) != Ok) return delays;
    const UINT* values = static_cast<const UINT*>(item->value);
    UINT n = item->length / sizeof(UINT);
    for (UINT i = 0; i < frameCount && i < n; ++i) {
        // Hundredths of a second; viewers treat 0 and 1 as "as fast as allowed", shown as 100 ms.
        delays[i] = values[i] <= 1 ? 100 : values[i] * 10;
    }
    return delays;
}

RectF ToRectF(const RECT& rc)
{
    return RectF(static_cast<REAL>(rc.left), static_cast<REAL>(rc.top),
                 static_cast<REAL>(rc.right - rc.left), static_cast<REAL>(rc.bottom - rc.top));
}

void AddRoundRect(GraphicsPath& path, const RECT& rc, int round)
{
    REAL x = static_cast<REAL>(rc.left), y = static_cast<REAL>(rc.top);
    REAL w = static_cast<REAL>(rc.right - rc.left), h = static_cast<REAL>(rc.bottom - rc.top);
    // The corner diameter is twice the radius, capped by the width and height: radius 10 on a
    // 15-pixel-high rect gives arcs 15 across.
    REAL d = static_cast<REAL>(round * 2);
    if (d > w) d = w;
    if (d > h) d = h;
    // Consecutive arcs are joined by straight lines, clockwise from the top-left; CloseFigure adds
    // the last edge back to the start.
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

void DrawPart(Graphics& g, Bitmap* image, const RECT& dst, const RECT& src, ImageAttributes& attrs)
{
    // Empty target or source parts, such as a nine-part draw whose corners exceed the image gives,
    // draw nothing.
    if (dst.right <= dst.left || dst.bottom <= dst.top || src.right <= src.left || src.bottom <= src.top) return;
    Rect d(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
    g.DrawImage(image, d, src.left, src.top, src.right - src.left, src.bottom - src.top, UnitPixel, &attrs);
}

}  // namespace

void UiStartGdiplus()
{
    static std::once_flag once;
    // The token is not kept, so GDI+ is never shut down; call_once makes concurrent first calls
    // start it only once.
    std::call_once(once, [] {
        GdiplusStartupInput input;
        ULONG_PTR token = 0;
        GdiplusStartup(&token, &input, nullptr);
    });
}

std::unique_ptr<Bitmap> UiDecodeImage(const std::string& bytes)
{
    UiStartGdiplus();
    UiPixels pixels;
    // A PNG decoded in-process never reaches GDI+'s decoders.
    if (UiDecodePng(bytes, pixels)) return BitmapFromPixels(pixels);
    // Not PNG, or a PNG the decoder refuses: GDI+ still gets its try.
    StreamImage decoded(bytes);
    if (!decoded.image) return nullptr;
    return CopyArgb(*decoded.image);
}

// The compressed file, open in GDI+, for the frames not yet decoded.
struct UiGifFrames::Source {
    explicit Source(const std::string& bytes) : decoded(bytes) {}
    StreamImage decoded;
};

UiGifFrames::UiGifFrames() = default;
UiGifFrames::~UiGifFrames() = default;

size_t UiGifFrames::DecodedCount() const
{
    size_t count = 0;
    for (const auto& frame : m_frames) count += frame ? 1 : 0;
    return count;
}

Bitmap* UiGifFrames::Frame(size_t frame) const
{
    if (frame >= m_frames.size()) return nullptr;
    // An already decoded frame, one that failed before, or a released source returns the stored
    // result, possibly null, without decoding again.
    if (m_frames[frame] || m_failed[frame] || !m_source) return m_frames[frame].get();
    Bitmap& image = *m_source->decoded.image;
    // A single-frame image is copied as it is, without selecting a frame; for several frames the
    // shared bitmap is switched to the one asked for before copying.
    if (m_frames.size() > 1 && image.SelectActiveFrame(&kFrameDimensionTime, static_cast<UINT>(frame)) != Ok)
        m_failed[frame] = true;
    else
        m_frames[frame] = CopyArgb(image);
    if (!m_frames[frame]) m_failed[frame] = true;
    // Every frame is decoded (or never will be): the file is no longer needed.
    if (DecodedCount() + static_cast<size_t>(std::count(m_failed.begin(), m_failed.end(), true)) == m_frames.size())
        m_source.reset();
    return m_frames[frame].get();
}

bool UiDecodeGif(const std::string& bytes, UiGifFrames& gif)
{
    UiStartGdiplus();
    gif.m_frames.clear();
    gif.m_failed.clear();
    gif.m_delaysMs.clear();
    // Any previous source and frames are replaced; the new Source copies the bytes into its own
    // stream.
    gif.m_source.reset(new UiGifFrames::Source(bytes));
    Bitmap* image = gif.m_source->decoded.image.get();
    if (!image) {
        gif.m_source.reset();
        return false;
    }
    UINT count = image->GetFrameCount(&kFrameDimensionTime);
    // A file with no time dimension, such as a still image, is treated as one frame.
    if (count == 0) count = 1;
    gif.m_delaysMs = FrameDelays(*image, count);
    gif.m_frames.resize(count);
    gif.m_failed.assign(count, false);
    // Decoding frame 0 now checks that the file is usable; if it fails, every member is cleared so
    // Count reads 0.
    if (gif.Frame(0)) return true;
    gif.m_frames.clear();
    gif.m_failed.clear();
    gif.m_delaysMs.clear();
    gif.m_source.reset();
    return false;
}

RECT UiSourceRect(const UiImageSpec& spec, int imageWidth, int imageHeight)
{
    RECT src = {0, 0, imageWidth, imageHeight};
    if (spec.hasSource) {
        src = spec.source;
        // A right or bottom of 0 means the image's full extent: source 10,0,0,0 on a 64 by 32
        // image gives 10,0,64,32.
        if (src.right == 0) src.right = imageWidth;
        if (src.bottom == 0) src.bottom = imageHeight;
    }
    RECT bounds = {0, 0, imageWidth, imageHeight}, clipped;
    // Clipping keeps draws inside the bitmap; a source wholly outside becomes empty, and callers
    // draw nothing.
    if (!IntersectRect(&clipped, &src, &bounds)) SetRectEmpty(&clipped);
    return clipped;
}

namespace {

// Runs draw with a Graphics on hdc and the shape: rc itself, or rc with round corners.
template <class Draw>
void WithShape(HDC hdc, const RECT& rc, int round, Draw draw)
{
    Graphics g(hdc);
    GraphicsPath path;
    // Antialiasing only for round corners, so square edges stay on whole pixels.
    if (round > 0) {
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        AddRoundRect(path, rc, round);
    } else {
        path.AddRectangle(ToRectF(rc));
    }
    draw(g, path);
}

}  // namespace

void UiFillRect(HDC hdc, const RECT& rc, DWORD argb, int round)
{
    // A colour whose top (alpha) byte is 0, or an empty rect, draws nothing.
    if ((argb >> 24) == 0 || IsRectEmpty(&rc)) return;
    SolidBrush brush{Color(argb)};
    WithShape(hdc, rc, round, [&](Graphics& g, GraphicsPath& path) { g.FillPath(&brush, &path); });
}

void UiDrawBorder(HDC hdc, const RECT& rc, DWORD argb, int size, int round)
{
    if ((argb >> 24) == 0 || size <= 0 || IsRectEmpty(&rc)) return;
    Pen pen{Color(argb), static_cast<REAL>(size)};
    pen.SetAlignment(PenAlignmentInset);
    // The outline is traced one pixel short on the right and bottom because RECT's right and
    // bottom lie outside it; the inset pen then draws inward from that outline.
    RECT inner = {rc.left, rc.top, rc.right - 1, rc.bottom - 1};
    WithShape(hdc, inner, round, [&](Graphics& g, GraphicsPath& path) { g.DrawPath(&pen, &path); });
}

void UiDrawImage(HDC hdc, Bitmap* image, const RECT& rcControl, const UiImageSpec& spec)
{
    if (!image) return;
    RECT src = UiSourceRect(spec, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    if (IsRectEmpty(&src)) return;
    RECT dst = rcControl;
    if (spec.hasDest) {
        // dest is offset from the control's corner: a control at 100,50 with dest 4,4,20,20 draws
        // at 104,54 to 120,70.
        dst = {rcControl.left + spec.dest.left, rcControl.top + spec.dest.top,
               rcControl.left + spec.dest.right, rcControl.top + spec.dest.bottom};
    }
    Graphics g(hdc);
    bool scaled = (dst.right - dst.left) != (src.right - src.left) || (dst.bottom - dst.top) != (src.bottom - src.top);
    // Nearest neighbour at 1:1 keeps pixels exact; bicubic is used only when the size changes.
    g.SetInterpolationMode(scaled ? InterpolationModeHighQualityBicubic : InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    ImageAttributes attrs;
    attrs.SetWrapMode(WrapModeTileFlipXY);  // no blending with transparent pixels at the edges
    const RECT& c = spec.corner;
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        DrawPart(g, image, dst, src, attrs);
        return;
    }
    // Nine parts: corners keep their size, edges stretch one way, the middle both.
    LONG sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
    LONG sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
    LONG dx[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
    LONG dy[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            DrawPart(g, image, {dx[col], dy[row], dx[col + 1], dy[row + 1]},
                     {sx[col], sy[row], sx[col + 1], sy[row + 1]}, attrs);
}

COLORREF UiArgbToColorRef(DWORD argb)
{
    // Alpha is dropped; red, bits 16 to 23, moves to GDI's low byte.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void UiDrawText(HDC hdc, const RECT& rc, const std::string& text, DWORD argb, HFONT font, UINT dtStyle)
{
    if (text.empty() || IsRectEmpty(&rc)) return;
    // RestoreDC undoes the font, colours, background mode and clip set below.
    int saved = SaveDC(hdc);
    if (font) SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, UiArgbToColorRef(argb));
    RECT r = rc;
    // DT_NOCLIP is never used: long texts stay inside their control.
    if (dtStyle & DT_SINGLELINE) {
        // DT_NOPREFIX shows & as itself instead of as an underline marker.
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, dtStyle | DT_NOPREFIX);
    } else {
        // Wrapped text with vertical alignment: measure first, then place.
        RECT measure = rc;
        // DT_CALCRECT draws nothing and returns the wrapped height; the vertical flags are removed
        // because DrawText honours them only for single-line text.
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &measure, (dtStyle | DT_CALCRECT | DT_NOPREFIX) & ~(DT_VCENTER | DT_BOTTOM));
        LONG h = measure.bottom - measure.top;
        // rc 100 high with text 40 high puts the top 30 below rc.top.
        if (dtStyle & DT_VCENTER) r.top = rc.top + ((rc.bottom - rc.top) - h) / 2;
        else if (dtStyle & DT_BOTTOM) r.top = rc.bottom - h;
        // Text taller than rc starts at its top and is cut off by the clip below instead of rising
        // above it.
        if (r.top < rc.top) r.top = rc.top;
        IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, (dtStyle | DT_NOPREFIX) & ~(DT_VCENTER | DT_BOTTOM));
    }
    RestoreDC(hdc, saved);
}

std::shared_ptr<const UiGifFrames> UiLoadGif(const std::string& file)
{
    std::string bytes;
    auto gif = std::make_shared<UiGifFrames>();
    // A missing file, a failed read or a GIF whose first frame fails all give nullptr.
    if (file.empty() || !UiReadResource(file, bytes) || !UiDecodeGif(bytes, *gif)) return nullptr;
    return gif;
}
