#include "main_window.h"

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

    // From the skin folder, not the current one: a start at log-on runs elsewhere.
    const std::string icon = CPaintManagerUI::GetResourcePath() + "logo.ico";
    m_hIcon = (HICON)LoadImageA(nullptr, icon.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
    if (m_hIcon) SetIcon(m_hIcon);
    AddIconToTray("m_cTray init success\n");
    MarkRunningCopy(m_hWnd);

    FillProviderServersWith(m_workers.resolveName);
    BackupFirstDns();
    SelectPage("switch1", kPageHome);
    ApplyVendorVariant();
    StartPeriodicFlushIfOn();

    ::PostMessageA(m_hWnd, WM_PRELOAD_ANIMATIONS, 0, 0);

    ReadRegistryString(g_strRegistryPath.c_str(), "DefaultDomain", m_strSavedDomain);
    m_strSavedDomain = TrimDomainText(m_strSavedDomain);
    OpenSavedDomain();
}

// The machine's DNS servers, saved once for a later restore. Only an active
// adapter has servers worth keeping: without one (an offline start at log-on)
// nothing is written and the next start tries again.
void CKRMainDlg::BackupFirstDns() {
    const std::string& key = g_strRegistryPath;
    std::string notFirst;
    ReadRegistryString(key.c_str(), "NotFirstStart", notFirst);
    if (notFirst == "1") return;

    char first[kAddressTextSize] = {};
    char second[kAddressTextSize] = {};
    const char* guid = GetActiveAdapterGuid(first, second);
    const bool active = guid && *guid;
    const bool automatic = active && IsActiveDnsAutomatic();
    const DnsBackup plan = PlanDnsBackup(active, automatic, first, second);
    if (!plan.write) {
        WriteLog("No active adapter with DNS servers, DNS backup postponed\n");
        return;
    }
    if (automatic)
        WriteLog("The DNS Server is DHCP\n");
    else
        WriteLog("Backup the DNS %s, %s\n", first, second);
    WriteRegistryString(key.c_str(), "FirstDNS", plan.first);
    if (plan.writeSecond) WriteRegistryString(key.c_str(), "SecondDNS", plan.second);
    WriteRegistryString(key.c_str(), "NotFirstStart", "1");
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
