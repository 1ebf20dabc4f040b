/*
 * Turns the main window's record into what the page should show: which controls are enabled and
 * visible, their texts, and the tray menu's items. The MayStart predicates hold the rules for what
 * may run together. ControlStatesFor uses them for its buttons and TrayItemStatesFor for the
 * report item, so button and menu always agree. CKRMainDlg::ApplyState reads ControlStatesFor and
 * ControlTextsFor. FailedStageOf and NoteDnsChangeDone move the record after a check report or a
 * DNS change ends.
 */
#include "main_window_state.h"

#include "ansi_text.h"
#include "layers_read.h"
#include "link_check.h"
#include "resource_ids.h"

bool CheckMayStart(const MainWindowState& s) {
    // A check may not start while a check or link check runs or the DNS is being changed.
    return !s.CheckBusy() && !s.linkCheckRunning && !s.DnsChanging();
}

bool DnsChangeMayStart(const MainWindowState& s) {
    // Blocked by its own change and by a DNS reading in progress.
    return !s.DnsChanging() && !s.DnsReading();
}

bool LayersReadMayStart(const MainWindowState& s) {
    return !s.LayersBusy() && !s.DnsChanging();
}

bool ReportMayStart(const MainWindowState& s) {
    return !s.reportRunning && !s.DnsChanging();
}

// The fix is a change: it follows the change's rule, with its own reading done.
bool LayerFixMayStart(const MainWindowState& s) {
    // Requires a finished reading and a stale layer (non-empty button text). It is also blocked by
    // a check, a report or a DNS change in progress.
    return s.layersPhase == LayersPhase::Read && !LayerFixButtonText(s.staleLayer).empty() && !s.DnsChanging() &&
           !s.CheckBusy() && !s.reportRunning;
}

// Each entry is a control name, whether it is enabled, and whether it is visible.
std::vector<ControlState> ControlStatesFor(const MainWindowState& s) {
    // Check-all and the link check share the window's one echo object: never both at once.
    const bool checking = s.CheckBusy();
    // The link check button is disabled while either user of the echo object runs.
    const bool pinging = checking || s.linkCheckRunning;
    const bool linkReady = s.linkPhase == LinkCheckPhase::Ready;
    const bool linkDone = s.linkPhase == LinkCheckPhase::Finished;
    const bool repairShown = s.failedStage != FailedStage::None;
    // The layers and the report are offered once a check has ended.
    const bool checkEnded = !checking && s.checkSummary != CheckSummary::Checking;
    // The fix button stays visible while fixing but is enabled only in the Read phase.
    const bool fixOffered = (s.layersPhase == LayersPhase::Read || s.layersPhase == LayersPhase::Fixing) &&
                            !LayerFixButtonText(s.staleLayer).empty();
    const bool dnsFree = DnsChangeMayStart(s);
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
        {"btn_repaire", dnsFree, repairShown},
        {"layout_check_actions", true, repairShown || s.recheckShown || checkEnded},
        {"btn_layers", !s.DnsChanging(), checkEnded},
        {"btn_report", ReportMayStart(s), checkEnded},
        {"btn_layers_fix", LayerFixMayStart(s), fixOffered},
        {"btn_layers_again", LayersReadMayStart(s), true},
        {"label_layers_message", true, s.layersPhase == LayersPhase::Fixing || !s.layersMessage.empty()},
        {"text_check_message", true, s.checkSummary == CheckSummary::Checking},
        {"text_check_message2", true, s.checkSummary == CheckSummary::Passed},
        {"text_check_message3", true, s.checkSummary == CheckSummary::Failed},
        {"btn_checknetwork", !pinging, linkReady},
        {"text_checknatwork_start", true, !linkDone},
        {"text_checknatwork_running", true, s.linkPhase == LinkCheckPhase::Running},
        {"text_checknatwork_finish", true, linkDone},
        {"text_checknatwork_end", true, linkDone},
        {"text_checknatwork_end2", true, linkDone},
        {"btn_googledns", dnsFree, true},
        {"btn_korveldns", dnsFree, true},
        {"btn_recoverdns", dnsFree, true},
    };
}

