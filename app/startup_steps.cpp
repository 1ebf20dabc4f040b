#include "startup_steps.h"

#include "ansi_text.h"
#include "diag_log.h"
#include "registry_store.h"
#include "uilib.h"

namespace {

constexpr const char* kInstanceProperty = "Nimbex";
constexpr const char* kInstanceMutexName = "Local\\NimbexSingleInstance";
constexpr DWORD kInstancePollMs = 100;

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file, or a folder with everything in it.
void RemovePath(const std::string& path) {
    if (!IsFolder(path)) {
        DeleteFileA(path.c_str());
        return;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") RemovePath(path + "\\" + name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

void SetAsidePendingSkin(const std::string& pending) {
    const std::string aside = pending + ".bad";
    RemovePath(aside);
    MoveFileA(pending.c_str(), aside.c_str());
    WriteLog("skin_new.zip is no usable skin, skin.zip kept, moved it to %s\n", aside.c_str());
}

// Held, never closed: the system releases it when the process ends.
HANDLE InstanceMutex() {
    static HANDLE mutex = [] {
        HANDLE created = CreateMutexA(nullptr, FALSE, kInstanceMutexName);
        // Created by a copy running with other rights: waiting on it is enough.
        if (!created && GetLastError() == ERROR_ACCESS_DENIED)
            created = OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName);
        if (!created) WriteLog("single instance mutex unavailable: %lu\n", GetLastError());
        return created;
    }();
    return mutex;
}

bool TakeInstanceMutex(HANDLE mutex) {
    // Without the mutex the window search alone decides, as before it existed.
    if (!mutex) return true;
    DWORD result = WaitForSingleObject(mutex, 0);
    // Abandoned: its holder ended without releasing it; it is ours now.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void LogUiTrace(const char* line) { WriteLog("%s", line); }

BOOL CALLBACK FindMarkedWindow(HWND hwnd, LPARAM found) {
    if ((INT_PTR)GetPropA(hwnd, kInstanceProperty) != 1) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

}  // namespace

bool IsUsableSkinArchive(const std::string& zipPath) {
    std::string text;
    CMarkup markup;
    return UiReadZipEntry(zipPath, "main.xml", text) && UiLoadMarkup(markup, text);
}

void SwapPendingSkin(const std::string& skinDir) {
    const std::string pending = skinDir + "skin_new.zip";
    const std::string current = skinDir + "skin.zip";
    if (GetFileAttributesA(pending.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (IsFolder(pending) || !IsUsableSkinArchive(pending)) {
        SetAsidePendingSkin(pending);
        return;
    }
    if (GetFileAttributesA(current.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileA(current.c_str());
    MoveFileA(pending.c_str(), current.c_str());
}

std::string ComposeWindowTitle(const std::string& aboutText, const std::string& version) {
    return aboutText + " Ver " + version;
}

HWND FindRunningCopy() {
    HWND found = nullptr;
    EnumWindows(&FindMarkedWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void MarkRunningCopy(HWND hwnd) {
    SetPropA(hwnd, kInstanceProperty, (HANDLE)1);
}

StartRole DecideStartRole(bool instanceTaken, bool windowAnswers, DWORD waitedMs, DWORD waitMs) {
    // A copy of a build without the mutex is still found by its window.
    if (windowAnswers) return StartRole::HandOver;
    if (instanceTaken) return StartRole::Run;
    // The holder is starting (no window yet) or exiting (window gone, its end
    // still to come): either ends the wait, up to waitMs.
    return waitedMs >= waitMs ? StartRole::GiveUp : StartRole::Wait;
}

StartRole ClaimSingleInstance(DWORD waitMs, HWND& running) {
    HANDLE mutex = InstanceMutex();
    for (DWORD waited = 0;; waited += kInstancePollMs) {
        bool owned = TakeInstanceMutex(mutex);
        running = FindRunningCopy();
        const StartRole role = DecideStartRole(owned, running != nullptr, waited, waitMs);
        if (role != StartRole::Wait) return role;
        Sleep(kInstancePollMs);
    }
}

bool RunningCopyStays(HWND running, DWORD settleMs) {
    for (DWORD waited = 0; waited < settleMs; waited += kInstancePollMs) {
        if (!IsWindow(running)) return false;
        Sleep(kInstancePollMs);
    }
    return IsWindow(running) != FALSE;
}

void RouteUiTraceToLog() {
    UiSetTraceSink(&LogUiTrace);
}

void ReportUnusableSkin(const std::string& skinZip) {
    WriteLog("main window not created from %s\n", skinZip.c_str());
    std::string text = UiText(u8"界面文件损坏或缺失：") + "\n" + skinZip + "\n" + UiText(u8"请重新安装本程序！");
    MessageBoxA(nullptr, text.c_str(), UiText(u8"错误").c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
