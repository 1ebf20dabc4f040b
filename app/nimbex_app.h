#pragma once
// The application object: start-up runs the program's whole life and always
// answers false, so the framework goes straight to the exit operation when
// the UI library's message loop ends.
#include <string>

#include "framework/app_base.h"

class CKRMainDlg;
struct MainWindowWorkers;

class CNimbexApp : public CAppBase {
public:
    // The main window's workers run the bodies of this table.
    explicit CNimbexApp(const MainWindowWorkers& workers) : m_workers(workers) {}
    BOOL InitInstance() override;
    int ExitInstance() override;

    CKRMainDlg* m_pMainWnd = nullptr;

private:
    bool HandOffAtStart(int argc, char** argv);
    bool ClaimFirstStart();
    bool CreateMainWindow(const std::string& title, bool hidden);

    const MainWindowWorkers& m_workers;
};
