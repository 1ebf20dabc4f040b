#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ansi_text.h"
#include "main_window_state.h"

namespace {

ControlState StateOf(const MainWindowState& s, const std::string& name) {
    for (const ControlState& c : ControlStatesFor(s))
        if (name == c.name) return c;
    ADD_FAILURE() << name << " is not governed";
    return {"", false, false};
}

struct StateCase {
    const char* what;
    std::function<void(MainWindowState&)> set;
    const char* control;
    bool enabled;
    bool visible;
};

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
};

TEST(MainWindowStateTest, ControlStatesFollowTheRecord) {
    for (const StateCase& c : kCases) {
        MainWindowState s;
        c.set(s);
        ControlState got = StateOf(s, c.control);
        EXPECT_EQ(got.enabled, c.enabled) << c.what;
        EXPECT_EQ(got.visible, c.visible) << c.what;
    }
}

TEST(MainWindowStateTest, EveryControlAppearsOnce) {
    auto states = ControlStatesFor(MainWindowState());
    for (size_t i = 0; i < states.size(); ++i)
        for (size_t j = i + 1; j < states.size(); ++j) EXPECT_STRNE(states[i].name, states[j].name);
}

std::string TextOf(const MainWindowState& s, const std::string& name) {
    for (const ControlText& t : ControlTextsFor(s))
        if (name == t.name) return AnsiToUtf8(t.text);
    return "(untouched)";
}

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
        {"link check timed out",
         [](MainWindowState& s) { s.linkPhase = LinkCheckPhase::Finished, s.linkVerdict = LinkVerdict::Unreachable; },
         "text_checknatwork_result", "连接失败，请查看服务器防火墙是否未关闭。"},
    };
    for (const Case& c : cases) {
        MainWindowState s;
        c.set(s);
        EXPECT_EQ(TextOf(s, c.control), c.text) << c.what;
    }
}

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
    EXPECT_EQ(FailedStageOf(kNetworkFailed), FailedStage::Network);
    EXPECT_EQ(FailedStageOf(kDnsCacheFailed), FailedStage::DnsCache);
    EXPECT_EQ(FailedStageOf(kDnsPassed), FailedStage::None);
}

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
