#pragma once
// CKRMainDlg: the program's one main window. Closing it only hides it; the
// tray icon brings it back and its menu ends the program.
#include <string>

#include "system_tray.h"
#include "window_base.h"

class CTabLayoutUI;
class CLabelUI;
class CButtonUI;

// Private messages and timers of the main window.
constexpr UINT WM_CHECKALL_DONE = 0x0602;
constexpr UINT WM_SETKORVELDNSDONE = 0x0604;
constexpr UINT WM_ADD_LIST_ROW = 0x0432;
constexpr UINT_PTR kTimerDnsSetPoll = 101;
constexpr UINT_PTR kTimerCheckAll = 102;
constexpr UINT_PTR kTimerRelogin = 106;
constexpr UINT_PTR kTimerFlushDns = 32780;

// Where the user's switches live whatever the configured program key is.
constexpr const char* kFixedProgramKey = "SOFTWARE\\Korvel\\Nimbex";

extern UINT g_uTaskbarCreatedMsg;

class CKRMainDlg : public WindowImplBase {
public:
    explicit CKRMainDlg(const std::string& title);
    ~CKRMainDlg() override;

    LPCSTR GetWindowClassName() const override { return "CKRMainDlg"; }
    std::string GetSkinFileName() override { return "main.xml"; }
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnInitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnDefaultKey(WPARAM key) override;
    void Notify(TNotifyUI& msg) override;

    // The tray menu with its items checked from the current state; the caller frees it.
    HMENU LoadTrayMenu();
    void ExitProgram();

    CTabLayoutUI* m_pSwitch0 = nullptr;
    CTabLayoutUI* m_pSwitch1 = nullptr;
    CSystemTray m_cTray;
    CLabelUI* m_pLabelMessage0 = nullptr;
    std::string m_strTitle;
    HICON m_hIcon = nullptr;
    std::string m_strSavedDomain;
    int m_nLoginKind = 0;
    std::string m_strDomain;

private:
    void BringToFront();
    void HideToTray();
    void AddIconToTray(const char* logLine);
    void OnTrayCommand(UINT command);
    void OnTaskbarCreated();
    void ToggleFlushDns();
};
