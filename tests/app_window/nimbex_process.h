#pragma once
// Nimbex.exe as a real process, started from a private copy of the shipped
// files so a test may remove a companion library or add a pending skin.
#include <windows.h>

#include <string>

class NimbexInstall {
public:
    // Copies dist/<arch> (exe, companions, Language.ini, skin) to C:\nimbex_tests\<name>\.
    // readOnly: nothing can then be created in the folder (see nimbex_process.cpp).
    explicit NimbexInstall(const std::string& name, bool readOnly = false);
    ~NimbexInstall();
    const std::string& Dir() const { return m_strDir; }
    void RemoveFile(const char* name) const;

private:
    std::string m_strDir;
    bool m_bReadOnly;
};

class NimbexProcess {
public:
    NimbexProcess(const NimbexInstall& install, const std::string& args);
    ~NimbexProcess();
    bool Started() const { return m_info.hProcess != nullptr; }
    // The process's main window (class CKRMainDlg) once start-up reached the
    // message loop, or nullptr after timeoutMs.
    HWND WaitForMainWindow(DWORD timeoutMs = 30000) const;
    // The main window as soon as it exists, before start-up shows it (looked
    // for every 10 ms), or nullptr after timeoutMs.
    HWND WaitForMainWindowCreated(DWORD timeoutMs = 30000) const;
    // True when the process ended within timeoutMs; exitCode receives its code.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr) const;
    // The tray menu's exit command; true when the process then ends.
    bool ExitThroughTrayMenu(HWND mainWindow) const;
    DWORD Id() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info = {};
};

// A visible top-level window of the process whose title is title, or nullptr after timeoutMs.
HWND WaitForWindowTitled(DWORD processId, const std::string& title, DWORD timeoutMs);
