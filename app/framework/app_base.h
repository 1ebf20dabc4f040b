#pragma once
// The application object: one static instance per program. RunApplication,
// called from WinMain, runs InitInstance; when that returns true it runs a
// plain message loop; then always ExitInstance, whose result is the exit code.
#include <windows.h>

class CAppBase {
public:
    CAppBase();
    virtual ~CAppBase();

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    static CAppBase* GetApp();

    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    int m_nExitCode = 0;  // the wParam of the quit message, when a loop saw one
};

int RunApplication(HINSTANCE instance, LPSTR cmdLine, int cmdShow);
