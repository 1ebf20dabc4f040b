/*
 * Tests CIcmpEcho::Ping. It returns the reply's TTL on success, -1 when there is no reply or the
 * name does not resolve, and 0 for an empty host or when asked only to resolve. The optional
 * round-trip and byte outputs are written only when a reply arrives.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include "icmp_echo.h"
#include "world_support.h"

using ::testing::AnyOf;

namespace {

// A value Ping would not write, so an unchanged roundTrip proves it was left alone.
constexpr DWORD kUntouched = 0xDEADBEEF;

TEST_F(MainWorld, PingOfLoopbackReportsTwelveBytesAndTheRepliesTtl) {
    CIcmpEcho icmp;
    ASSERT_TRUE(icmp.IsUsable());
    char address[16] = {};
    DWORD roundTrip = kUntouched;
    WORD bytes = 0;
    EXPECT_EQ(icmp.Ping("127.0.0.1", address, false, &roundTrip, &bytes), 64)
        << "the reply's TTL, not the request's 255";
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(bytes, 12);
    EXPECT_NE(roundTrip, kUntouched);
    EXPECT_EQ(icmp.Ping(World("GATEWAY").c_str()), 64) << "the peer namespace answers too";
}

TEST_F(MainWorld, PingOfADeadAddressFailsAndLeavesTheOutputs) {
    CIcmpEcho icmp;
    char address[16] = {};
    DWORD roundTrip = kUntouched;
    WORD bytes = 7;
    EXPECT_EQ(icmp.Ping(World("DEAD").c_str(), address, false, &roundTrip, &bytes), -1);
    EXPECT_EQ(std::string(address), World("DEAD")) << "no reverse name: pinged as given";
    EXPECT_EQ(roundTrip, kUntouched);
    EXPECT_EQ(bytes, 7);
}

TEST_F(MainWorld, PingResolvesNamesAndStopsWhenAskedTo) {
    CIcmpEcho icmp;
    // The buffer starts as "keep", so an unchanged buffer shows that a failed or empty host writes
    // no address.
    char address[16] = "keep";
    EXPECT_EQ(icmp.Ping("nosuch.nxtest", address), -1);
    EXPECT_STREQ(address, "keep");
    EXPECT_EQ(icmp.Ping("", address), 0);
    EXPECT_STREQ(address, "keep");
    // With true, Ping stops after resolving and returns 0. It writes one of the name's two
    // addresses.
    EXPECT_EQ(icmp.Ping("multi.nxtest", address, true), 0);
    EXPECT_THAT(std::string(address), AnyOf("10.9.0.1", "10.9.0.2"));
    EXPECT_EQ(icmp.Ping("localhost", nullptr, true), 64) << "no buffer: the flag has no effect";
}

}  // namespace
