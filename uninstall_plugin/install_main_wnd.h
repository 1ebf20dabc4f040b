#pragma once
// CInstallMainWnd: the uninstall wizard on the plug-in's UI thread, three pages
// in the tab layout "switch": 0 ask, 1 progress, 2 finished. The user's choice
// on the ask page sets g_hUninstallEvent (plugin_state.h); the script's
// progress and finish reach it as WM_INSTALLPROGRESS and WM_INSTALLFINISH; a
// quit message ends the UI thread's loop when the user gave up or closed the
// finished page.
#include <string>

#include "window_base.h"

constexpr UINT WM_INSTALLPROGRESS = 2025;   // wParam: progress from the script
constexpr UINT WM_INSTALLFINISH = 2026;       // wParam: non-zero when files go only at the restart
constexpr UINT_PTR kProgressTimerId = 2048;
constexpr UINT kProgressTimerMs = 40;
constexpr int kProgressTimerEnd = 95;   // the animation stops here until the finish page

enum InstallPage { kAskPage = 0, kProgressPage = 1, kFinishedPage = 2 };

class CProgressUI;
class CTabLayoutUI;

class CInstallMainWnd : public WindowImplBase {
public:
    LPCSTR GetWindowClassName() const override { return "UninstallMainWnd"; }
    void OnInitWindow() override;
    void OnClick(TNotifyUI& msg);
    std::string GetSkinFileName() override { return "UninstallMainWnd.xml"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    void Notify(TNotifyUI& msg) override;
    // Alt+F4, the taskbar's Close and Escape all arrive here as WM_CLOSE.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    CTabLayoutUI* m_pSwitch = nullptr;
    CProgressUI* m_pProgress = nullptr;
    CControlUI* m_pProgressText = nullptr;
    CControlUI* m_pCloseBtn1 = nullptr;
    CControlUI* m_pFinishText = nullptr;
    int m_nTick = 0;

    // Seam for tests: how the feedback page is opened (the shell's "open" verb).
    using OpenUrlFn = void (*)(const char* url);
    static OpenUrlFn s_pfnOpenUrl;

    // What the buttons do (the click table in the .cpp).
    void StartUninstall();
    void Minimise();
    void GiveUp();
    void Finish();
    void OpenFeedback();

private:
    void OnProgressTimer();
    int CurrentPage() const;
};

// The provider's feedback forum.
constexpr const char* kFeedbackUrl = "http://bbs.korvel.com/forum.php?mod=forumdisplay&fid=39";
