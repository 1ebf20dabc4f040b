/*
 * Tests ProvisionVirtualAdapter with the two installer programs copied beside the test and a
 * counted presence check put in place of the real one. Each program logs a begin and an end line,
 * so the call log shows the order of runs. The registry profile under AdapterProfileKey is cleared
 * before each test and read back afterwards, and fixed waits are scaled to zero.
 */
#include <winsock2.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dns_config.h"
#include "fixed_wait.h"
#include "login/recording_view.h"
#include "login/standin_fixture.h"
#include "registry_store.h"
#include "virtual_adapter.h"

namespace {

int g_nChecks = 0;
int g_nAppearsAtCheck = 0;  // 0: never

// Counts every presence check and reports the adapter only from check number g_nAppearsAtCheck on:
// with 4, checks 1 to 3 give false and check 4 gives true; with 0 every check gives false.
bool CountedPresence() {
    ++g_nChecks;
    return g_nAppearsAtCheck != 0 && g_nChecks >= g_nAppearsAtCheck;
}

class AdapterTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        Install("InstallTAP.exe");
        Install("NICConfiguration.exe");
        key = AdapterProfileKey();
        // Without a saved DeviceID a test starts from the default krnode01 profile.
        for (const char* value : {"DeviceID", "VirtualNICID", "MutexName"}) DeleteRegistryValue(key.c_str(), value);
        g_nChecks = 0;
        g_nAppearsAtCheck = 0;
        SetAdapterPresenceForTest(&CountedPresence);
        SetFixedWaitPercentForTest(0);
    }
    void TearDown() override {
        SetAdapterPresenceForTest(nullptr);
        SetFixedWaitPercentForTest(100);
        // Cleared so a delay set by one test does not slow the installed programs of the next.
        SetEnvironmentVariableA("NIMBEX_STANDIN_DELAY_MS", nullptr);
        StandinTest::TearDown();
    }
    std::string Value(const char* name) const {
        std::string text;
        ReadRegistryString(key.c_str(), name, text);
        return text;
    }
    // One begin and one end line per command, in the order removal, installation, configuration; a
    // begin directly followed by its own end means that run finished before the next began. For
    // krnode01 this gives six lines.
    std::vector<std::string> ExpectedRun(const std::string& id) const {
        const std::string tap = "\"" + GetProgramDir() + "InstallTAP.exe\"";
        const std::string nic = "\"" + GetProgramDir() + "NICConfiguration.exe\"";
        std::vector<std::string> lines;
        for (const std::string& command : {tap + " -DelTAP=" + id, tap + " -InsTAP=" + id, nic + " -" + id}) {
            lines.push_back("begin " + command);
            lines.push_back("end " + command);
        }
        return lines;
    }
    std::string key;
};

TEST_F(AdapterTest, MissingAdapterIsInstalledStepByStepAfterTheNotice) {
    // Fault: the three programs used to start at once, so the removal could
    // take away the device that the installation had just added.
    SetEnvironmentVariableA("NIMBEX_STANDIN_DELAY_MS", "300");
    CRecordingLoginView view;
    ProvisionVirtualAdapter(&view);
    EXPECT_EQ(g_strVirtualAdapterDesc, "KRNode Virtual Adapter");
    ASSERT_EQ(view.Lines().size(), 1u);
    EXPECT_EQ(view.Lines()[0], u8"notice 正在安装网卡，若弹出安装警告，请点击“安装”或“确认”");
    EXPECT_EQ(Calls(), ExpectedRun("krnode01"));
    EXPECT_EQ(Value("DeviceID"), "krnode01");
    EXPECT_EQ(Value("VirtualNICID"), "KRNode");
    EXPECT_EQ(Value("MutexName"), "krNodeTapWriteQueue");
    // One check before anything runs, then kAdapterAppearChecks after the programs, none of which
    // finds the adapter because g_nAppearsAtCheck stays 0.
    EXPECT_EQ(g_nChecks, 1 + kAdapterAppearChecks) << "ten checks after the programs, then give up";
}