namespace {

// With no repair phase the line reads as a failed check, which fits because text_check_message3 is
// shown only when the summary is Failed.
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
    // While Untouched the DNS message label gets no text from the record. Any value other than the
    // three named gets the failure line.
    if (s.dnsMessage != DnsMessage::Untouched) {
        const char* line = s.dnsMessage == DnsMessage::Applying       ? "正在应用设置，请稍候"
                           : s.dnsMessage == DnsMessage::Applied      ? "应用设置完成"
                           : s.dnsMessage == DnsMessage::NothingSaved ? "没有保存的DNS设置，无法恢复"
                                                                      : "网络出错，设置失败";
        texts.push_back({"label_change_dns_message", UiText(line)});
    }
    const bool linkDone = s.linkPhase == LinkCheckPhase::Finished;
    // The verdict line is emptied whenever the link check has not finished.
    texts.push_back({"text_checknatwork_result", linkDone ? LinkCheckVerdictText(s.linkVerdict) : std::string()});
    const bool reading = s.layersPhase == LayersPhase::Reading;
    const bool fixing = s.layersPhase == LayersPhase::Fixing;
    // While reading, a waiting line replaces the stored verdict; likewise the fixing line replaces
    // layersMessage.
    texts.push_back({"text_layers_verdict", reading ? UiText("正在读取各层的解析结果，请稍候...") : s.layersVerdict});
    texts.push_back({"label_layers_message", fixing ? UiText("正在修复，完成后重新读取各层...") : s.layersMessage});
    texts.push_back({"btn_layers_fix", LayerFixButtonText(s.staleLayer)});
    return texts;
}

std::vector<TrayItemState> TrayItemStatesFor(const MainWindowState& s, bool autorun, bool periodicFlush) {
    return {
        {ID_TRAY_SHOW, false, true},
        {ID_TRAY_REPORT, false, ReportMayStart(s)},
        {ID_TRAY_AUTORUN, autorun, true},
        {ID_TRAY_FLUSHDNS, periodicFlush, true},
        {ID_TRAY_EXIT, false, true},
    };
}

std::string SupportReportNotice(const std::string& path, bool copied) {
    // An empty path means the report was saved nowhere; copied then says whether the clipboard
    // holds it.
    if (path.empty())
        return UiText(copied ? "支持报告无法保存到桌面或程序目录，已复制到剪贴板，可直接粘贴给客服人员。"
                             : "支持报告无法保存到桌面或程序目录，也未能复制到剪贴板，请稍后再试。");
    return UiText("支持报告已保存到：") + "\r\n" + path + "\r\n" +
           UiText(copied ? "并已复制到剪贴板，可直接粘贴给客服人员。" : "剪贴板正被占用，未能复制，请打开文件发送。");
}

FailedStage FailedStageOf(int stageReport) {
    switch (stageReport) {
    // Only the three failure reports name a stage; any other code, passes included, yields None.
    case kNetworkFailed: return FailedStage::Network;
    case kDnsFailed: return FailedStage::Dns;
    case kDnsCacheFailed: return FailedStage::DnsCache;
    }
    return FailedStage::None;
}

void NoteDnsChangeDone(MainWindowState& s, DnsChangeKind kind, bool changed) {
    s.dnsRunning = false;
    // Plain DNS changes only set the message. A repair also ends the failure and offers the
    // recheck.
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
    // Nothing is planned for an inactive adapter, or for a manual setting with no first server. An
    // automatic setting writes "DHCP" as the first value and no second one, and a manual one
    // writes both servers.
    if (!activeAdapter || (!automatic && first.empty())) return plan;
    plan.write = true;
    plan.first = automatic ? "DHCP" : first;
    plan.writeSecond = !automatic;
    plan.second = automatic ? "" : second;
    return plan;
}
