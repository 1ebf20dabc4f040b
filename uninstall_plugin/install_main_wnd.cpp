/*
 * Runs the uninstall wizard's three pages. Each click is logged and routed through kClickRoutes to
 * one action, and WM_CLOSE is mapped to the action for the current page. The script's progress and
 * finish messages, together with a local timer, update the progress bar, its text and the finished
 * page. OnInitWindow must run first to look up the controls, and each later use checks its
 * pointer, so a skin without a control just skips that update. Decisions reach the script's thread
 * through g_szInstallDir and g_hUninstallEvent, and PostQuitMessage ends the UI thread's loop.
 */
#include "install_main_wnd.h"

#include <shellapi.h>

#include <cstdio>

#include "ansi_text.h"
#include "plugin_log.h"
#include "plugin_state.h"
#include "uilib.h"

namespace {

// The shell's "open" verb passes the URL to its default handler, and the call's result is
// discarded.
void OpenWithShell(const char* url) { ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL); }

}  // namespace

// Tests may replace this pointer so that OpenFeedback opens nothing.
CInstallMainWnd::OpenUrlFn CInstallMainWnd::s_pfnOpenUrl = &OpenWithShell;

// The first row naming the sender wins; other senders do nothing.
static const UiClickRoute<CInstallMainWnd> kClickRoutes[] = {
    {"UninstallBtn", &CInstallMainWnd::StartUninstall},
    {"MinBtn", &CInstallMainWnd::Minimise},
    {"MinBtn1", &CInstallMainWnd::Minimise},
    {"MinBtn2", &CInstallMainWnd::Minimise},
    {"CloseBtn", &CInstallMainWnd::GiveUp},
    {"CancelBtn", &CInstallMainWnd::GiveUp},
    {"UnInstallFinish", &CInstallMainWnd::Finish},
    {"CloseBtn2", &CInstallMainWnd::Finish},
    {"IdeaBtn", &CInstallMainWnd::OpenFeedback},
};

// Controls are looked up by their skin names, and every later use checks for null. The tick count
// restarts at 0 for the animation.
void CInstallMainWnd::OnInitWindow() {
    m_pSwitch = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl("switch"));
    m_pProgress = static_cast<CProgressUI*>(m_PaintManager.FindControl("UnInstallProgress"));
    m_pProgressText = m_PaintManager.FindControl("UnInstalling");
    m_pCloseBtn1 = m_PaintManager.FindControl("CloseBtn1");
    m_pFinishText = m_PaintManager.FindControl("UnInstallResult");
    m_nTick = 0;
}

// Only clicks are handled here; every other notification goes to the base class.
void CInstallMainWnd::Notify(TNotifyUI& msg) {
    if (UiSameText(msg.sType, UI_NOTIFY_CLICK)) {
        OnClick(msg);
        return;
    }
    WindowImplBase::Notify(msg);
}

// The name is used only for the log, so a click with no sender logs an empty name.
void CInstallMainWnd::OnClick(TNotifyUI& msg) {
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    PluginLog("CInstallMainWnd::OnClick begin, [%s]\n", name.c_str());
    UiDispatchClick(this, kClickRoutes, msg);
}

// The event is set while g_szInstallDir still holds the folder, so the waiting script thread gets
// that folder as its answer. The timer then fires every 40 ms, so the 95 ticks take about 3.8 s.
void CInstallMainWnd::StartUninstall() {
    SetEvent(g_hUninstallEvent);
    if (m_pCloseBtn1) m_pCloseBtn1->SetEnabled(false);
    if (m_pSwitch) m_pSwitch->SelectItem(kProgressPage);
    ::SetTimer(m_hWnd, kProgressTimerId, kProgressTimerMs, nullptr);
}

void CInstallMainWnd::Minimise() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

// "close" is written before the event is set, so the script thread reads the give-up answer and
// then joins this thread once the loop has quit.
void CInstallMainWnd::GiveUp() {
    lstrcpynA(g_szInstallDir, kGiveUpAnswer, sizeof(g_szInstallDir));
    SetEvent(g_hUninstallEvent);
    PostQuitMessage(0);
}

// Only quits the loop; KRSendMessage("INSTALLFINISH") is waiting for this thread to end.
void CInstallMainWnd::Finish() { PostQuitMessage(0); }

void CInstallMainWnd::OpenFeedback() { s_pfnOpenUrl(kFeedbackUrl); }

// Without the tab layout the window counts as the ask page, so closing it gives up.
int CInstallMainWnd::CurrentPage() const { return m_pSwitch ? m_pSwitch->GetCurSel() : kAskPage; }

LRESULT CInstallMainWnd::OnClose(UINT, WPARAM, LPARAM, bool&) {
    // The window never goes by itself: the script waits on the decision or on
    // the end of this thread. On the progress page the uninstallation runs on
    // and closing is not offered.
    switch (CurrentPage()) {
    case kAskPage: GiveUp(); break;
    case kFinishedPage: Finish(); break;
    default: break;
    }
    return 0;
}

// Each tick adds one, so the bar and text go 1, 2, … 95, and then the timer stops until the
// finished page is shown.
void CInstallMainWnd::OnProgressTimer() {
    ++m_nTick;
    if (m_pProgress) m_pProgress->SetValue(m_nTick);
    char text[64];
    snprintf(text, sizeof(text), UiText(u8"正在卸载%d%%").c_str(), m_nTick);
    if (m_pProgressText) m_pProgressText->SetText(text);
    if (m_nTick >= kProgressTimerEnd) ::KillTimer(m_hWnd, kProgressTimerId);
}

LRESULT CInstallMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    switch (uMsg) {
    case WM_INSTALLPROGRESS:
        PluginLog("CInstallMainWnd::HandleCustomMessage receive WM_INSTALLPROGRESS\n");
        // The script's value replaces the bar's value, but the next timer tick sets m_nTick again.
        if (m_pProgress) m_pProgress->SetValue(static_cast<int>(wParam));
        bHandled = true;  // ours alone: not for the paint manager or DefWindowProc
        return 0;
    case WM_INSTALLFINISH:
        PluginLog("CInstallMainWnd::HandleCustomMessage receive WM_INSTALLFINISH\n");
        // A non-zero wParam means files are removed at restart, so the result text changes; for
        // zero, the skin's text stays.
        if (wParam && m_pFinishText)
            m_pFinishText->SetText(UiText(u8"Nimbex 已卸载。部分文件正在使用中，将在电脑重新启动后删除。").c_str());
        if (m_pSwitch) m_pSwitch->SelectItem(kFinishedPage);
        bHandled = true;
        return 0;
    case WM_TIMER:
        // Timer messages, including this one, return unhandled, so the base class still sees them.
        if (wParam == kProgressTimerId) OnProgressTimer();
        break;
    default:
        break;
    }
    bHandled = false;
    return 0;
}
