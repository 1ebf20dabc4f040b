/*
 * Tests the DNS change workers against the world's netsh and ipconfig doubles. Each case writes
 * the adapter's static NameServer value, records the commands the worker runs, and checks the
 * outcome and the value left afterwards. DnsChangeWorld supplies the adapter guid, the connection
 * name, the local servers and the saved provider server. DhcpDnsChange starts without a static
 * value and names the DHCP servers in use for each phase.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "ansi_text.h"
#include "dns_change.h"
#include "dns_config.h"
#include "dns_switch.h"
#include "fixed_wait.h"
#include "program_key.h"
#include "provider_world.h"
#include "registry_store.h"
#include "test_support.h"

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A change, the commands it runs and what the adapter keeps afterwards (its
// "NameServer" value, which the netsh double writes as netsh does).
struct ChangeCase {
    const char* label;
    // The worker under test; ExpectChanges calls it only while commands are being recorded.
    std::function<DnsChangeOutcome()> change;
    DnsChangeOutcome outcome;
    std::vector<std::string> commands;
    // The expected NameServer text afterwards: servers separated by a comma, or empty when the
    // adapter is back on DHCP.
    std::string nameServer;
    const char* start = nullptr;  // the static value before; nullptr: the fixture's
};

// The active connection starts with the machine's servers LOCAL1 and LOCAL2;
// the remembered provider server is PDNS1. The waits are a tenth of the
// product's: long enough for the doubles to apply each command in turn.
class DnsChangeWorld : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A tenth of the waits is still enough for the doubles to apply each command before the
        // worker reads the value back. TearDown sets it back to 100.
        SetFixedWaitPercentForTest(10);
        // An empty guid means no adapter holds the world's address, so the test stops here.
        m_guid = AdapterGuidWithAddress(World("ADAPTER"));
        ASSERT_FALSE(m_guid.empty());
        // UiText turns the UTF-8 literal into the ANSI code page text that the command builders
        // are given.
        m_name = UiText("本地连接");
        m_local = World("LOCAL1") + "," + World("LOCAL2");
        m_start = m_local;
        SaveProviderServer(World("PDNS1"));
        // Removes a denial marker left by an interrupted run, so each test starts with netsh
        // allowed.
        Deny(false);
    }
    void TearDown() override {
        Deny(false);
        SetFixedWaitPercentForTest(100);
        // Leaves the adapter without a static server value for the next test.
        SetAdapterRegistry(m_guid, m_name, "");
    }
    // As without administrator rights: netsh records and changes nothing.
    void Deny(bool deny) {
        const std::string marker = RunDir() + "netsh_denied";
        if (deny)
            WriteFileBytes(marker, "");
        else
            DeleteFileA(marker.c_str());
    }
    std::string NameServer() {
        std::string value;
        // Reads the static servers straight from the adapter's Tcpip interfaces key, which is the
        // value the netsh double changes.
        ReadRegistryString((kTcpipInterfacesKey + m_guid).c_str(), "NameServer", value);
        return value;
    }
    void ExpectChanges(const std::vector<ChangeCase>& cases) {
        for (const ChangeCase& c : cases) {
            SCOPED_TRACE(c.label);
            // Each case starts from its own static value, so no case depends on what the one
            // before it left.
            SetAdapterRegistry(m_guid, m_name, c.start ? c.start : m_start);
            // The value is preset only so the variable is initialised; the lambda replaces it with
            // the worker's result.
            DnsChangeOutcome outcome = DnsChangeOutcome::Switched;
            // The recorded commands must match the expected list in full and in the same order.
            EXPECT_THAT(CommandsRecordedDuring([&] { outcome = c.change(); }),
                        ElementsAreArray(c.commands));
            EXPECT_EQ(outcome, c.outcome);
            EXPECT_EQ(NameServer(), c.nameServer);
        }
    }
    // These builders produce the exact command texts for this connection, so the expectations
    // follow the workers' own format.
    std::string Static(const std::string& first) { return StaticDnsCommand(m_name.c_str(), first.c_str()); }
    std::string Second(const std::string& second) { return SecondDnsCommand(m_name.c_str(), second.c_str()); }
    std::string Dhcp() { return DhcpDnsCommand(m_name.c_str()); }

    std::string m_guid, m_name, m_local, m_start;
};

class MainWorldDnsChange : public DnsChangeWorld {};

TEST_F(MainWorldDnsChange, WorkersChangeTheServersAndReadThemBack) {
    const std::string local1 = World("LOCAL1"), pdns1 = World("PDNS1");
    const char* flush = "ipconfig /flushdns";
    // Switching puts the new server first and the former first server, LOCAL1, second. A public
    // server that is already first runs nothing and leaves LOCAL1,LOCAL2 in place.
    ExpectChanges({
        {"provider DNS: the provider server first, the former first second",
         [] { return ProviderDnsWorker(ProgramKeyPath()); }, DnsChangeOutcome::Switched,
         {Static(pdns1), Second(local1), flush}, pdns1 + "," + local1},
        {"public DNS", [] { return PublicDnsWorker("114.114.114.114"); }, DnsChangeOutcome::Switched,
         {Static("114.114.114.114"), Second(local1), flush}, "114.114.114.114," + local1},
        {"public DNS already first: nothing to run", [&] { return PublicDnsWorker(local1); },
         DnsChangeOutcome::Switched, {}, m_local},
        {"restore DHCP", [] { return RestoreDnsWorker("DHCP", ""); }, DnsChangeOutcome::Switched,
         {Dhcp(), flush}, ""},
        {"restore two saved servers", [] { return RestoreDnsWorker("10.2.2.1", "10.2.2.2"); },
         DnsChangeOutcome::Switched, {Static("10.2.2.1"), Second("10.2.2.2"), flush}, "10.2.2.1,10.2.2.2"},
    });
}

TEST_F(MainWorldDnsChange, TextsThatAreNotAddressesAreRefusedWithoutACommand) {
    auto restore = [](const char* first, const char* second) {
        return [=] { return RestoreDnsWorker(first, second); };
    };
    // Each text is refused before any command is run: extra words after an address, lower-case
    // dhcp, a host name, and an empty first server. NameServer keeps its starting value.
    ExpectChanges({
        {"FirstDNS with netsh arguments", restore("10.2.2.1 validate=no", ""), DnsChangeOutcome::Failed, {},
         m_local},
        {"SecondDNS with netsh arguments", restore("10.2.2.1", "10.2.2.2 index=1"), DnsChangeOutcome::Failed,
         {}, m_local},
        {"lower-case dhcp", restore("dhcp", ""), DnsChangeOutcome::Failed, {}, m_local},
        {"a host name", restore("ns1.korvel.com", ""), DnsChangeOutcome::Failed, {}, m_local},
        {"an empty FirstDNS", restore("", ""), DnsChangeOutcome::Failed, {}, m_local},
        {"a public server with a second word", [] { return PublicDnsWorker("114.114.114.114 index=1"); },
         DnsChangeOutcome::Failed, {}, m_local},
    });
}

TEST_F(MainWorldDnsChange, AChangeThatDidNotTakeIsAFailure) {
    // With netsh denied, the same commands are still run, but the read-back finds the value
    // unchanged, so every worker reports Failed.
    Deny(true);
    const std::string local1 = World("LOCAL1"), pdns1 = World("PDNS1");
    const char* flush = "ipconfig /flushdns";
    ExpectChanges({
        {"provider DNS", [] { return ProviderDnsWorker(ProgramKeyPath()); }, DnsChangeOutcome::Failed,
         {Static(pdns1), Second(local1), flush}, m_local},
        {"public DNS", [] { return PublicDnsWorker("114.114.114.114"); }, DnsChangeOutcome::Failed,
         {Static("114.114.114.114"), Second(local1), flush}, m_local},
        {"restore DHCP", [] { return RestoreDnsWorker("DHCP", ""); }, DnsChangeOutcome::Failed,
         {Dhcp(), flush}, m_local},
    });
}

// The connection takes its servers from DHCP, as most users' do: no static
// value, the servers in use are the namespace's resolver configuration (the
// world script sets it for each phase; DhcpNameServer says the same, as on
// Windows).
class DhcpDnsChange : public DnsChangeWorld {
protected:
    void SetUp() override {
        DnsChangeWorld::SetUp();
        // An empty start means no static value is written, so the adapter takes its servers from
        // DHCP.
        m_start = "";
    }
    void InUse(const std::string& first, const std::string& second) {
        // DhcpNameServer lists the servers separated by a space, where NameServer uses a comma.
        ASSERT_TRUE(WriteRegistryString((kTcpipInterfacesKey + m_guid).c_str(), "DhcpNameServer",
                                        first + " " + second));
        char found[kAddressTextSize] = {};
        // The text GetActiveAdapterGuid fills in must equal the first server in use, or the
        // world's phase does not match this fixture.
        GetActiveAdapterGuid(found, nullptr);
        ASSERT_EQ(std::string(found), first) << "the world's servers in use for this phase";
    }
    // Nothing needed changing: success, no command, no static value.
    ChangeCase Nothing(const char* label, std::function<DnsChangeOutcome()> change) {
        // An empty NameServer afterwards shows that no static value was written.
        return {label, std::move(change), DnsChangeOutcome::Switched, {}, ""};
    }
};

class DhcpPublicWorldDnsChange : public DhcpDnsChange {};
class DhcpProviderWorldDnsChange : public DhcpDnsChange {};
class DhcpWorldDnsChange : public DhcpDnsChange {};

TEST_F(DhcpPublicWorldDnsChange, PublicServerAlreadyFirstFromDhcpIsDone) {
    // Fault: the read-back looked only at the static value, so "already first"
    // from DHCP was shown as "网络出错，设置失败".
    InUse("114.114.114.114", World("LOCAL1"));
    ExpectChanges({
        Nothing("public DNS", [] { return PublicDnsWorker("114.114.114.114"); }),
        Nothing("restore DHCP on DHCP", [] { return RestoreDnsWorker("DHCP", ""); }),
    });
}

TEST_F(DhcpProviderWorldDnsChange, ProviderServerAlreadyFirstFromDhcpIsDone) {
    InUse(World("PDNS1"), World("LOCAL1"));
    // The provider server is already first from DHCP, so the worker runs no command and succeeds.
    ExpectChanges({Nothing("provider DNS and the repair", [] { return ProviderDnsWorker(ProgramKeyPath()); })});
}

TEST_F(DhcpWorldDnsChange, ChangesFromDhcpAndBackToIt) {
    InUse(World("LOCAL1"), World("LOCAL2"));
    const std::string local1 = World("LOCAL1"), pdns1 = World("PDNS1");
    const char* flush = "ipconfig /flushdns";
    ExpectChanges({
        {"public DNS: static servers, the first in use second", [] { return PublicDnsWorker("114.114.114.114"); },
         DnsChangeOutcome::Switched, {Static("114.114.114.114"), Second(local1), flush},
         "114.114.114.114," + local1},
        {"provider DNS", [] { return ProviderDnsWorker(ProgramKeyPath()); }, DnsChangeOutcome::Switched,
         {Static(pdns1), Second(local1), flush}, pdns1 + "," + local1},
        Nothing("restore DHCP on DHCP", [] { return RestoreDnsWorker("DHCP", ""); }),
        {"restore DHCP on static servers", [] { return RestoreDnsWorker("DHCP", ""); },
         DnsChangeOutcome::Switched, {Dhcp(), flush}, "", "10.2.2.1,10.2.2.2"},
    });
}

class NoRouteWorldDnsChange : public DnsChangeWorld {};

TEST_F(NoRouteWorldDnsChange, WithoutAnActiveAdapterNothingRunsAndEveryChangeFails) {
    // Without an active adapter nothing is run, every worker fails, and NameServer keeps
    // LOCAL1,LOCAL2.
    ExpectChanges({
        {"public DNS", [] { return PublicDnsWorker("114.114.114.114"); }, DnsChangeOutcome::Failed, {},
         m_local},
        {"restore DHCP", [] { return RestoreDnsWorker("DHCP", ""); }, DnsChangeOutcome::Failed, {}, m_local},
        {"restore two saved servers", [] { return RestoreDnsWorker("10.2.2.1", "10.2.2.2"); },
         DnsChangeOutcome::Failed, {}, m_local},
    });
}

TEST_F(ProviderDownWorld, ProviderDnsWithoutAUsableServerChangesNothing) {
    // With no server remembered, the provider worker returns NoProviderServer before running any
    // command.
    SaveProviderServer("");
    EXPECT_THAT(CommandsRecordedDuring(
                    [] { EXPECT_EQ(ProviderDnsWorker(ProgramKeyPath()), DnsChangeOutcome::NoProviderServer); }),
                IsEmpty());
}

}  // namespace
