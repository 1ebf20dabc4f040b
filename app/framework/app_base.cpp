/*
 * Keeps the most recently constructed application object and runs it: RunApplication hands it the
 * WinMain arguments, runs the message loop only when InitInstance succeeds, and returns
 * ExitInstance's result.
 */
#include "app_base.h"

namespace {
CAppBase* g_pApp = nullptr;
}

CAppBase::CAppBase() { g_pApp = this; }
// Cleared only when this object is still the registered one.
CAppBase::~CAppBase() { if (g_pApp == this) g_pApp = nullptr; }

BOOL CAppBase::InitInstance() { return TRUE; }
int CAppBase::ExitInstance() { return m_nExitCode; }

CAppBase* CAppBase::GetApp() { return g_pApp; }

int RunApplication(HINSTANCE instance, LPSTR cmdLine, int cmdShow) {
    CAppBase* app = CAppBase::GetApp();
    // Without an application object, the program exits with -1.
    if (!app) return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = cmdLine;
    app->m_nCmdShow = cmdShow;
    if (app->InitInstance()) {
        MSG msg;
        // A return of 0 (WM_QUIT) or -1 (an error) ends the loop.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        app->m_nExitCode = (int)msg.wParam;
    }
    return app->ExitInstance();
}
