/*
 * Tests the adapter and route helpers on hand-built lists and tables, and the registry readers on
 * a test GUID. FindAdapterByGateway walks an AdapterFixture list for the first address whose
 * subnet holds the gateway and writes that address and its GUID. AdaptersHaveSubnetConflict
 * compares a tap adapter's subnets with every other address, and DefaultRouteNextHop reads a route
 * table. GetAdapterNameServer and GetConnectionName read keys that AdapterRegistryTest removes
 * after each test.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "adapter_fixture.h"
#include "ansi_text.h"
#include "dns_config.h"
#include "registry_store.h"

namespace {

struct GatewayCase {
    const char* label;
    const char* gateway;
    std::vector<FakeAdapter> adapters;
    const char* address;  // expected address text
    const char* guid;     // expected active GUID afterwards
};

TEST(FindAdapterByGateway, MatchesTheFirstEntryInTheGatewaysSubnet) {
    const GatewayCase cases[] = {
        {"second adapter holds the gateway", "192.168.1.1",
         {{"{A}", "a", {{"10.0.0.5", "255.0.0.0"}}}, {"{B}", "b", {{"192.168.1.10", "255.255.255.0"}}}},
         "192.168.1.10", "{B}"},
        {"two adapters in the subnet: first wins", "192.168.1.1",
         {{"{A}", "a", {{"192.168.1.20", "255.255.255.0"}}},
          {"{B}", "b", {{"192.168.1.10", "255.255.255.0"}}}},
         "192.168.1.20", "{A}"},
        {"0.0.0.0/0.0.0.0 never matches; the adapter's second address does", "192.168.1.1",
         {{"{A}", "a", {{"0.0.0.0", "0.0.0.0"}, {"192.168.1.30", "255.255.0.0"}}}},
         "192.168.1.30", "{A}"},
        {"no match keeps the earlier GUID", "172.16.0.1",
         {{"{A}", "a", {{"10.0.0.5", "255.0.0.0"}}}}, "", "{EARLIER}"},
        {"no default route keeps the earlier GUID", "",
         {{"{A}", "a", {{"10.0.0.5", "255.0.0.0"}}}}, "", "{EARLIER}"},
    };
    for (const GatewayCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Prefilled so the cases can show a GUID left alone when nothing matches, and an address
        // emptied.
        std::string guid = "{EARLIER}";
        AdapterFixture adapters(c.adapters);
        char address[16] = "junk";
        EXPECT_EQ(FindAdapterByGateway(adapters.First(), c.gateway, address, guid, nullptr, nullptr), 0);
        EXPECT_STREQ(address, c.address);
        EXPECT_EQ(guid, c.guid);
    }
}

TEST(FindAdapterByGateway, MissingArgumentsAndEmptyList) {
    char address[16] = "junk";
    std::string guid;
    AdapterFixture none({});
    // A null gateway or a null address buffer gives -1; an empty list is no error and gives 0 with
    // an empty address.
    EXPECT_EQ(FindAdapterByGateway(none.First(), nullptr, address, guid, nullptr, nullptr), -1);
    EXPECT_EQ(FindAdapterByGateway(none.First(), "10.0.0.1", nullptr, guid, nullptr, nullptr), -1);
    EXPECT_EQ(FindAdapterByGateway(none.First(), "10.0.0.1", address, guid, nullptr, nullptr), 0);
    EXPECT_STREQ(address, "");
    EXPECT_EQ(guid, "");
}

TEST(FindAdapterByGateway, DnsBuffersStayAsTheyWereWhenTheAdapterHasNoServers) {
    AdapterFixture adapters({{"{A}", "a", {{"10.0.0.5", "255.0.0.0"}}}});
    // The fixture's interface indexes match no interface, so no servers are found and the
    // prefilled buffers stay as they were.
    char address[16] = {}, first[16] = "keep1", second[16] = "keep2";
    std::string guid;
    EXPECT_EQ(FindAdapterByGateway(adapters.First(), "10.0.0.1", address, guid, first, second), 0);
    EXPECT_STREQ(first, "keep1");
    EXPECT_STREQ(second, "keep2");
}

struct ConflictCase {
    const char* label;
    std::vector<FakeAdapter> adapters;
    bool conflict;
};

TEST(AdaptersHaveSubnetConflict, EachSideMaskedWithItsOwnMask) {
    const FakeAdapter tap = {"{T}", "Nx TAP Adapter V9", {{"10.1.0.2", "255.255.255.0"}}};
    const ConflictCase cases[] = {
        {"neighbour in the same /24", {tap, {"{E}", "eth", {{"10.1.0.7", "255.255.255.0"}}}}, true},
        {"neighbour in the next /24", {tap, {"{E}", "eth", {{"10.1.1.7", "255.255.255.0"}}}}, false},
        {"neighbour's wider mask lands in the tap subnet",
         {tap, {"{E}", "eth", {{"10.1.1.7", "255.255.0.0"}}}}, true},
        {"second address on the tap itself",
         {{"{T}", "Nx TAP Adapter V9", {{"10.1.0.2", "255.255.255.0"}, {"10.1.0.9", "255.255.255.0"}}}},
         true},
        {"the tap alone", {tap}, false},
        {"no tap", {{"{E}", "eth", {{"10.1.0.7", "255.255.255.0"}}}}, false},
        {"tap without an address",
         {{"{T}", "Nx TAP Adapter V9", {{"0.0.0.0", "0.0.0.0"}}}, {"{E}", "eth", {{"10.1.0.7", "255.255.255.0"}}}},
         false},
        {"addresses 0.0.0.0 are skipped", {tap, {"{E}", "eth", {{"0.0.0.0", "0.0.0.0"}}}}, false},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.label);
        AdapterFixture adapters(c.adapters);
        // The tap is found by the substring "TAP Adapter" in its description.
        EXPECT_EQ(AdaptersHaveSubnetConflict(adapters.First(), "TAP Adapter"), c.conflict);
    }
    AdapterFixture adapters({tap, {"{E}", "eth", {{"10.1.0.7", "255.255.255.0"}}}});
    EXPECT_FALSE(AdaptersHaveSubnetConflict(adapters.First(), "")) << "no known tap description";
    EXPECT_FALSE(AdaptersHaveSubnetConflict(adapters.First(), "tap adapter")) << "case-sensitive";
}

TEST(DefaultRouteNextHop, FirstRowWithDestinationZeroDecides) {
    // There is room for the header and three rows; the vector zeroes the bytes, so unset fields
    // are 0.
    std::vector<unsigned char> bytes(sizeof(MIB_IPFORWARDTABLE) + 3 * sizeof(MIB_IPFORWARDROW));
    auto* table = reinterpret_cast<MIB_IPFORWARDTABLE*>(bytes.data());
    table->dwNumEntries = 3;
    table->table[0].dwForwardDest = inet_addr("10.0.0.0");
    table->table[0].dwForwardNextHop = inet_addr("10.0.0.254");
    table->table[1].dwForwardDest = 0;
    table->table[1].dwForwardMask = inet_addr("255.0.0.0");  // the mask is not examined
    table->table[1].dwForwardNextHop = inet_addr("192.168.1.1");
    table->table[1].dwForwardMetric1 = 50;
    table->table[2].dwForwardDest = 0;
    table->table[2].dwForwardNextHop = inet_addr("192.168.2.1");
    table->table[2].dwForwardMetric1 = 1;
    // Row 1 is taken over row 2 even though its metric is higher: only the first row with
    // destination 0 counts.
    EXPECT_EQ(DefaultRouteNextHop(table), "192.168.1.1");
    table->dwNumEntries = 1;
    EXPECT_EQ(DefaultRouteNextHop(table), "");
    EXPECT_EQ(DefaultRouteNextHop(nullptr), "");
}

class AdapterRegistryTest : public ::testing::Test {
protected:
    // The test GUID whose keys TearDown deletes under both registry paths.
    static constexpr const char* kGuid = "{NXTEST00-0000-0000-0000-000000000001}";
    void TearDown() override {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kConnectionKeyPrefix) + kGuid).c_str());
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kTcpipInterfacesKey) + kGuid).c_str());
    }
    static void SetNameServer(const std::string& value) {
        ASSERT_TRUE(WriteRegistryString((std::string(kTcpipInterfacesKey) + kGuid).c_str(),
                                        "NameServer", value));
    }
};

TEST_F(AdapterRegistryTest, NameServerValueIsReadAsItStandsWithinItsBuffer) {
    EXPECT_EQ(GetAdapterNameServer(kGuid), "") << "no key";
    struct Case { std::string stored; std::string read; };
    // A 300-character value comes back as 99 characters: the 100-byte buffer keeps one byte for
    // the terminator.
    const Case cases[] = {
        {"", ""},
        {"1.2.3.4,5.6.7.8", "1.2.3.4,5.6.7.8"},
        {"1.2.3.4 5.6.7.8;;", "1.2.3.4 5.6.7.8;;"},
        {std::string(300, '9'), std::string(99, '9')},  // cut to its 100-byte buffer
    };
    for (const Case& c : cases) {
        SetNameServer(c.stored);
        EXPECT_EQ(GetAdapterNameServer(kGuid), c.read);
    }
    EXPECT_EQ(GetAdapterNameServer(""), "");
}

TEST_F(AdapterRegistryTest, ConnectionNameComesFromTheNetworkClassKey) {
    EXPECT_EQ(GetConnectionName(kGuid), "");
    const std::string name = UiText("本地连接 2");
    // The name is written under the GUID's Connection subkey below kConnectionKeyPrefix.
    ASSERT_TRUE(WriteRegistryString(
        (std::string(kConnectionKeyPrefix) + kGuid + "\\Connection").c_str(), "Name", name));
    EXPECT_EQ(GetConnectionName(kGuid), name);
    EXPECT_EQ(GetConnectionName(""), "");
}

// Readers on several threads at once each get the whole value: a static
// connection never reads as DHCP (""), a name never empty or cut.
TEST_F(AdapterRegistryTest, ReadersOnSeveralThreadsAtOnceEachGetTheWholeValue) {
    const std::string servers = "10.0.0.1,10.0.0.2";
    const std::string name = UiText("本地连接 2");
    SetNameServer(servers);
    ASSERT_TRUE(WriteRegistryString(
        (std::string(kConnectionKeyPrefix) + kGuid + "\\Connection").c_str(), "Name", name));
    std::atomic<int> wrongServers{0}, wrongNames{0};
    auto reader = [&] {
        // Three threads of 300 rounds each count any read that is not the whole written value.
        for (int i = 0; i < 300; ++i) {
            if (GetAdapterNameServer(kGuid) != servers) ++wrongServers;
            if (GetConnectionName(kGuid) != name) ++wrongNames;
        }
    };
    std::thread threads[] = {std::thread(reader), std::thread(reader), std::thread(reader)};
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrongServers.load(), 0);
    EXPECT_EQ(wrongNames.load(), 0);
}

}  // namespace
