/*
 * Checks gateway, active-adapter and DNS-server discovery against three prepared worlds: the main
 * one, a crowded one with two adapters in the gateway's subnet, and one with no default route. The
 * active adapter's NameServer registry value decides between static and automatic DNS, and several
 * threads read it at once to show that no reader sees a partial state.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "dns_config.h"
#include "world_support.h"

using ::testing::ElementsAre;

namespace {

TEST_F(MainWorld, ActiveAdapterIsTheOneWhoseSubnetHoldsTheGateway) {
    // Prefilled buffers show that the calls overwrite them; a null gateway buffer gives -1.
    char gateway[16] = "junk";
    EXPECT_EQ(GetDefaultGateway(gateway), 0);
    EXPECT_EQ(std::string(gateway), World("GATEWAY"));
    EXPECT_EQ(GetDefaultGateway(nullptr), -1);

    char first[16] = {}, second[16] = {};
    std::string guid = "junk";
    ASSERT_TRUE(ReadActiveAdapterGuid(guid, first, second));
    const std::string expected = AdapterGuidWithAddress(World("ADAPTER"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(guid, expected);
    // Null server buffers are allowed, and the same GUID comes back.
    EXPECT_EQ(GetActiveAdapterGuid(nullptr, nullptr), expected);
    EXPECT_EQ(std::string(first), World("LOCAL1"));
    EXPECT_EQ(std::string(second), World("LOCAL2"));

    AddressList servers;
    EXPECT_EQ(GetDnsServerList(servers), 2);
    EXPECT_THAT(servers, ElementsAre(World("LOCAL1"), World("LOCAL2")));
}

TEST_F(MainWorld, StaticOrDhcpIsTheActiveAdaptersNameServerValue) {
    const std::string guid = AdapterGuidWithAddress(World("ADAPTER"));
    SetAdapterRegistry(guid, "eth", "10.0.0.1,10.0.0.2");
    EXPECT_FALSE(IsActiveDnsAutomatic());
    SetAdapterRegistry(guid, "eth", "");
    EXPECT_TRUE(IsActiveDnsAutomatic());
}

// Workers that read the configuration at once (a check, the layers, a
// report) each see the active adapter whole, and a static one as static.
TEST_F(MainWorld, ReadersOnSeveralThreadsAtOnceSeeTheActiveAdapterWhole) {
    const std::string guid = AdapterGuidWithAddress(World("ADAPTER"));
    SetAdapterRegistry(guid, "eth", "10.0.0.1,10.0.0.2");
    std::atomic<int> wrongGuids{0}, readAsDhcp{0};
    auto reader = [&] {
        // Three threads run 50 rounds each, 150 reads of each kind, counting any GUID, first
        // server or DHCP answer that differs.
        for (int i = 0; i < 50; ++i) {
            char first[16] = {};
            if (GetActiveAdapterGuid(first, nullptr) != guid || first != World("LOCAL1")) ++wrongGuids;
            if (IsActiveDnsAutomatic()) ++readAsDhcp;
        }
    };
    std::thread threads[] = {std::thread(reader), std::thread(reader), std::thread(reader)};
    for (std::thread& thread : threads) thread.join();
    SetAdapterRegistry(guid, "eth", "");
    EXPECT_EQ(wrongGuids.load(), 0);
    EXPECT_EQ(readAsDhcp.load(), 0);
}

TEST_F(MainWorld, VirtualAdapterAloneInItsSubnetHasNoConflict) {
    EXPECT_FALSE(HasVirtualAdapterSubnetConflict(World("TAP_DESC")));
    // An unknown description matches no adapter and so gives no conflict.
    EXPECT_FALSE(HasVirtualAdapterSubnetConflict("no adapter has this description"));
}

TEST_F(CrowdedWorld, FirstAdapterOfTheListInTheGatewaysSubnetWins) {
    std::vector<std::string> inSubnet;  // GUIDs in list order
    for (const auto& entry : AdapterAddresses())
        if (entry.second == World("ADAPTER") || entry.second == World("SECOND_ADAPTER"))
            inSubnet.push_back(entry.first);
    ASSERT_EQ(inSubnet.size(), 2u) << "the world should hold two adapters in the gateway's subnet";
    ASSERT_NE(inSubnet[0], inSubnet[1]);
    // Of the two adapters in the gateway's subnet, the one earlier in the list is chosen.
    EXPECT_EQ(GetActiveAdapterGuid(nullptr, nullptr), inSubnet[0]);
}

TEST_F(CrowdedWorld, AnotherAdaptersAddressInTheVirtualSubnetConflicts) {
    EXPECT_TRUE(HasVirtualAdapterSubnetConflict(World("TAP_DESC")));
}

TEST_F(NoRouteWorld, NoDefaultRouteGivesNoGatewayAndNoGuid) {
    char gateway[16] = "junk";
    // Without a default route the call still returns 0 and leaves an empty gateway.
    EXPECT_EQ(GetDefaultGateway(gateway), 0);
    EXPECT_STREQ(gateway, "");
    char first[16] = {};
    std::string guid = "junk";
    ASSERT_TRUE(ReadActiveAdapterGuid(guid, first, nullptr));
    EXPECT_EQ(guid, "") << "a fresh process has matched nothing yet";
    EXPECT_STREQ(first, "");
}

}  // namespace
