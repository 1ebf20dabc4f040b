/*
 * Tests the host list code in two parts: turning the semicolon-separated value kept for a host
 * name into addresses and back, and saving and reading those values in the "DNSNames" section of
 * the file at HostListPath(). The value checks need no file. The file checks delete that file
 * before and after each case, so each case starts without it.
 */
#include <winsock2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "host_list.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// host.ini is anyone's to edit, and its values end up in the account
// queries' addresses: only whole addresses and host names are taken.
TEST(HostListValue, SplitsAtEverySemicolonAndKeepsOnlyAddressesAndHostNames) {
    struct Case { std::string value; bool cut; AddressList pieces; };
    const Case cases[] = {
        {"1.2.3.4;5.6.7.8;", false, {"1.2.3.4", "5.6.7.8"}},
        {"1.2.3.4;5.6.7.8", false, {"1.2.3.4", "5.6.7.8"}},
        {"1.2.3.4;;5.6.7.8", false, {"1.2.3.4", "5.6.7.8"}},
        {";;;", false, {}},
        {"", false, {}},
        {"ddns.korvel.com;Back-Up2.korvel.cn;localhost", false,
         {"ddns.korvel.com", "Back-Up2.korvel.cn", "localhost"}},
        {"1.2.3.4/x?a=1#;1.2.3.4:80;1.2.3.4&b=2; 1.2.3.4;10.70;300.1.1.1;", false, {}},
        {"-a.com;a-.com;a..com;.a.com;a.com.;" + std::string(64, 'a') + ".com", false, {}},
        {"1.2.3.4;5.6.7.8;10.70", true, {"1.2.3.4", "5.6.7.8"}},  // the buffer cut the last one
        {"1.2.3.4;5.6.7.8;", true, {"1.2.3.4", "5.6.7.8"}},
    };
    for (const Case& c : cases) {
        AddressList list;
        SplitHostListValue(c.value, list, c.cut);
        EXPECT_EQ(list, c.pieces) << c.value;
    }
    // Every address is followed by ";", so an empty list joins to "" rather than ";".
    EXPECT_EQ(JoinHostListValue({"1.2.3.4", "5.6.7.8"}), "1.2.3.4;5.6.7.8;");
    EXPECT_EQ(JoinHostListValue({}), "");
}

class HostListFileTest : public ::testing::Test {
protected:
    // Removing the file in SetUp and TearDown means no case sees another's keys.
    void SetUp() override { DeleteFileA(HostListPath().c_str()); }
    void TearDown() override { DeleteFileA(HostListPath().c_str()); }
};

TEST_F(HostListFileTest, SavedAddressesReadBack) {
    EXPECT_EQ(SaveHostList("ddns.korvel.com", {"1.2.3.4", "5.6.7.8"}), 2);
    char raw[256] = {};
    GetPrivateProfileStringA("DNSNames", "ddns.korvel.com", "", raw, sizeof(raw), HostListPath().c_str());
    EXPECT_STREQ(raw, "1.2.3.4;5.6.7.8;");

    // The list starts with "stale", so a result equal to the saved addresses shows that
    // ReadHostList replaces the list rather than appending to it.
    AddressList list = {"stale"};
    EXPECT_EQ(ReadHostList("ddns.korvel.com", list, true), 2);
    EXPECT_THAT(list, ElementsAre("1.2.3.4", "5.6.7.8"));
    EXPECT_EQ(ReadHostList("never.korvel.com", list, true), 0);
    EXPECT_THAT(list, IsEmpty());
    EXPECT_EQ(ReadHostList("", list, true), 0) << "an empty name is no key";
}

TEST_F(HostListFileTest, OnlyTheWholeEntriesOfTheFirst255CharactersCount) {
    std::string value = "1.2.3.4;";  // 8 characters, then 20 addresses of 16 with their ";"
    for (int i = 0; i < 20; ++i) value += "100.100.100." + std::to_string(100 + i) + ";";
    WritePrivateProfileStringA("DNSNames", "long.korvel.com", value.c_str(), HostListPath().c_str());
    AddressList list;
    int count = ReadHostList("long.korvel.com", list, true);
    ASSERT_EQ(count, 16) << "the address the 255 characters cut short is left out";
    EXPECT_EQ(list[15], "100.100.100.114");
}

}  // namespace
