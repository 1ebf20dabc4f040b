/*
 * Runs SwitchDns, RestoreDns and their result-returning forms in the main test world, and checks
 * through CommandsRecordedDuring which netsh and ipconfig commands they run. SetUp finds the
 * adapter holding the world's address and gives it a connection name and two saved servers.
 * Static, Second and Dhcp build the exact command text expected for that name.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include "ansi_text.h"
#include "dns_change.h"
#include "fixed_wait.h"
#include "world_support.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// The active connection has the machine's servers LOCAL1 and LOCAL2.
class MainWorldDnsChange : public MainWorld {
protected:
    void SetUp() override {
        MainWorld::SetUp();
        // At 1 percent the product waits shrink to a hundredth, for example 10000 ms to 100 ms.
        SetFixedWaitPercentForTest(1);
        m_guid = AdapterGuidWithAddress(World("ADAPTER"));
        ASSERT_FALSE(m_guid.empty());
        m_name = UiText("本地连接");
        SetAdapterRegistry(m_guid, m_name, World("LOCAL1") + "," + World("LOCAL2"));
    }
    void TearDown() override {
        SetFixedWaitPercentForTest(100);
        // Clears the saved servers again; the connection name stays.
        SetAdapterRegistry(m_guid, m_name, "");
    }
    std::string Static(const std::string& first) {
        return "netsh.exe interface ip set dns \"" + m_name + "\" static " + first;
    }
    std::string Second(const std::string& second) {
        return "netsh.exe interface ip add dns \"" + m_name + "\" " + second + " index=2";
    }
    std::string Dhcp() { return "netsh.exe interface ip set dns \"" + m_name + "\" dhcp"; }

    std::string m_guid;
    std::string m_name;
};

TEST_F(MainWorldDnsChange, SwitchPutsTheNewServerFirstAndTheFormerFirstSecond) {
    // The new server is set static first, the former first server LOCAL1 is added at index 2, and
    // then the cache is flushed.
    EXPECT_THAT(CommandsRecordedDuring([] { SwitchDns("10.1.1.1"); }),
                ElementsAre(Static("10.1.1.1"), Second(World("LOCAL1")), "ipconfig /flushdns"));
}

TEST_F(MainWorldDnsChange, SwitchToTheCurrentFirstServerRunsNothing) {
    const std::string current = World("LOCAL1");
    // SwitchDns returns 0 and runs nothing when the wanted server is already first.
    EXPECT_THAT(CommandsRecordedDuring([&] { EXPECT_EQ(SwitchDns(current.c_str()), 0); }), IsEmpty());
}

TEST_F(MainWorldDnsChange, RestoreRunsWhatDiffers) {
    struct Case {
        const char* label;
        std::string first, second, nameServer;
        std::vector<std::string> commands;
    };
    const std::string local1 = World("LOCAL1"), local2 = World("LOCAL2");
    const Case cases[] = {
        {"empty first server", "", "10.2.2.2", "static", {}},
        {"the same servers", local1, local2, "static", {}},
        {"second differs", local1, "10.2.2.2", "static",
         {Static(local1), Second("10.2.2.2"), "ipconfig /flushdns"}},
        {"DHCP on a DHCP connection", "DHCP", "", "", {}},
        {"DHCP on a static connection", "DHCP", "", "static", {Dhcp(), "ipconfig /flushdns"}},
        {"lower-case dhcp is no server: nothing runs", "dhcp", "10.2.2.2", "static", {}},
        {"a word is no server: nothing runs", local1, "none", "static", {}},
        {"no second server: the first alone", "10.2.2.2", "", "static", {Static("10.2.2.2"), "ipconfig /flushdns"}},
        {"a saved server carrying netsh arguments changes nothing", local1,
         "10.2.2.2 index=1 validate=no", "static", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A "static" case saves LOCAL1 alone as the connection's servers; any other case leaves
        // NameServer empty, which is how a DHCP connection looks here.
        SetAdapterRegistry(m_guid, m_name, c.nameServer == "static" ? local1 : "");
        EXPECT_THAT(CommandsRecordedDuring([&] { RestoreDns(c.first.c_str(), c.second.c_str()); }),
                    ElementsAreArray(c.commands));
    }
}

// With no connection name the commands still ran, against "".
TEST_F(MainWorldDnsChange, WithoutAConnectionNameNothingRuns) {
    // The connection name is empty while a server is still saved, so only the missing name stops
    // the change.
    SetAdapterRegistry(m_guid, "", World("LOCAL1"));
    EXPECT_THAT(CommandsRecordedDuring([] {
                    EXPECT_EQ(SwitchDnsServers("10.1.1.1"), DnsChangeResult::NoConnectionName);
                    EXPECT_EQ(RestoreDnsServers("DHCP", ""), DnsChangeResult::NoConnectionName);
                    EXPECT_EQ(RestoreDnsServers("10.1.1.1", "10.2.2.2"), DnsChangeResult::NoConnectionName);
                }),
                IsEmpty());
}

// Unchanged when the wanted server is already first, Changed after the three commands, and Refused
// for a word or an empty first server.
TEST_F(MainWorldDnsChange, ResultsSayWhatTheChangeCameTo) {
    const std::string local1 = World("LOCAL1");
    EXPECT_EQ(SwitchDnsServers(local1.c_str()), DnsChangeResult::Unchanged);
    EXPECT_THAT(CommandsRecordedDuring([] { EXPECT_EQ(SwitchDnsServers("10.1.1.1"), DnsChangeResult::Changed); }),
                SizeIs(3));
    EXPECT_EQ(SwitchDnsServers("none"), DnsChangeResult::Refused);
    EXPECT_EQ(RestoreDnsServers("", ""), DnsChangeResult::Refused);
}

}  // namespace
