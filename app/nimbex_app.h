#pragma once
// The application object: start-up runs the program's whole life and always
// answers false, so the framework goes straight to the exit operation when
// the UI library's message loop ends.
#include <string>

#include "framework/app_base.h"

class CKRMainDlg;

class CNimbexApp : public CAppBase {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    CKRMainDlg* m_pMainWnd = nullptr;

private:
    bool HandOffAtStart(int argc, char** argv);
    bool ClaimFirstStart();
    bool CreateMainWindow(const std::string& title, bool hidden);
};
