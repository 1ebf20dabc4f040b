#include "main_window.h"

#include <commctrl.h>

#include "account_state.h"
#include "app_globals.h"
#include "diag_log.h"
#include "dns_config.h"
#include "framework/worker_thread.h"
#include "nat_flag.h"
#include "provider_endpoints.h"
#include "registry_store.h"
#include "settings.h"
#include "startup_probe.h"
#include "startup_steps.h"
#include "startup_work.h"
#include "uilib.h"

UINT g_uTaskbarCreatedMsg = 0;
bool g_bDnsSetDone = false;

std::string TrimDomainText(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return text;
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

CKRMainDlg::CKRMainDlg(const std::string& title, const MainWindowWorkers& workers)
    : m_workers(workers), m_strTitle(title) {}

CKRMainDlg::~CKRMainDlg() {
    m_cTray.DeleteTrayIcon();
    StopWorkers();
    if (m_pNatFlag) {
        if (m_bNatFlagOurs) SetNatFlag(0);
        ReleaseNatFlag(m_pNatFlag);
    }
    m_strDomain.clear();
    WSACleanup();
    if (m_hIcon) DestroyIcon(m_hIcon);
}

void CKRMainDlg::OnInitWindow() {
    UiTaskInit();
    g_uTaskbarCreatedMsg = RegisterWindowMessageA("TaskbarCreated");
    if (CControlUI* title = FindControl("label_title")) title->SetText(m_strTitle);
    if (CControlUI* logo = FindControl("control_logo")) logo->SetBkImage(GetProgramDir() + "skin\\logo.png");

    // Pending from here on: a login started below waits for the list.
    MarkProviderServersPending();
    SelectPage("switch1", kPageHome);
    ApplyVendorVariant();
    StartPeriodicFlushIfOn();

    // The icons and the rest follow the first frame (FinishStartup). A
    // message posted now would run before the first paint; it only serves a
    // window that stays hidden, and the timer a shown one that is never painted.
    ::PostMessageA(m_hWnd, WM_FINISH_STARTUP, 0, 0);
    ::SetTimer(m_hWnd, kTimerFinishStartup, 3000, nullptr);

    ReadRegistryString(g_strRegistryPath.c_str(), "DefaultDomain", m_strSavedDomain);
    m_strSavedDomain = TrimDomainText(m_strSavedDomain);
    OpenSavedDomain();
}

// The lookups and the adapter list may wait for the network: a worker does
// them, started once the first frame is drawn. Its thread, the network
// libraries it loads and the lookups' own threads would otherwise compete with
// the first frame for the processor, the loader and memory.
void CKRMainDlg::StartStartupWork() {
    StartupWorkSettings settings;
    settings.registryPath = g_strRegistryPath;
    settings.resolve = m_workers.resolveName;
    settings.backup = m_workers.backupFirstDns;
    m_pStartupThread = StartWorker(m_cTaskOwner.Ref(), [settings]() { RunStartupWork(settings); }, []() {});
    if (m_pStartupThread) return;
    // Without a thread, the list is no longer pending: a login fills it itself.
    MarkProviderServersDone();
}

void CKRMainDlg::FinishStartup() {
    if (m_bStartupFinished) return;
    m_bStartupFinished = true;
    ::KillTimer(m_hWnd, kTimerFinishStartup);
    StartStartupWork();
    LoadWindowIcon();
    AddIconToTray("m_cTray init success\n");
    MarkRunningCopy(m_hWnd);
    // Nothing before the first frame uses the common controls.
    INITCOMMONCONTROLSEX controls = {8, 0xFF};
    InitCommonControlsEx(&controls);
    ::SetTimer(m_hWnd, kTimerPreloadAnimations, 1, nullptr);
}

// The window has no caption: its icon shows in the task bar and the tray only,
// so it is read after the first frame (under Wine 3-4 ms with the X11 icon).
void CKRMainDlg::LoadWindowIcon() {
    // From the skin folder, not the current one: a start at log-on runs elsewhere.
    const std::string icon = CPaintManagerUI::GetResourcePath() + "logo.ico";
    m_hIcon = (HICON)LoadImageA(nullptr, icon.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
    if (m_hIcon) SetIcon(m_hIcon);
}

void CKRMainDlg::ApplyVendorVariant() {
    m_state.oemVendor = g_bOemVendor;
    auto* button = static_cast<CButtonUI*>(FindControl("btn_korveldns"));
    if (!m_state.oemVendor || !button) return;
    button->SetNormalImage("file='btn_commondns.png' source='0,0,215,53'");
    button->SetHotImage("file='btn_commondns.png' source='215,0,430,53'");
    button->SetPushedImage("file='btn_commondns.png' source='430,0,645,53'");
    button->SetDisabledImage("file='btn_commondns.png' source='645,0,860,53'");
}

// A domain saved by an earlier login logs in again at once.
void CKRMainDlg::OpenSavedDomain() {
    if (m_strSavedDomain.empty()) {
        SelectPage("switch0", kPageLogin);
        return;
    }
    m_strDomain = m_strSavedDomain;
    CControlUI* edit = FindControl("edit_domain");
    if (!edit) return;
    edit->SetText(m_strDomain);
    StartLogin();
}

void CKRMainDlg::ReleaseToolbox() {
    delete m_pToolboxWnd;
    m_pToolboxWnd = nullptr;
}

bool CKRMainDlg::IsNatFlagSet() {
    return ::IsNatFlagSet(m_pNatFlag);
}

// Whoever sets the shared flag owns its clearing: a 0 written here never
// clears the flag of the provider's own client.
void CKRMainDlg::SetNatFlag(int value) {
    if (value != 0) {
        m_bNatFlagOurs = true;
        if (!m_pNatFlag) ::IsNatFlagSet(m_pNatFlag);
    } else if (!m_bNatFlagOurs) {
        return;
    } else {
        m_bNatFlagOurs = false;
    }
    ::SetNatFlag(m_pNatFlag, value);
}
