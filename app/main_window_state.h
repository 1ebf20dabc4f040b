#pragma once
// What the main window's controls may do, as plain data: one record of what
// runs and what the last results were, and the enabled and visible state of
// every control that depends on it. The window keeps the record and applies
// the states in one place (CKRMainDlg::ApplyControlStates).
#include <string>
#include <vector>

// The summary line the check page shows.
enum class CheckSummary { Checking, Passed, Failed };
// The link-check page: waiting for the start button, running, finished.
enum class LinkCheckPhase { Ready, Running, Finished };

struct MainWindowState {
    bool oemVendor = false;
    bool mainLayout = false;       // the tall main-panel window, not the login page
    bool loginRunning = false;     // a login was started and has no result yet
    bool reloginRunning = false;   // an automatic relogin keeps the check off until it succeeds
    bool upgradeShown = true;      // "btn_uptovip"
    bool checkRunning = false;     // a check is pending (timer 102) or its worker runs
    bool linkCheckRunning = false;
    bool dnsRunning = false;       // a DNS switch, restore or repair worker runs
    bool repairing = false;        // the repair button was pressed and has no outcome yet
    bool repairShown = false;      // a stage of the last check failed
    bool recheckShown = false;     // the last check passed or a repair ended
    CheckSummary checkSummary = CheckSummary::Checking;
    LinkCheckPhase linkPhase = LinkCheckPhase::Ready;
};

struct ControlState {
    const char* name;
    bool enabled;
    bool visible;
};

// Whether a check may start (check-all or recheck): not beside another check
// or the link check (one echo object), nor while a DNS change or repair runs,
// whose outcome would show over the check's stages.
bool CheckMayStart(const MainWindowState& s);

// Every control the record governs, each once.
std::vector<ControlState> ControlStatesFor(const MainWindowState& s);

// What the first start saves of the active adapter's DNS servers for a later
// restore: "DHCP" alone for automatic DNS, else both servers. Nothing without
// an active adapter or with an empty first server (an offline start): the next
// start tries again.
struct DnsBackup {
    bool write = false;
    bool writeSecond = false;
    std::string first;
    std::string second;
};
DnsBackup PlanDnsBackup(bool activeAdapter, bool automatic, const std::string& first, const std::string& second);
