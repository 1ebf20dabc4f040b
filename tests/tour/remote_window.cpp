/*
 * Drives a window of another process by sending it tab-separated text requests as WM_COPYDATA, and
 * adds tour helpers that pump messages while waiting, find a process's visible window by class and
 * save a screen rectangle as a PNG. Each RemoteWindow creates a hidden message-only window, and
 * its handle travels with every request as the reply address. The target answers by sending
 * WM_COPYDATA back to that window, and ReplyProc stores the answer in m_answer. A thread blocked
 * in SendMessageTimeout still handles messages sent to its own windows, so an answer sent while
 * the request is pending arrives during the wait.
 */
#include "remote_window.h"

#include <gdiplus.h>

#include <memory>
#include <vector>
#include "ui_remote.h"

namespace {

// This is the wait for each request in Send: a target that does not return from WM_COPYDATA within
// 10 s makes the request fail.
constexpr DWORD kRequestTimeoutMs = 10000;

// Carries the filter into MatchWindow through EnumWindows' LPARAM and brings the match back in
// found, which stays null when nothing matches.
struct WindowSearch {
    const char* className;
    DWORD processId;
    HWND found;
};

// Returning TRUE continues the enumeration and FALSE stops it at the first visible window of the
// wanted class; a processId of 0 skips the owner check.
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    char name[128] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (lstrcmpA(name, search->className) != 0 || !IsWindowVisible(hwnd)) return TRUE;
    if (search->processId && owner != search->processId) return TRUE;
    search->found = hwnd;
    return FALSE;
}

// Looks up the CLSID of the PNG encoder by MIME type; GDI+ must already be started, as
// SaveScreenPng does before calling it.
bool PngEncoder(CLSID& clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0) return false;
    // The codec array and the strings it points to share one block of size bytes, so the buffer is
    // sized in bytes rather than by count.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

// RegisterClassA fails on a repeated name and its result is ignored, so a second RemoteWindow
// creates its window from the class already registered. Storing this in the window's user data
// lets the static ReplyProc reach the object, so the object must stay at one address while the
// window lives.
RemoteWindow::RemoteWindow(HWND target) : m_target(target) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &RemoteWindow::ReplyProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NimbexRemoteReply";
    RegisterClassA(&wc);
    m_reply = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(m_reply, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RemoteWindow::~RemoteWindow() {
    if (m_reply) DestroyWindow(m_reply);
}

// Only copy-data tagged kUiRemoteTag is kept as an answer, and it is copied at once because lpData
// is valid only while the message is handled; other copy-data messages are still acknowledged with
// TRUE.
LRESULT CALLBACK RemoteWindow::ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
        auto* self = reinterpret_cast<RemoteWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (self && data->dwData == kUiRemoteTag)
            self->m_answer.assign(static_cast<const char*>(data->lpData), data->cbData);
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Fails without sending when there is no target, the target window is gone or no reply window
// exists; after a send, only a target result of 1 counts as success, and a timeout also returns
// false.
bool RemoteWindow::Send(const std::string& request) {
    if (!m_target || !IsWindow(m_target) || !m_reply) return false;
    // cbData is the string size without a terminator, so the receiver sees exactly the request
    // bytes; for example "click\tok" goes as 8 bytes.
    COPYDATASTRUCT data = {kUiRemoteTag, static_cast<DWORD>(request.size()), const_cast<char*>(request.data())};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(m_target, WM_COPYDATA, reinterpret_cast<WPARAM>(m_reply),
                             reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kRequestTimeoutMs, &result))
        return false;
    return result == 1;
}

// A request is a verb, a tab and a control name; verbs that act on the focused window use "-" as
// the name, as in PressKey and TypeChars.
bool RemoteWindow::Click(const char* name) { return Send(std::string("click\t") + name); }

bool RemoteWindow::Type(const char* name, const std::string& ansiText) {
    return Send(std::string("type\t") + name + "\t" + ansiText);
}

bool RemoteWindow::PressKey(UINT vk, bool shift) {
    // For example, Shift+Tab becomes "key\t-\tshift+9", with the virtual-key code in decimal.
    return Send(std::string("key\t-\t") + (shift ? "shift+" : "") + std::to_string(vk));
}

bool RemoteWindow::TypeChars(const std::string& ansiText) { return Send("chars\t-\t" + ansiText); }

// Clearing first keeps a previous answer from being returned when the target accepts the request
// but sends no reply.
std::string RemoteWindow::Query(const char* verb, const char* name) {
    m_answer.clear();
    if (!Send(std::string(verb) + "\t" + name)) return std::string();
    return m_answer;
}

// Polls done() about every 50 ms and dispatches this thread's pending messages between polls, so
// reply windows on this thread keep receiving. done() is tested before the clock, so a timeout of
// 0 still tests it once. The DWORD subtraction stays correct across a GetTickCount wrap.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(50);
    }
}

HWND FindProcessWindow(const char* className, DWORD processId) {
    WindowSearch search = {className, processId, nullptr};
    // Returns null when no window matches.
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Copies the screen pixels of rc into a compatible bitmap and has GDI+ encode it to path; an empty
// or inverted rectangle fails before anything is started. GDI+ is started and shut down within the
// call.
bool SaveScreenPng(const RECT& rc, const std::string& path) {
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return false;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool saved = false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY);
    // The bitmap is deselected before GDI+ reads it, because FromHBITMAP must not be given a
    // bitmap still selected into a DC.
    SelectObject(memory, old);
    CLSID png;
    if (PngEncoder(png)) {
        // The image is destroyed at the end of this block, before GdiplusShutdown, which has to
        // come after every GDI+ object is gone.
        std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
        std::wstring wide(path.begin(), path.end());
        saved = image && image->Save(wide.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}
