/*
 * Decodes a skin's first-frame images on a background thread so the paint manager can take them
 * instead of decoding them on the UI thread. UiPrefetchFirstFrame builds a Prefetch, hands a
 * shared_ptr to PrefetchThread and publishes the Prefetch as current under g_currentLock. The
 * thread lists the images, wakes any waiters, then decodes them in list order.
 * UiTakePrefetchedImage waits on the prefetch's condition variable under its SRW lock, first for
 * the list and then for its own entry. On a timeout it marks the prefetch abandoned, so the thread
 * stops and later takers return at once.
 */
#include "ui_image_prefetch.h"
#include <objidl.h>
#include <gdiplus.h>
#include <pugixml.hpp>
#include <algorithm>
#include <cstring>
#include "ansi_text.h"
#include "ui_attributes.h"
#include "ui_defs.h"
#include "ui_markup.h"
#include "ui_render.h"
#include "ui_resources.h"

namespace {

// One listed file: decoded is set by the thread once image holds its result, which is null for a
// file that does not decode; taken is set once a caller has moved the image out.
struct PrefetchedImage {
    std::string file;
    bool decoded = false;
    bool taken = false;
    std::unique_ptr<Gdiplus::Bitmap> image;
};

// One prefetch, shared by its thread and the takers: the thread keeps it alive
// after a later prefetch has replaced it.
struct Prefetch {
    std::string folder, zip, skinFile;
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    bool listed = false;
    bool abandoned = false;  // a taker stopped waiting: what is left is decoded where it is asked
    std::vector<PrefetchedImage> images;
};

// Never destroyed: a prefetch thread may still run while the process exits.
SRWLOCK g_currentLock = SRWLOCK_INIT;
std::shared_ptr<Prefetch>& CurrentPrefetch()
{
    static auto* current = new std::shared_ptr<Prefetch>();
    return *current;
}

// Copies the shared_ptr under the shared lock, so the caller keeps this prefetch alive even if a
// later UiPrefetchFirstFrame replaces it meanwhile.
std::shared_ptr<Prefetch> Current()
{
    AcquireSRWLockShared(&g_currentLock);
    std::shared_ptr<Prefetch> current = CurrentPrefetch();
    ReleaseSRWLockShared(&g_currentLock);
    return current;
}

class Hold {
public:
    explicit Hold(Prefetch& p) : m_p(p) { AcquireSRWLockExclusive(&m_p.lock); }
    ~Hold() { ReleaseSRWLockExclusive(&m_p.lock); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // Waits until ready() or until deadline (GetTickCount); false on the deadline.
    template <class Ready>
    bool WaitUntil(DWORD deadline, Ready ready)
    {
        while (!ready()) {
            DWORD now = GetTickCount();
            // The signed difference survives GetTickCount wrap-around: with deadline 0x10 and now
            // 0xFFFFFFF0 the difference is 0x20, still in the future.
            if (static_cast<LONG>(deadline - now) <= 0) return false;
            // Releases the lock while sleeping and reacquires it before ready() is checked again;
            // spurious or unrelated wakeups just loop.
            SleepConditionVariableSRW(&m_p.changed, &m_p.lock, deadline - now, 0);
        }
        return true;
    }

private:
    Prefetch& m_p;
};

bool EndsWithGif(const std::string& file)
{
    return file.size() >= 4 && _stricmp(file.c_str() + file.size() - 4, ".gif") == 0;
}

bool IsImageAttribute(const char* name)
{
    size_t n = strlen(name);
    // Matches names such as `bkimage` but not `gifimage`, whose value is played by the GIF control
    // instead.
    return n >= 5 && strcmp(name + n - 5, "image") == 0 && strcmp(name, "gifimage") != 0;
}

void CollectImages(const pugi::xml_node& node, int depth, std::vector<std::string>& files)
{
    pugi::xml_attribute visible = node.attribute("visible");
    if (visible && !ParseUiBool(visible.value())) return;
    for (pugi::xml_attribute a : node.attributes()) {
        UiImageSpec image;
        if (!IsImageAttribute(a.name()) || !ParseUiImageSpec(UiText(a.value()), image)) continue;
        if (EndsWithGif(image.file) || std::find(files.begin(), files.end(), image.file) != files.end()) continue;
        files.push_back(image.file);
    }
    if (depth + 1 >= kUiMaxNesting) return;
    // A tab layout shows one page: its selected element child.
    const bool tabs = strcmp(node.name(), "TabLayout") == 0;
    // selectedid counts element children from 0: with selectedid 1, only the second element child
    // is walked.
    const int selected = tabs ? node.attribute("selectedid").as_int(0) : 0;
    int index = 0;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (!tabs || index == selected) CollectImages(child, depth + 1, files);
        ++index;
    }
}

void ListImages(Prefetch& p)
{
    std::string markup;
    std::vector<std::string> files;
    // An unreadable or unparsable skin still sets listed with an empty list, so takers stop
    // waiting at once instead of running into the deadline.
    if (UiReadResourceFrom(p.folder, p.zip, p.skinFile, markup)) files = UiFirstFrameImages(markup);
    Hold hold(p);
    for (const std::string& file : files) {
        p.images.emplace_back();
        p.images.back().file = file;
    }
    p.listed = true;
}

void DecodeListed(Prefetch& p)
{
    // The list no longer changes once listed: index and file need no lock.
    for (size_t i = 0; i < p.images.size(); ++i) {
        {
            Hold hold(p);
            // Checked before each decode, so a taker's timeout stops the thread after at most the
            // image already in progress.
            if (p.abandoned) return;
        }
        std::unique_ptr<Gdiplus::Bitmap> image = UiReadImage(p.folder, p.zip, p.images[i].file);
        {
            Hold hold(p);
            p.images[i].image = std::move(image);
            p.images[i].decoded = true;
        }
        WakeAllConditionVariable(&p.changed);
    }
}

DWORD WINAPI PrefetchThread(void* param)
{
    // Takes ownership of the heap-allocated shared_ptr, which keeps the Prefetch alive until the
    // thread returns even after a newer prefetch replaced it.
    std::unique_ptr<std::shared_ptr<Prefetch>> owned(static_cast<std::shared_ptr<Prefetch>*>(param));
    Prefetch& p = **owned;
    ListImages(p);
    WakeAllConditionVariable(&p.changed);
    DecodeListed(p);
    return 0;
}

}  // namespace

