/*
 * Starts the remote-assistance client by loading the starter library from the program's folder and
 * calling its exported start function with a vendor id, either on the calling thread or on a new
 * thread. Failures are reported in a message box that tests can replace.
 */
#include "tandrix_launcher.h"

#include "ansi_text.h"
#include "library_loader.h"
#include "settings.h"

namespace {

LauncherMessageBox g_pfnMessageBox = &MessageBoxA;

void Tell(const char* utf8Text) {
    std::string title = ReadSetting("LoadStringini", "IDS_APP_NAM", DefaultAppName().c_str());
    g_pfnMessageBox(nullptr, UiText(utf8Text).c_str(), title.c_str(), MB_OK);
}

DWORD WINAPI LauncherThread(LPVOID param) {
    // The thread owns the heap copy made by StartTandrixLauncher and frees it after the call
    // returns.
    std::string* vendorId = static_cast<std::string*>(param);
    TandrixLauncher(vendorId->c_str());
    delete vendorId;
    return 0;
}

}  // namespace

void TandrixLauncher(const char* vendorId) {
    const std::string vendor = vendorId ? vendorId : "";
    CLibrary starter = CLibrary::FromProgramDir(kTandrixStarterName);
    if (!starter.IsLoaded()) {
        Tell(u8"未找到文件TandrixStarterDll.dll");
        return;
    }
    using StartFn = void(__cdecl*)(const char*);
    StartFn start = starter.Find<StartFn>("StartTandrixClient");
    if (!start) {
        Tell(u8"获取函数入口失败");
        return;
    }
    start(vendor.c_str());
}

bool StartTandrixLauncher(const std::string& vendorId) {
    auto* copy = new std::string(vendorId);
    HANDLE thread = CreateThread(nullptr, 0, &LauncherThread, copy, 0, nullptr);
    if (!thread) {
        delete copy;
        return false;
    }
    CloseHandle(thread);
    return true;
}

void SetLauncherMessageBoxForTest(LauncherMessageBox box) {
    g_pfnMessageBox = box ? box : &MessageBoxA;
}
