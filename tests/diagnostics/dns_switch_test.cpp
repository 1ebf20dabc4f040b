/*
 * Checks two helpers: how a name-server registry value is split into a list of servers, and how a
 * list of servers read back is judged against the first and second servers that were asked for.
 */
#include <gmock/gmock.h>

#include "dns_switch.h"

using ::testing::ElementsAreArray;

namespace {

// Commas and blanks both separate servers, empty pieces are dropped, and an empty value gives no
// servers.
TEST(DnsReadBack, NameServerValuesSplitAtCommasAndBlanks) {
    struct Case {
        std::string value;
        std::vector<std::string> servers;
    };
    const Case cases[] = {
        {"", {}},
        {"10.0.0.1", {"10.0.0.1"}},
        {"10.0.0.1,10.0.0.2", {"10.0.0.1", "10.0.0.2"}},
        {"10.0.0.1 10.0.0.2", {"10.0.0.1", "10.0.0.2"}},
        {" 10.0.0.1, ,10.0.0.2,", {"10.0.0.1", "10.0.0.2"}},
    };
    for (const Case& c : cases) EXPECT_THAT(SplitNameServerValue(c.value), ElementsAreArray(c.servers)) << c.value;
}

TEST(DnsReadBack, AChangeTookWhenTheWantedServersLead) {
    struct Case {
        std::vector<std::string> servers;
        std::string first, second;
        bool took;
    };
    // The wanted servers must lead the list, in order. An empty second server checks only the
    // first. With both empty, the list itself must be empty.
    const Case cases[] = {
        {{"10.0.0.1", "10.0.0.2"}, "10.0.0.1", "", true},
        {{"10.0.0.1", "10.0.0.2"}, "10.0.0.1", "10.0.0.2", true},
        {{"10.0.0.1"}, "10.0.0.1", "10.0.0.2", false},
        {{"10.0.0.2", "10.0.0.1"}, "10.0.0.1", "", false},
        {{}, "10.0.0.1", "", false},
        {{}, "", "", true},              // DHCP: no static servers left
        {{"10.0.0.1"}, "", "", false},   // DHCP asked, static servers still there
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServersMatch(c.servers, c.first, c.second), c.took) << c.first << " " << c.second;
}

}  // namespace
