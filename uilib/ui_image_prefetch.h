#pragma once
// The images of a window's first frame, decoded ahead on a thread of their own.
//
// Decoding the PNGs is most of a first paint: the first decode of a process
// also loads the codecs. UiPrefetchFirstFrame starts, as early as the program
// knows its skin, a thread that reads the window's skin file, lists the images
// its first frame draws and decodes them in that order, while the UI thread
// goes on creating the window. The paint manager then takes each one over in
// GetImage instead of decoding it again.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

// The images the first frame of a skin draws, each once, in document order:
// the files of every attribute ending in "image" (animations aside) of the
// controls not marked visible="false", and of a TabLayout only its selected
// page. Empty for markup that does not parse.
std::vector<std::string> UiFirstFrameImages(const std::string& utf8Markup);

// Starts the thread for skinFile, read from folder (and from zip inside it
// when zip is not empty), as UiReadResource reads. A later call replaces the
// images of an earlier one. False when no thread could start.
bool UiPrefetchFirstFrame(const std::string& folder, const std::string& zip, const std::string& skinFile);

// Hands over a prefetched image, once: true when file is on the list, with
// image empty when the file did not decode. Waits for the thread to reach it
// (the thread decodes in the order a paint asks). False for a file not on the
// list, one already handed over, or when the thread has not answered within
// kUiPrefetchWaitMs: the caller then decodes it itself.
bool UiTakePrefetchedImage(const std::string& file, std::unique_ptr<Gdiplus::Bitmap>& image);
constexpr DWORD kUiPrefetchWaitMs = 3000;

// Reads one image file as UiReadResourceFrom does and decodes it; empty (and
// logged) when it cannot be read or does not decode.
std::unique_ptr<Gdiplus::Bitmap> UiReadImage(const std::string& folder, const std::string& zip, const std::string& file);