std::vector<std::string> UiFirstFrameImages(const std::string& utf8Markup)
{
    std::vector<std::string> files;
    CMarkup markup;
    if (!markup.Load(utf8Markup)) return files;
    pugi::xml_node root = UiFirstControlNode(markup);
    if (root) CollectImages(root, 0, files);
    return files;
}

std::unique_ptr<Gdiplus::Bitmap> UiReadImage(const std::string& folder, const std::string& zip, const std::string& file)
{
    std::string bytes;
    if (!UiReadResourceFrom(folder, zip, file, bytes)) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> image = UiDecodeImage(bytes);
    if (!image) UiTrace("uilib: image %s does not decode\n", file.c_str());
    return image;
}

bool UiPrefetchFirstFrame(const std::string& folder, const std::string& zip, const std::string& skinFile)
{
    auto prefetch = std::make_shared<Prefetch>();
    prefetch->folder = folder;
    // The folder gets a trailing separator: "skins" becomes "skins\".
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') prefetch->folder += '\\';
    prefetch->zip = zip;
    prefetch->skinFile = skinFile;
    auto* forThread = new std::shared_ptr<Prefetch>(prefetch);
    HANDLE thread = CreateThread(nullptr, 0, &PrefetchThread, forThread, 0, nullptr);
    if (!thread) {
        delete forThread;
        UiTrace("uilib: no thread to decode the first frame's images ahead (%lu)\n", GetLastError());
        return false;
    }
    CloseHandle(thread);
    AcquireSRWLockExclusive(&g_currentLock);
    // Published only after the thread started, so takers do not wait on a prefetch that nothing
    // fills.
    CurrentPrefetch() = prefetch;
    ReleaseSRWLockExclusive(&g_currentLock);
    return true;
}

bool UiTakePrefetchedImage(const std::string& file, std::unique_ptr<Gdiplus::Bitmap>& image)
{
    std::shared_ptr<Prefetch> current = Current();
    if (!current || file.empty()) return false;
    Prefetch& p = *current;
    Hold hold(p);
    // One deadline covers both waits, so listing and decoding together get kUiPrefetchWaitMs.
    const DWORD deadline = GetTickCount() + kUiPrefetchWaitMs;
    if (p.abandoned || !hold.WaitUntil(deadline, [&p] { return p.listed; })) {
        // Once abandoned, every later take returns false at once and the thread stops before its
        // next decode.
        p.abandoned = true;
        return false;
    }
    auto found = std::find_if(p.images.begin(), p.images.end(),
                              [&file](const PrefetchedImage& i) { return i.file == file; });
    // A second take of the same file fails here without waiting, as does a file the list does not
    // hold.
    if (found == p.images.end() || found->taken) return false;
    if (!hold.WaitUntil(deadline, [found] { return found->decoded; })) {
        UiTrace("uilib: the images of the first frame were not decoded within %lu ms\n", kUiPrefetchWaitMs);
        p.abandoned = true;
        return false;
    }
    found->taken = true;
    image = std::move(found->image);
    return true;
}
