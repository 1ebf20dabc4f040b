// Winsock before windows.h (the main window brings Winsock in).
#include <winsock2.h>

#include "nimbex_app.h"

#include <objbase.h>

#include <cstdlib>

#include "app_globals.h"
#include "crash_handler.h"
#include "crash_trigger.h"
#include "diag_log.h"
#include "handoff_checks.h"
#include "main_window.h"
#include "program_key.h"
#include "settings.h"
#include "startup_steps.h"
#include "system_tray.h"
#include "ui_paint_manager.h"

namespace {

constexpr DWORD kMainWindowStyle = 0x10CF0000;  // visible overlapped window; the base strips the caption
constexpr int kExitNoMainWindow = 3;
// Each look may find a copy that turns out to be exiting.
constexpr int kInstanceLooks = 3;

}  // namespace

BOOL CNimbexApp::InitInstance() {
    RouteUiTraceToLog();
    WriteLog("initinstance in m_lpCmdLine:%s\n", m_lpCmdLine ? m_lpCmdLine : "");
    // The crash-report library is given the framework's command line (after
    // the program name): "-CrashReport" for the crash reporter's restart.
    if (CheckCrashReportMode(m_lpCmdLine)) {
        WriteLog("initinstance out report crash\n");
        return FALSE;
    }

    InstallCrashHandler();
    CoInitialize(nullptr);
    // The common controls are registered by the main window after its first frame.
    CAppBase::InitInstance();

    g_strRegistryPath = ProgramKeyPath();
    g_bOemVendor = IsOemVendor(g_strRegistryPath);
    if (HandOffAtStart(__argc, __argv)) return FALSE;

    const std::string skinDir = GetProgramDir() + "skin\\";
    SwapPendingSkin(skinDir);

    if (!ClaimFirstStart()) return FALSE;

    CPaintManagerUI::SetInstance(m_hInstance);
    CPaintManagerUI::SetResourcePath(skinDir.c_str());

    std::string title = ComposeWindowTitle(
        ReadSetting("About", "about001", DefaultAboutTitle().c_str()), GetProgramVersion());
    if (!CreateMainWindow(title, IsAutorunArgument(__argc, __argv))) {
        ReportUnusableSkin(skinDir + "skin.zip");
        m_nExitCode = kExitNoMainWindow;
        return FALSE;
    }
    CPaintManagerUI::MessageLoop();
    return FALSE;
}

// The update library may take over the process; true when start-up must end.
bool CNimbexApp::HandOffAtStart(int argc, char** argv) {
    std::string appName = ReadSetting("LoadStringini", "IDS_APP_NAM", DefaultAppName().c_str());
    if (HandOffToUpdater(appName.c_str(), g_strRegistryPath.c_str()) != 0) {
        WriteLog("DoAutoUpdata argc:%d argv:%s\n", argc, argc > 0 && argv[0] ? argv[0] : "");
        return true;
    }
    RunUpdateApplet();
    return false;
}

// False when this start must end: the running copy was handed the start, or
// another copy holds the instance but showed no window and did not end in time.
// A copy that is exiting has no window any more, or loses it right after the
// hand-over: this start then waits for that copy's end and runs itself.
bool CNimbexApp::ClaimFirstStart() {
    for (int look = 0; look < kInstanceLooks; ++look) {
        HWND running = nullptr;
        switch (ClaimSingleInstance(kRunningCopyWaitMs, running)) {
        case StartRole::Run:
            return true;
        case StartRole::HandOver:
            WriteLog("Nimbex exist...\n");
            PostMessageA(running, WM_TRAY_CALLBACK, 0, WM_LBUTTONDOWN);
            if (!RunningCopyStays(running)) {
                WriteLog("Nimbex exist, but is exiting\n");
                continue;
            }
            PostQuitMessage(1);
            return false;
        case StartRole::GiveUp:
        case StartRole::Wait:
            WriteLog("Nimbex exist, but shows no window\n");
            m_nExitCode = 1;
            return false;
        }
    }
    WriteLog("Nimbex exist, but each window found went away\n");
    m_nExitCode = 1;
    return false;
}

// False when the skin did not build the window.
bool CNimbexApp::CreateMainWindow(const std::string& title, bool hidden) {
    // Written before the window exists: its creation starts the saved domain's
    // login, which takes the flag with its settings to decide on the relogin timer.
    g_bStartedByAutorun = hidden;
    m_pMainWnd = new CKRMainDlg(title, m_workers);
    if (!m_pMainWnd->Create(nullptr, title.c_str(), kMainWindowStyle, 0, 0, 0, 0, 0, nullptr)) return false;
    m_pMainWnd->CenterWindow();
    m_pMainWnd->ShowWindow(!hidden, true);
    CrashIfRequestedForTest();
    return true;
}

int CNimbexApp::ExitInstance() {
    // The window goes before its object, so no message reaches a deleted object.
    if (m_pMainWnd && IsWindow(m_pMainWnd->GetHWND())) DestroyWindow(m_pMainWnd->GetHWND());
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    return CAppBase::ExitInstance();
}
