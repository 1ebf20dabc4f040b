#pragma once
// What the main window shows, as plain data: one record of what runs and what
// the last results were, and the enabled and visible state and the text of
// every control that depends on it. The window keeps the record and applies
// it once after each message and each task (CKRMainDlg::ApplyState).
#include <string>
#include <vector>

#include "diag_views.h"
#include "layers_model.h"
#include "login_view.h"

// The pages of the two tab layouts.
enum LoginPage : int { kPageLogin = 0, kPageLoggedIn = 1 };              // "switch0"
enum PanelPage : int { kPageHome = 0, kPageCheck = 1, kPageLinkCheck = 2,  // "switch1"
                       kPageChangeDns = 3, kPageClearCache = 4, kPageLayers = 5 };

// The fonts of the skin's font table that the window picks by number.
enum SkinFont : int { kFontNormal = 0, kFontHighlight = 2 };

// The check: idle, pending (timer 102 will start it) or its worker runs.
enum class CheckPhase { Idle, Pending, Running };
// The summary line the check page shows.
enum class CheckSummary { Checking, Passed, Failed };
// The stage the last check failed at, if any.
enum class FailedStage { None, Network, Dns, DnsCache };
// The repair of a failed stage: not asked for, running, or how it ended.
enum class RepairPhase { None, Running, Repaired, Failed };
// The link-check page: waiting for the start button, running, finished.
enum class LinkCheckPhase { Ready, Running, Finished };
// The DNS changes and what the change page says about the last one.
enum class DnsChangeKind { Repair = 0, ProviderSwitch = 1, PublicSwitch, Restore };
// NothingSaved: a restore was asked for with no servers saved at the first start.
enum class DnsMessage { Untouched, Applying, Applied, Failed, NothingSaved };
// The layers page: nothing read yet, a reading runs, read, or the fix of the
// stale layer runs (the layers are read again at its end).
enum class LayersPhase { NotRead, Reading, Read, Fixing };

struct MainWindowState {
    bool oemVendor = false;
    bool mainLayout = false;       // the tall main-panel window, not the login page
    bool loginRunning = false;     // a login was started and has no result yet
    bool reloginRunning = false;   // an automatic relogin keeps the check off until it succeeds
    bool upgradeShown = true;      // "btn_uptovip"
    LoginKind loginKind = LoginKind::Free;
    int userRank = 0;              // the rank code of the last login's reply
    CheckPhase checkPhase = CheckPhase::Idle;
    CheckSummary checkSummary = CheckSummary::Checking;
    FailedStage failedStage = FailedStage::None;
    RepairPhase repair = RepairPhase::None;
    bool recheckShown = false;     // the last check passed or a repair ended
    bool linkCheckRunning = false;
    LinkCheckPhase linkPhase = LinkCheckPhase::Ready;
    LinkVerdict linkVerdict = LinkVerdict::Connected;   // of the finished link check
    bool dnsRunning = false;       // a DNS switch, restore or repair worker runs
    DnsMessage dnsMessage = DnsMessage::Untouched;
    LayersPhase layersPhase = LayersPhase::NotRead;
    StaleLayer staleLayer = StaleLayer::None;   // the verdict of the last reading
    std::string layersVerdict;     // its text (ANSI)
    std::string layersMessage;     // what the last fix did (ANSI), "" before one
    bool reportRunning = false;    // a support report is gathered and saved

    bool CheckBusy() const { return checkPhase != CheckPhase::Idle; }
    bool LayersBusy() const { return layersPhase == LayersPhase::Reading || layersPhase == LayersPhase::Fixing; }
    // Something changes the machine's DNS: a switch, restore or repair, or a layer's fix.
    bool DnsChanging() const { return dnsRunning || repair == RepairPhase::Running || layersPhase == LayersPhase::Fixing; }
    // Something reads the machine's DNS and compares what it finds: a check,
    // a reading of the layers or a support report.
    bool DnsReading() const { return CheckBusy() || layersPhase == LayersPhase::Reading || reportRunning; }
};

struct ControlState {
    const char* name;
    bool enabled;
    bool visible;
};

// One rule for the DNS in both directions: nothing that reads and compares
// the machine's DNS runs beside a change of it, and no change starts while
// such a reading runs (it would compare answers from before and after).
//
// Whether a check may start (check-all or recheck): not beside another check
// or the link check (one echo object), nor beside a DNS change.
bool CheckMayStart(const MainWindowState& s);
// Whether a DNS switch, restore or repair may start: no other change and no reading.
bool DnsChangeMayStart(const MainWindowState& s);
// Whether the layers may be read or a support report made: no change runs.
bool LayersReadMayStart(const MainWindowState& s);
bool ReportMayStart(const MainWindowState& s);
// Whether the fix of the stale layer may start: the verdict offers one and
// nothing else changes the DNS or checks it meanwhile.
bool LayerFixMayStart(const MainWindowState& s);

// Every control the record governs, each once.
std::vector<ControlState> ControlStatesFor(const MainWindowState& s);

struct ControlText {
    const char* name;
    std::string text;   // ANSI, as the control shows it
};

// The texts the record decides; a control it says nothing about keeps its text.
std::vector<ControlText> ControlTextsFor(const MainWindowState& s);

// The tray menu's items: checked and enabled.
struct TrayItemState {
    unsigned id;
    bool checked;
    bool enabled;
};
std::vector<TrayItemState> TrayItemStatesFor(const MainWindowState& s, bool autorun, bool periodicFlush);

// What the window says once a support report was made (ANSI): where it was
// saved ("" when it could not be) and whether it is on the clipboard.
std::string SupportReportNotice(const std::string& path, bool copied);

// The stage a failure report names (kNetworkFailed, kDnsFailed, kDnsCacheFailed).
FailedStage FailedStageOf(int stageReport);

// What a finished DNS change does to the record.
void NoteDnsChangeDone(MainWindowState& s, DnsChangeKind kind, bool changed);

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
