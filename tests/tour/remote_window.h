#pragma once
// A skinned window of another process, driven through the program's remote
// port (uilib/ui_remote.h): the program must run with NIMBEX_UI_REMOTE=1.
#include <windows.h>

#include <functional>
#include <string>

class RemoteWindow {
public:
    explicit RemoteWindow(HWND target = nullptr);
    ~RemoteWindow();
    HWND Handle() const { return m_target; }
    void Attach(HWND target) { m_target = target; }

    bool Click(const char* name);
    bool Type(const char* name, const std::string& ansiText);
    bool PressKey(UINT vk, bool shift = false);
    // Types text into the focused window, character by character.
    bool TypeChars(const std::string& ansiText);
    // A query verb of the port ("text", "shown", "enabled", "bkimage", "cursel",
    // "texts", ...); "" when the window or the control is missing.
    std::string Query(const char* verb, const char* name);

private:
    bool Send(const std::string& request);
    static LRESULT CALLBACK ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_target;
    HWND m_reply = nullptr;
    std::string m_answer;
};

// Keeps the calling thread's messages flowing until done() or timeoutMs.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// The first visible top-level window of the class owned by processId (0: any).
HWND FindProcessWindow(const char* className, DWORD processId);

// Saves what the screen shows of a rectangle (screen coordinates) as a PNG file.
bool SaveScreenPng(const RECT& rc, const std::string& path);
