#include "main_window_state.h"

bool CheckMayStart(const MainWindowState& s) {
    return !s.checkRunning && !s.linkCheckRunning && !s.dnsRunning && !s.repairing;
}

std::vector<ControlState> ControlStatesFor(const MainWindowState& s) {
    // Check-all and the link check share the window's one echo object: never both at once.
    const bool pinging = s.checkRunning || s.linkCheckRunning;
    const bool linkReady = s.linkPhase == LinkCheckPhase::Ready;
    const bool linkDone = s.linkPhase == LinkCheckPhase::Finished;
    return {
        {"btn_login", !s.loginRunning, true},
        {"btn_changedomain", true, true},
        {"btn_uptovip", true, s.upgradeShown},
        {"renew", true, !s.oemVendor},
        {"btn_tandrix", !s.oemVendor, true},
        {"btn_mini", true, s.mainLayout},
        {"control_logo", true, s.mainLayout},
        {"btn_checkall", !s.reloginRunning && CheckMayStart(s), true},
        {"btn_recheck", CheckMayStart(s), s.recheckShown},
        {"btn_repaire", !s.repairing && !s.dnsRunning && !s.checkRunning, s.repairShown},
        {"text_check_message", true, s.checkSummary == CheckSummary::Checking},
        {"text_check_message2", true, s.checkSummary == CheckSummary::Passed},
        {"text_check_message3", true, s.checkSummary == CheckSummary::Failed},
        {"btn_checknetwork", !pinging, linkReady},
        {"text_checknatwork_start", true, !linkDone},
        {"text_checknatwork_running", true, s.linkPhase == LinkCheckPhase::Running},
        {"text_checknatwork_finish", true, linkDone},
        {"text_checknatwork_end", true, linkDone},
        {"text_checknatwork_end2", true, linkDone},
        {"btn_googledns", !s.dnsRunning, true},
        {"btn_korveldns", !s.dnsRunning, true},
        {"btn_recoverdns", !s.dnsRunning, true},
    };
}

DnsBackup PlanDnsBackup(bool activeAdapter, bool automatic, const std::string& first, const std::string& second) {
    DnsBackup plan;
    if (!activeAdapter || (!automatic && first.empty())) return plan;
    plan.write = true;
    plan.first = automatic ? "DHCP" : first;
    plan.writeSecond = !automatic;
    plan.second = automatic ? "" : second;
    return plan;
}