TEST_F(AdapterTest, LoginAbandonedDuringTheNoticeRunsNoFurtherProgram) {
    // Fault: a login the user left (change of domain, exit) during the notice
    // still ran all three programs, each awaited up to two minutes.
    const std::vector<std::string> all = ExpectedRun("krnode01");
    struct Case {
        const char* label;
        size_t callsAtStop;  // stop once this many lines were recorded
        std::vector<std::string> calls;
    };
    // Stopping at 0 lines ends the login at the notice, before any run; stopping at 2 lets the
    // removal log its begin and end and nothing later.
    for (const Case& c : {Case{"during the notice", 0, {}},
                          Case{"after the removal", 2, {all[0], all[1]}}}) {
        SCOPED_TRACE(c.label);
        DeleteRegistryValue(key.c_str(), "DeviceID");
        remove(log.c_str());
        g_nChecks = 0;
        CRecordingLoginView view;
        view.stopWhen = [&](const std::vector<std::string>& lines) {
            // The view asks to stop once it has shown a line and the call log holds at least
            // callsAtStop lines.
            return !lines.empty() && Calls().size() >= c.callsAtStop;
        };
        ProvisionVirtualAdapter(&view);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(Value("DeviceID"), "") << "no profile for an adapter never installed";
        EXPECT_EQ(g_nChecks, 1) << "no wait for the adapter";
    }
}

TEST_F(AdapterTest, SharedProfileIsKeptAndWrittenBack) {
    ASSERT_TRUE(WriteRegistryString(key.c_str(), "DeviceID", "krlan01"));
    // The adapter shows up on the fourth check, so the wait ends there rather than after
    // kAdapterAppearChecks.
    g_nAppearsAtCheck = 4;
    ProvisionVirtualAdapter(nullptr);
    EXPECT_EQ(g_strVirtualAdapterDesc, "Korvel Virtual Ethernet Adapter");
    EXPECT_EQ(Calls(), ExpectedRun("krlan01"));
    EXPECT_EQ(Value("VirtualNICID"), "Korvel");
    EXPECT_EQ(Value("MutexName"), "TapWriteQueue");
    EXPECT_EQ(g_nChecks, 4) << "the wait ends when the adapter shows up";
}

TEST_F(AdapterTest, PresentAdapterNeedsNothing) {
    ASSERT_TRUE(WriteRegistryString(key.c_str(), "DeviceID", "KRLAN01"));
    // KRLAN01 differs in case from the shared id, and the adapter is present at the first check,
    // so nothing is shown or run.
    g_nAppearsAtCheck = 1;
    CRecordingLoginView view;
    ProvisionVirtualAdapter(&view);
    EXPECT_EQ(g_strVirtualAdapterDesc, "KRNode Virtual Adapter") << "only exactly krlan01 is shared";
    EXPECT_TRUE(view.Lines().empty());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Value("VirtualNICID"), "");
}

TEST(AdapterList, DescriptionMatchesAsSubstringWithCase) {
    IP_ADAPTER_INFO adapters[2] = {};
    // adapters[1].Next stays null from the zero initialisation and ends the list.
    adapters[0].Next = &adapters[1];
    strcpy(adapters[0].Description, "Realtek PCIe GbE");
    strcpy(adapters[1].Description, "KRNode Virtual Adapter #2");
    EXPECT_TRUE(AdapterListHasDescription(adapters, "KRNode Virtual Adapter"));
    EXPECT_FALSE(AdapterListHasDescription(adapters, "krnode virtual adapter"));
    EXPECT_FALSE(AdapterListHasDescription(adapters, "Korvel Virtual Ethernet Adapter"));
    EXPECT_FALSE(AdapterListHasDescription(nullptr, "KRNode"));
}

}  // namespace
