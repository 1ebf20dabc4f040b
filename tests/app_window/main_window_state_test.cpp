/*
 * Table-driven checks of the pure functions that turn a MainWindowState record into control
 * states, control texts, tray items, the support report notice and the first-start DNS backup
 * plan. Each case starts from a default-constructed record, lets a lambda set only the fields
 * under test, and compares one named control's or item's result with the expected values,
 * streaming the case's description on failure. StateOf and TextOf look controls up by name in the
 * lists ControlStatesFor and ControlTextsFor return; a control absent from the state list is a
 * failure, while one absent from the text list gives a placeholder that cases use to expect the
 * skin's own text to stay.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ansi_text.h"
#include "main_window_state.h"
#include "resource_ids.h"

namespace {

// The first entry whose name equals the requested one wins. A name not in the list adds a
// non-fatal failure and returns a blank state with both flags false, so the calling case still
// reports what it expected.
ControlState StateOf(const MainWindowState& s, const std::string& name) {
    for (const ControlState& c : ControlStatesFor(s))
        if (name == c.name) return c;
    ADD_FAILURE() << name << " is not governed";
    return {"", false, false};
}

// One row of the control-state table: the description streamed on failure, the lambda that changes
// a fresh record, the control's name, and its expected enabled and visible flags.
struct StateCase {
    const char* what;
    std::function<void(MainWindowState&)> set;
    const char* control;
    bool enabled;
    bool visible;
};

// Rows with an empty lambda describe the default record itself: there btn_login is enabled and
// shown, control_logo hidden and btn_checknetwork shown. Lambdas that set several fields chain the
// assignments with the comma operator, so every field is set before the record is read. Rows in
// pairs, such as a running check against btn_checkall and btn_checknetwork, pin down that one
// condition holds every control it should.
const StateCase kCases[] = {
    {"idle login page", [](MainWindowState&) {}, "btn_login", true, true},
    {"login runs", [](MainWindowState& s) { s.loginRunning = true; }, "btn_login", false, true},
    {"relogin keeps the check off", [](MainWindowState& s) { s.reloginRunning = true; }, "btn_checkall", false, true},
    {"login page hides the logo", [](MainWindowState&) {}, "control_logo", true, false},
    {"main layout shows minimise", [](MainWindowState& s) { s.mainLayout = true; }, "btn_mini", true, true},
    {"OEM hides renew", [](MainWindowState& s) { s.oemVendor = true; }, "renew", true, false},
    {"OEM disables remote assistance", [](MainWindowState& s) { s.oemVendor = true; }, "btn_tandrix", false, true},
    {"a check runs: no second check", [](MainWindowState& s) { s.checkPhase = CheckPhase::Running; }, "btn_checkall", false, true},
    {"a check runs: no link check", [](MainWindowState& s) { s.checkPhase = CheckPhase::Running; }, "btn_checknetwork", false, true},
    {"a link check runs: no check", [](MainWindowState& s) { s.linkCheckRunning = true; }, "btn_checkall", false, true},
    {"a link check runs: no recheck", [](MainWindowState& s) { s.linkCheckRunning = s.recheckShown = true; },
     "btn_recheck", false, true},
    // A check started during a repair ended under "修复完成" with a stage still failed.
    {"a DNS worker: no check", [](MainWindowState& s) { s.dnsRunning = true; }, "btn_checkall", false, true},
    {"repairing: no check", [](MainWindowState& s) { s.repair = RepairPhase::Running; }, "btn_checkall", false, true},
    {"a DNS worker: no recheck", [](MainWindowState& s) { s.dnsRunning = s.recheckShown = true; }, "btn_recheck",
     false, true},
    {"failed stage shows repair", [](MainWindowState& s) { s.failedStage = FailedStage::Dns; }, "btn_repaire", true,
     true},
    {"a pending check disables repair",
     [](MainWindowState& s) { s.failedStage = FailedStage::Network, s.checkPhase = CheckPhase::Pending; },
     "btn_repaire", false, true},
    {"repairing disables repair",
     [](MainWindowState& s) { s.failedStage = FailedStage::Dns, s.repair = RepairPhase::Running; }, "btn_repaire",
     false, true},
    {"a DNS worker disables repair", [](MainWindowState& s) { s.failedStage = FailedStage::Dns, s.dnsRunning = true; },
     "btn_repaire", false, true},
    {"a DNS worker disables the public button", [](MainWindowState& s) { s.dnsRunning = true; }, "btn_googledns",
     false, true},
    {"a DNS worker disables the provider button", [](MainWindowState& s) { s.dnsRunning = true; }, "btn_korveldns",
     false, true},
    {"a DNS worker disables restore", [](MainWindowState& s) { s.dnsRunning = true; }, "btn_recoverdns", false, true},
    {"checking shows the checking line", [](MainWindowState&) {}, "text_check_message", true, true},
    {"passed shows the passed line", [](MainWindowState& s) { s.checkSummary = CheckSummary::Passed; },
     "text_check_message2", true, true},
    {"passed hides the failed line", [](MainWindowState& s) { s.checkSummary = CheckSummary::Passed; },
     "text_check_message3", true, false},
    {"failed shows the failed line", [](MainWindowState& s) { s.checkSummary = CheckSummary::Failed; },
     "text_check_message3", true, true},
    {"link ready shows start", [](MainWindowState&) {}, "btn_checknetwork", true, true},
    {"link running hides start", [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Running; },
     "btn_checknetwork", true, false},
    {"link running shows its line", [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Running; },
     "text_checknatwork_running", true, true},
    {"link finished shows the transcript", [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Finished; },
     "text_checknatwork_end2", true, true},
    {"link finished hides the intro", [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Finished; },
     "text_checknatwork_start", true, false},
    {"after login the upgrade button hides", [](MainWindowState& s) { s.upgradeShown = false; }, "btn_uptovip", true,
     false},
    // The layers and the report come with the end of a check.
    {"checking: no layers yet", [](MainWindowState& s) { s.checkPhase = CheckPhase::Running; }, "btn_layers", true,
     false},
    {"checking: no report yet", [](MainWindowState& s) { s.checkPhase = CheckPhase::Running; }, "btn_report", true,
     false},
    {"checking: no action row", [](MainWindowState& s) { s.checkPhase = CheckPhase::Running; },
     "layout_check_actions", true, false},
    {"passed offers the layers", [](MainWindowState& s) { s.checkSummary = CheckSummary::Passed; }, "btn_layers",
     true, true},
    {"failed offers the report", [](MainWindowState& s) { s.checkSummary = CheckSummary::Failed; }, "btn_report",
     true, true},
    {"a failed stage shows the action row", [](MainWindowState& s) { s.failedStage = FailedStage::Dns; },
     "layout_check_actions", true, true},
    {"a report runs: no second one",
     [](MainWindowState& s) { s.checkSummary = CheckSummary::Passed, s.reportRunning = true; }, "btn_report", false,
     true},
    {"a recheck hides the layers again",
     [](MainWindowState& s) { s.checkSummary = CheckSummary::Passed, s.checkPhase = CheckPhase::Running; },
     "btn_layers", true, false},
    {"nothing read: no fix", [](MainWindowState& s) { s.staleLayer = StaleLayer::HostsFile; }, "btn_layers_fix",
     false, false},
    {"reading: no second reading", [](MainWindowState& s) { s.layersPhase = LayersPhase::Reading; },
     "btn_layers_again", false, true},
    {"fixing: no reading", [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing; }, "btn_layers_again",
     false, true},
    {"read: read again", [](MainWindowState& s) { s.layersPhase = LayersPhase::Read; }, "btn_layers_again", true,
     true},
    {"all agree: no fix", [](MainWindowState& s) { s.layersPhase = LayersPhase::Read; }, "btn_layers_fix", false,
     false},
    {"no reference: no fix",
     [](MainWindowState& s) { s.layersPhase = LayersPhase::Read, s.staleLayer = StaleLayer::NoReference; },
     "btn_layers_fix", false, false},
    {"public resolver stale: nothing here to fix",
     [](MainWindowState& s) { s.layersPhase = LayersPhase::Read, s.staleLayer = StaleLayer::PublicResolver; },
     "btn_layers_fix", false, false},
    {"hosts pin offers its fix",
     [](MainWindowState& s) { s.layersPhase = LayersPhase::Read, s.staleLayer = StaleLayer::HostsFile; },
     "btn_layers_fix", true, true},
    {"stale server offers its fix",
     [](MainWindowState& s) { s.layersPhase = LayersPhase::Read, s.staleLayer = StaleLayer::ConnectionServer; },
     "btn_layers_fix", true, true},
    {"the fix runs: shown, not pressed again",
     [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing, s.staleLayer = StaleLayer::ResolverCache; },
     "btn_layers_fix", false, true},
    {"a DNS worker holds the fix",
     [](MainWindowState& s) {
         // Three assignments in one expression: layers read with a stale connection server would
         // offer the fix, but dnsRunning alone is expected to disable it while it stays shown.
         s.layersPhase = LayersPhase::Read, s.staleLayer = StaleLayer::ConnectionServer, s.dnsRunning = true;
     },
     "btn_layers_fix", false, true},
    {"a check holds the fix",
     [](MainWindowState& s) {
         s.layersPhase = LayersPhase::Read, s.staleLayer = StaleLayer::HostsFile, s.checkPhase = CheckPhase::Pending;
     },
     "btn_layers_fix", false, true},
    // A switch or a check beside the fix's own DNS change would undo or misread it.
    {"the fix holds the check", [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing; }, "btn_checkall",
     false, true},
    {"the fix holds the provider switch", [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing; },
     "btn_korveldns", false, true},
    {"the fix holds the restore", [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing; }, "btn_recoverdns",
     false, true},
    {"the fix holds the repair",
     [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing, s.failedStage = FailedStage::Dns; },
     "btn_repaire", false, true},
    {"no fix yet: no fix line", [](MainWindowState& s) { s.layersPhase = LayersPhase::Read; }, "label_layers_message",
     true, false},
    {"the fix runs: its line shows", [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing; },
     "label_layers_message", true, true},
    {"after the fix: what it did",
     [](MainWindowState& s) { s.layersPhase = LayersPhase::Read, s.layersMessage = "done"; }, "label_layers_message",
     true, true},
    {"a reading holds no check", [](MainWindowState& s) { s.layersPhase = LayersPhase::Reading; },
     "btn_checkall", true, true},
    // A switch clicked during a check made the check compare answers from
    // before and after the change: no change while anything reads the DNS.
    {"a check holds the public switch", [](MainWindowState& s) { s.checkPhase = CheckPhase::Running; },
     "btn_googledns", false, true},
    {"a pending check holds the provider switch", [](MainWindowState& s) { s.checkPhase = CheckPhase::Pending; },
     "btn_korveldns", false, true},
    {"a check holds the restore", [](MainWindowState& s) { s.checkPhase = CheckPhase::Running; }, "btn_recoverdns",
     false, true},
    {"a layers reading holds the switches", [](MainWindowState& s) { s.layersPhase = LayersPhase::Reading; },
     "btn_korveldns", false, true},
    {"a report holds the restore", [](MainWindowState& s) { s.reportRunning = true; }, "btn_recoverdns", false, true},
    {"a report holds the repair", [](MainWindowState& s) { s.reportRunning = true, s.failedStage = FailedStage::Dns; },
     "btn_repaire", false, true},
    {"a DNS change holds the layers reading",
     [](MainWindowState& s) { s.dnsRunning = true, s.layersPhase = LayersPhase::Read; }, "btn_layers_again", false,
     true},
    {"a DNS change holds the layers page",
     [](MainWindowState& s) { s.dnsRunning = true, s.checkSummary = CheckSummary::Passed; }, "btn_layers", false,
     true},
    {"a repair holds the report",
     [](MainWindowState& s) { s.repair = RepairPhase::Running, s.checkSummary = CheckSummary::Failed; },
     "btn_report", false, true},
};

// A fresh record for each case keeps one row's settings out of the next; the failures are
// non-fatal and tagged with c.what, so one run lists every mismatched row.
TEST(MainWindowStateTest, ControlStatesFollowTheRecord) {
    for (const StateCase& c : kCases) {
        MainWindowState s;
        c.set(s);
        ControlState got = StateOf(s, c.control);
        EXPECT_EQ(got.enabled, c.enabled) << c.what;
        EXPECT_EQ(got.visible, c.visible) << c.what;
    }
}

// Every pair is compared once, j starting after i. EXPECT_STRNE compares the strings' contents,
// not their pointers; a repeated name would let StateOf's first match hide the later entry.
TEST(MainWindowStateTest, EveryControlAppearsOnce) {
    auto states = ControlStatesFor(MainWindowState());
    for (size_t i = 0; i < states.size(); ++i)
        for (size_t j = i + 1; j < states.size(); ++j) EXPECT_STRNE(states[i].name, states[j].name);
}

// Texts are turned from ANSI into UTF-8 so they compare with the UTF-8 literals below;
// "(untouched)" stands for a control the function gives no text, which cases expect when the
// skin's own text must stay.
std::string TextOf(const MainWindowState& s, const std::string& name) {
    for (const ControlText& t : ControlTextsFor(s))
        if (name == t.name) return AnsiToUtf8(t.text);
    return "(untouched)";
}

// The cases set fields directly or go through NoteDnsChangeDone, so the texts after a finished
// change come from the same call the window makes; a repair's outcome is expected to change
// text_check_message3 only and leave label_change_dns_message untouched.
TEST(MainWindowStateTest, TextsFollowTheRecord) {
    struct Case {
        const char* what;
        std::function<void(MainWindowState&)> set;
        const char* control;
        const char* text;
    } cases[] = {
        {"a new check", [](MainWindowState&) {}, "text_check_message3", "检测异常!"},
        {"repair runs", [](MainWindowState& s) { s.repair = RepairPhase::Running; }, "text_check_message3",
         "正在修复..."},
        {"repaired", [](MainWindowState& s) { NoteDnsChangeDone(s, DnsChangeKind::Repair, true); },
         "text_check_message3", "修复完成!"},
        {"repair failed", [](MainWindowState& s) { NoteDnsChangeDone(s, DnsChangeKind::Repair, false); },
         "text_check_message3", "修复失败!"},
        {"no DNS change yet: the skin's text", [](MainWindowState&) {}, "label_change_dns_message", "(untouched)"},
        {"a change applies", [](MainWindowState& s) { s.dnsMessage = DnsMessage::Applying; },
         "label_change_dns_message", "正在应用设置，请稍候"},
        {"public switch done", [](MainWindowState& s) { NoteDnsChangeDone(s, DnsChangeKind::PublicSwitch, true); },
         "label_change_dns_message", "应用设置完成"},
        {"restore failed", [](MainWindowState& s) { NoteDnsChangeDone(s, DnsChangeKind::Restore, false); },
         "label_change_dns_message", "网络出错，设置失败"},
        {"a repair leaves the change page alone",
         [](MainWindowState& s) { NoteDnsChangeDone(s, DnsChangeKind::Repair, true); }, "label_change_dns_message",
         "(untouched)"},
        {"link check running: no verdict", [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Running; },
         "text_checknatwork_result", ""},
        {"link check reached the server",
         [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Finished, s.linkVerdict = LinkVerdict::Connected; },
         "text_checknatwork_result", "连接服务器成功，如还无法打开程序，请查看服务器程序端口是否开放。"},
        {"reading the layers", [](MainWindowState& s) { s.layersPhase = LayersPhase::Reading; },
         "text_layers_verdict", "正在读取各层的解析结果，请稍候..."},
        {"the verdict once read",
         [](MainWindowState& s) { s.layersPhase = LayersPhase::Read, s.layersVerdict = UiText("各层解析结果一致"); },
         "text_layers_verdict", "各层解析结果一致"},
        {"the fix runs", [](MainWindowState& s) { s.layersPhase = LayersPhase::Fixing; }, "label_layers_message",
         "正在修复，完成后重新读取各层..."},
        {"what the fix did",
         [](MainWindowState& s) { s.layersPhase = LayersPhase::Read, s.layersMessage = UiText("已清除DNS缓存"); },
         "label_layers_message", "已清除DNS缓存"},
        {"hosts fix button", [](MainWindowState& s) { s.staleLayer = StaleLayer::HostsFile; }, "btn_layers_fix",
         "注释掉hosts行"},
        {"server fix button", [](MainWindowState& s) { s.staleLayer = StaleLayer::ConnectionServer; },
         "btn_layers_fix", "切换到服务商DNS"},
        {"cache fix button", [](MainWindowState& s) { s.staleLayer = StaleLayer::ResolverCache; }, "btn_layers_fix",
         "清除DNS缓存"},
        {"link check timed out",
         [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Finished, s.linkVerdict = LinkVerdict::Unreachable; },
         "text_checknatwork_result", "连接失败，请查看服务器防火墙是否未关闭。"},
    };
    // Same pattern as the state table: a fresh record, the lambda, then one text compared with
    // c.what attached.
    for (const Case& c : cases) {
        MainWindowState s;
        c.set(s);
        EXPECT_EQ(TextOf(s, c.control), c.text) << c.what;
    }
}

// For both outcomes of a repair, starting with the repair running and a DNS worker busy,
// NoteDnsChangeDone is expected to hide repair, show the recheck and enable the provider button
// again, so the call also ends the hold that dnsRunning put on the DNS buttons.
TEST(MainWindowStateTest, AFinishedRepairHidesRepairAndOffersTheRecheck) {
    for (bool changed : {true, false}) {
        MainWindowState s;
        s.failedStage = FailedStage::Dns;
        s.repair = RepairPhase::Running;
        s.dnsRunning = true;
        NoteDnsChangeDone(s, DnsChangeKind::Repair, changed);
        EXPECT_FALSE(StateOf(s, "btn_repaire").visible) << changed;
        EXPECT_TRUE(StateOf(s, "btn_recheck").visible) << changed;
        EXPECT_TRUE(StateOf(s, "btn_korveldns").enabled) << changed;
    }
    // Separate from the loop: FailedStageOf maps these three check results to their stages, a
    // passed DNS stage to None.
    EXPECT_EQ(FailedStageOf(kNetworkFailed), FailedStage::Network);
    EXPECT_EQ(FailedStageOf(kDnsCacheFailed), FailedStage::DnsCache);
    EXPECT_EQ(FailedStageOf(kDnsPassed), FailedStage::None);
}

// Only reportRunning is set on the record; autorun and flush reach TrayItemStatesFor as separate
// arguments. A running report disables the report item but leaves exit enabled, and each switch
// checks only its own item.
TEST(MainWindowStateTest, TrayItemsFollowTheRecordAndTheSwitches) {
    struct Case {
        bool reportRunning, autorun, flush;
        unsigned id;
        bool checked, enabled;
    } cases[] = {
        {false, false, false, ID_TRAY_REPORT, false, true},
        {true, false, false, ID_TRAY_REPORT, false, false},
        {true, false, false, ID_TRAY_EXIT, false, true},
        {false, true, false, ID_TRAY_AUTORUN, true, true},
        {false, true, false, ID_TRAY_FLUSHDNS, false, true},
        {false, false, true, ID_TRAY_FLUSHDNS, true, true},
        {false, false, false, ID_TRAY_SHOW, false, true},
    };
    // found turns an id missing from the returned items into a failure instead of a case that
    // never compared anything.
    for (const Case& c : cases) {
        MainWindowState s;
        s.reportRunning = c.reportRunning;
        bool found = false;
        for (const TrayItemState& item : TrayItemStatesFor(s, c.autorun, c.flush)) {
            if (item.id != c.id) continue;
            found = true;
            EXPECT_EQ(item.checked, c.checked) << c.id;
            EXPECT_EQ(item.enabled, c.enabled) << c.id;
        }
        EXPECT_TRUE(found) << c.id;
    }
}

// Four cases cover a saved or unsaved report (an empty path) against a copied or failed clipboard,
// each with its own wording.
TEST(MainWindowStateTest, TheReportNoticeSaysWhereItWent) {
    struct Case {
        const char* path;
        bool copied;
        const char* text;
    } cases[] = {
        {"C:\\Desktop\\r.txt", true, "支持报告已保存到：\r\nC:\\Desktop\\r.txt\r\n并已复制到剪贴板，可直接粘贴给客服人员。"},
        {"C:\\Desktop\\r.txt", false, "支持报告已保存到：\r\nC:\\Desktop\\r.txt\r\n剪贴板正被占用，未能复制，请打开文件发送。"},
        {"", true, "支持报告无法保存到桌面或程序目录，已复制到剪贴板，可直接粘贴给客服人员。"},
        {"", false, "支持报告无法保存到桌面或程序目录，也未能复制到剪贴板，请稍后再试。"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8(SupportReportNotice(c.path, c.copied)), c.text) << c.path;
}

// Each row gives whether the adapter is active and automatic, its current first and second
// servers, whether the plan writes the first and the second value, and what it saves. An inactive
// adapter writes nothing; an active automatic one saves "DHCP" without a second; a static one with
// a first server writes both, even an empty second; a static one with no servers writes nothing.
TEST(MainWindowStateTest, FirstStartBackupNeedsAnActiveAdapter) {
    struct Case {
        bool active, automatic;
        const char *first, *second;
        bool write, writeSecond;
        const char *savedFirst, *savedSecond;
    } cases[] = {
        // An offline start at log-on saved "DHCP" or nothing for good: now it saves nothing.
        {false, false, "", "", false, false, "", ""},
        {false, true, "", "", false, false, "", ""},
        {true, true, "", "", true, false, "DHCP", ""},
        {true, false, "10.0.0.1", "10.0.0.2", true, true, "10.0.0.1", "10.0.0.2"},
        {true, false, "10.0.0.1", "", true, true, "10.0.0.1", ""},
        {true, false, "", "", false, false, "", ""},
    };
    // plan.first and plan.second are compared only when a write is planned, so rows that write
    // nothing leave them unchecked.
    for (const Case& c : cases) {
        DnsBackup plan = PlanDnsBackup(c.active, c.automatic, c.first, c.second);
        EXPECT_EQ(plan.write, c.write) << c.active << c.automatic << c.first;
        EXPECT_EQ(plan.writeSecond, c.writeSecond) << c.first;
        if (plan.write) {
            EXPECT_EQ(plan.first, c.savedFirst);
            EXPECT_EQ(plan.second, c.savedSecond);
        }
    }
}

}  // namespace
