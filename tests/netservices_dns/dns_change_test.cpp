/*
 * Tests the netsh command builders, which give an empty string for anything they refuse, as well
 * as the planning of a switch, the resolver cache flush and the scaling of fixed waits.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include "ansi_text.h"
#include "dns_change.h"
#include "fixed_wait.h"

namespace {

TEST(DnsCommands, TemplatesAsRun) {
    const std::string name = UiText("本地连接");
    EXPECT_EQ(StaticDnsCommand(name.c_str(), "10.1.1.1"),
              "netsh.exe interface ip set dns \"" + name + "\" static 10.1.1.1");
    EXPECT_EQ(SecondDnsCommand(name.c_str(), "114.114.114.114"),
              "netsh.exe interface ip add dns \"" + name + "\" 114.114.114.114 index=2");
    EXPECT_EQ(DhcpDnsCommand("eth"), "netsh.exe interface ip set dns \"eth\" dhcp");
}

TEST(DnsCommands, ACommandThatWouldNotFitIsNotBuilt) {
    const std::string longName(999, 'n');
    // A 999-character name plus the static template runs past 1023 characters, so no command is
    // built.
    EXPECT_EQ(StaticDnsCommand(longName.c_str(), "1.2.3.4"), "");
    // The DHCP template without a name is 38 characters, so a 985-character name gives exactly
    // 1023, the longest command still built.
    const std::string fitting(1023 - strlen("netsh.exe interface ip set dns \"\" dhcp"), 'n');
    EXPECT_EQ(DhcpDnsCommand(fitting.c_str()).size(), 1023u);
}

// A word such as "none" or "dhcp" reached netsh as a mode and cleared the
// connection's servers; an empty name or server gave malformed commands.
TEST(DnsCommands, OnlyDottedAddressesAndAQuotableNameMakeACommand) {
    struct Case { const char* label; std::string command; };
    const Case refused[] = {
        {"a word", StaticDnsCommand("eth", "none")},
        {"lower-case dhcp", StaticDnsCommand("eth", "dhcp")},
        {"a host name", StaticDnsCommand("eth", "dns.example")},
        {"a part above 255", StaticDnsCommand("eth", "10.1.1.256")},
        {"three parts", SecondDnsCommand("eth", "10.1.1")},
        {"an IPv6 address", StaticDnsCommand("eth", "::1")},
        {"an empty second server", SecondDnsCommand("eth", "")},
        {"no server", StaticDnsCommand("eth", nullptr)},
        {"5000 characters", StaticDnsCommand("eth", std::string(5000, '1').c_str())},
        {"an empty connection name", StaticDnsCommand("", "10.1.1.1")},
        {"an empty connection name for DHCP", DhcpDnsCommand("")},
        {"no connection name", DhcpDnsCommand(nullptr)},
        {"server with a further argument", StaticDnsCommand("eth", "10.1.1.1 index=1")},
        {"second server with a further argument", SecondDnsCommand("eth", "10.2.2.2 validate=no")},
        {"server with a quote", SecondDnsCommand("eth", "10.2.2.2\"")},
        {"server with a tab", StaticDnsCommand("eth", "10.1.1.1\tdhcp")},
        {"quote in the connection name",
         StaticDnsCommand("eth\" static 6.6.6.6 register=none x=\"", "10.1.1.1")},
        {"line end in the connection name", DhcpDnsCommand("eth\r\nx")},
    };
    // Each refused input yields an empty command, never a partial one.
    for (const Case& c : refused) EXPECT_EQ(c.command, "") << c.label;
    // 0 and 255 are the accepted bounds of each part.
    EXPECT_EQ(StaticDnsCommand("eth", "0.0.0.0"), "netsh.exe interface ip set dns \"eth\" static 0.0.0.0");
    EXPECT_EQ(StaticDnsCommand("eth", "255.255.255.255"),
              "netsh.exe interface ip set dns \"eth\" static 255.255.255.255");
}

TEST(PlanDnsSwitch, FormerFirstServerBecomesSecond) {
    struct Case { const char* current; const char* wanted; bool change; const char* second; };
    const Case cases[] = {
        {"114.114.114.114", "114.114.114.114", false, ""},
        {"", "10.1.1.1", true, "114.114.114.114"},
        {"", "114.114.114.114", true, "114.114.114.114"},
        {"10.0.0.1", "10.1.1.1", true, "10.0.0.1"},
    };
    for (const Case& c : cases) {
        std::string second;
        EXPECT_EQ(PlanDnsSwitch(c.current, c.wanted, second), c.change) << c.current << c.wanted;
        EXPECT_EQ(second, c.second) << c.current << " -> " << c.wanted;
    }
}

TEST(FlushDnsCache, ALibraryWithoutTheFunctionGivesFalse) {
    // kernel32 loads but lacks the flush function, and the other name does not load at all; both
    // give false, while the default path flushes.
    EXPECT_FALSE(FlushResolverCacheThrough("kernel32"));
    EXPECT_FALSE(FlushResolverCacheThrough("nx_no_such_library"));
    EXPECT_TRUE(FlushDnsCache());
}

TEST(FixedWait, ProductValuesScaleDown) {
    EXPECT_EQ(ScaledWait(10000, 100), 10000u);
    // The product value is scaled by percent over 100: 10000 at 1 percent gives 100, and at 250
    // percent it is capped at 10000.
    EXPECT_EQ(ScaledWait(10000, 1), 100u);
    EXPECT_EQ(ScaledWait(1000, 0), 0u);
    EXPECT_EQ(ScaledWait(10000, 250), 10000u) << "never longer than the product value";
}

}  // namespace
