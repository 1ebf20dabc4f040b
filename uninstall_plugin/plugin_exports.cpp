// The library entry point and the two exports (contract in krsetup_skin.h),
// with the UI thread that runs the uninstall window.
#include <cstdio>
#include <cstring>
#include <new>

#include "install_main_wnd.h"
#include "krsetup_skin.h"
#include "plugin_log.h"
#include "plugin_state.h"
#include "uilib.h"

namespace {

constexpr DWORD kWindowStyle = 0x96C80000;   // pop-up, visible, clipping, caption, system menu
constexpr DWORD kWindowExStyle = WS_EX_WINDOWEDGE;

void SetInstallDir(const char* installDir) {
    const char* dir = (installDir && installDir[0]) ? installDir : kDefaultInstallDir;
    lstrcpynA(g_szInstallDir, dir, sizeof(g_szInstallDir));
}

void SetSkinLocation() {
    char module[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(g_hPluginModule, module, MAX_PATH - 1);
    if (length == 0 || length >= MAX_PATH - 1) module[0] = '\0';
    char* slash = strrchr(module, '\\');
    if (slash) slash[1] = '\0';
    else module[0] = '\0';
    snprintf(g_szSkinPath, sizeof(g_szSkinPath), "%sskin", module);
    lstrcpynA(g_szSkinZip, "skin.zip", sizeof(g_szSkinZip));
}

// No window: the script hears the install folder and uninstalls without one.
void GoOnWithoutWindow() {
    g_pMainWnd = nullptr;
    SetEvent(g_hUninstallEvent);
}

DWORD WINAPI UiThread(LPVOID) {
    CPaintManagerUI::SetInstance(g_hPluginModule);
    CPaintManagerUI::SetResourcePath(g_szSkinPath);
    CPaintManagerUI::SetResourceZip(g_szSkinZip, false);
    PluginLog("InitKRSkinEngine install Path[%s][%s]\n", g_szSkinPath, g_szSkinZip);

    CInstallMainWnd* window = new (std::nothrow) CInstallMainWnd();
    if (!window) {
        PluginLog("InitKRSkinEngine failed create skinengine\n");
        GoOnWithoutWindow();
        return 0;
    }
    g_pMainWnd = window;
    HWND hwnd = window->Create(nullptr, "KRInstallMainWindow", kWindowStyle, kWindowExStyle, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    PluginLog("InitKRSkinEngine create window handle[%x][%d]\n", (unsigned)(UINT_PTR)hwnd, (int)GetLastError());
    if (!hwnd) {
        delete window;
        GoOnWithoutWindow();
        return 0;
    }
    window->CenterWindow();
    window->ShowWindow(true);
    CPaintManagerUI::MessageLoop();
    // The window goes while this thread and the library are still there to
    // answer its last messages. The object stays: a late KRSendMessage finds
    // it without a window and does nothing.
    if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    return 0;
}

void JoinUiThread() {
    if (!g_hUiThread) return;
    WaitForSingleObject(g_hUiThread, INFINITE);
    CloseHandle(g_hUiThread);
    g_hUiThread = nullptr;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    PluginLog("DllMain begin\n");
    g_hPluginModule = instance;
    return TRUE;
}

char* WINAPI InitKRSkinEngine(const char* commandLine, const char* installDir, DWORD* result) {
    SetInstallDir(installDir);
    if (commandLine && strstr(commandLine, "/S")) return g_szInstallDir;

    SetSkinLocation();
    g_hUninstallEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_hUiThread = g_hUninstallEvent ? CreateThread(nullptr, 0, &UiThread, nullptr, 0, nullptr) : nullptr;
    if (g_hUiThread) WaitForSingleObject(g_hUninstallEvent, INFINITE);

    // No window to talk to any more: the script may unload the library as soon
    // as it has the answer, so the UI thread must have ended.
    if (!g_pMainWnd || strcmp(g_szInstallDir, kGiveUpAnswer) == 0) JoinUiThread();
    if (result) *result = 0;
    return g_szInstallDir;
}

int WINAPI KRSendMessage(const char* name, int value) {
    CInstallMainWnd* window = g_pMainWnd;
    if (!window || !name) return 0;
    PluginLog("KRSendMessage begin [%s]\n", name);
    if (strcmp(name, "INSTALLPROGRESS") == 0) {
        window->SendMessage(WM_INSTALLPROGRESS, static_cast<WPARAM>(value), 0);
    } else if (strcmp(name, "INSTALLFINISH") == 0) {
        window->SendMessage(WM_INSTALLFINISH, static_cast<WPARAM>(value != 0), 0);
        JoinUiThread();   // the user closes the finished page
    }
    return 0;
}
