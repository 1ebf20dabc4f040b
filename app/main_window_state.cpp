#include "main_window_state.h"

#include "ansi_text.h"
#include "link_check.h"

bool CheckMayStart(const MainWindowState& s) {
    return !s.CheckBusy() && !s.linkCheckRunning && !s.dnsRunning && s.repair != RepairPhase::Running;
}

std::vector<ControlState> ControlStatesFor(const MainWindowState& s) {
    // Check-all and the link check share the window's one echo object: never both at once.
    const bool checking = s.CheckBusy();
    const bool pinging = checking || s.linkCheckRunning;
    const bool linkReady = s.linkPhase == LinkCheckPhase::Ready;
    const bool linkDone = s.linkPhase == LinkCheckPhase::Finished;
    const bool repairShown = s.failedStage != FailedStage::None;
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
        {"btn_repaire", s.repair != RepairPhase::Running && !s.dnsRunning && !checking, repairShown},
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

namespace {

const char* RepairLine(RepairPhase repair) {
    switch (repair) {
    case RepairPhase::Running: return "正在修复...";
    case RepairPhase::Repaired: return "修复完成!";
    case RepairPhase::Failed: return "修复失败!";
    case RepairPhase::None: break;
    }
    return "检测异常!";
}

}  // namespace

std::vector<ControlText> ControlTextsFor(const MainWindowState& s) {
    std::vector<ControlText> texts = {{"text_check_message3", UiText(RepairLine(s.repair))}};
    if (s.dnsMessage != DnsMessage::Untouched) {
        const char* line = s.dnsMessage == DnsMessage::Applying       ? "正在应用设置，请稍候"
                           : s.dnsMessage == DnsMessage::Applied      ? "应用设置完成"
                           : s.dnsMessage == DnsMessage::NothingSaved ? "没有保存的DNS设置，无法恢复"
                                                                      : "网络出错，设置失败";
        texts.push_back({"label_change_dns_message", UiText(line)});
    }
    const bool linkDone = s.linkPhase == LinkCheckPhase::Finished;
    texts.push_back({"text_checknatwork_result", linkDone ? LinkCheckVerdictText(s.linkVerdict) : std::string()});
    return texts;
}

FailedStage FailedStageOf(int stageReport) {
    switch (stageReport) {
    case kNetworkFailed: return FailedStage::Network;
    case kDnsFailed: return FailedStage::Dns;
    case kDnsCacheFailed: return FailedStage::DnsCache;
    }
    return FailedStage::None;
}

void NoteDnsChangeDone(MainWindowState& s, DnsChangeKind kind, bool changed) {
    s.dnsRunning = false;
    if (kind != DnsChangeKind::Repair) {
        s.dnsMessage = changed ? DnsMessage::Applied : DnsMessage::Failed;
        return;
    }
    s.repair = changed ? RepairPhase::Repaired : RepairPhase::Failed;
    s.failedStage = FailedStage::None;
    s.recheckShown = true;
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
