/*
 * Table-driven checks of the account text helpers. They cover the signature of a user name, the
 * rank and NAT query URLs built from it, the percent-encoding of query values, and how rank and
 * NAT replies are parsed into their fields. No server takes part.
 */
#include <gtest/gtest.h>

#include "account_reply.h"

TEST(AccountReply, SignatureAndUrlsAsTheServiceExpectsThem) {
    // Values the simulator computes for this user (Python's hashlib).
    AccountSignature signature = SignUserName("vip.kvdns.net");
    EXPECT_EQ(signature.passPhrase, "09f45d4ed827573f95ed7e25a0121e35");
    EXPECT_EQ(signature.md5Str, "a11894c7e9a19ffd9486b52b2fbe74d2");
    // The rank URL appends port 5353 to the address and carries userName, PassPhrase and MD5STR in
    // that order.
    EXPECT_EQ(RankQueryUrl("10.1.2.3", "vip.kvdns.net", signature),
              "http://10.1.2.3:5353/ddnsAssistant.php?userName=vip.kvdns.net"
              "&PassPhrase=09f45d4ed827573f95ed7e25a0121e35&MD5STR=a11894c7e9a19ffd9486b52b2fbe74d2");
    // The NAT URL takes the caller's random text as its Rand value.
    EXPECT_EQ(NatQueryUrl("10.1.2.3", "nat.kvdns.net", "4711"),
              "http://10.1.2.3:5353/client_getNatDomainList.php?DomainNames=nat.kvdns.net&Rand=4711");
    // The host value is fixed; it does not depend on the server address.
    EXPECT_EQ(AccountHostValue(), "ddns.korvel.com:5353");
}

// A user name with "#" or "&" rewrote the request and dropped its signature.
TEST(AccountReply, EveryQueryValueIsPercentEncoded) {
    struct Case { std::string value, text; };
    // Letters, digits and "-._~" pass through; every other byte becomes "%" and two uppercase hex
    // digits, bytes above 0x7F and CR LF included.
    const Case cases[] = {
        {"vip.kvdns.net", "vip.kvdns.net"},
        {"Az09-._~", "Az09-._~"},
        {"a&PassPhrase=x#y", "a%26PassPhrase%3Dx%23y"},
        {"a b+c%d/e?f", "a%20b%2Bc%25d%2Fe%3Ff"},
        {"\xB2\xE2\r\n", "%B2%E2%0D%0A"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QueryValueText(c.value), c.text) << c.value;
    // The signature is taken over the raw name while the URL carries it encoded, so the expected
    // URL reuses the computed fields.
    AccountSignature signature = SignUserName("a&b#c");
    EXPECT_EQ(RankQueryUrl("10.1.2.3", "a&b#c", signature),
              "http://10.1.2.3:5353/ddnsAssistant.php?userName=a%26b%23c&PassPhrase=" +
                  signature.passPhrase + "&MD5STR=" + signature.md5Str);
    // The embedded "&Rand=1" is encoded, so only the appended Rand parameter reaches the server.
    EXPECT_EQ(NatQueryUrl("10.1.2.3", "a&Rand=1", "7"),
              "http://10.1.2.3:5353/client_getNatDomainList.php?DomainNames=a%26Rand%3D1&Rand=7");
}

TEST(AccountReply, RankReplies) {
    struct Case {
        const char* reply;
        bool isRankReply;
        const char* code;
        int rank;
        const char* start;
        const char* end;
    };
    // As the cases show, "Result:" is case-sensitive and needs at least a two-character code.
    // "Result:0" is rejected, while "Result:01" is accepted. A rank is read from its leading
    // digits: "abc" gives 0, "12x" gives 12, and too large a number gives 2147483647. Dates are
    // cut to 19 characters, missing fields stay empty, and fields past the fourth are ignored.
    const Case cases[] = {
        {"Result:01;0;;", true, "01", 0, "", ""},
        {"Result:00;5;2024-02-01;2025-01-31", true, "00", 5, "2024-02-01", "2025-01-31"},
        {"Result:02;1;x;y", true, "02", 1, "x", "y"},
        {"Result:0", false, "", 0, "", ""},            // 8 characters
        {"Result:01", true, "01", 0, "", ""},          // no fields at all
        {"Result:00;7", true, "00", 7, "", ""},
        {"Result:00;abc;s;e", true, "00", 0, "s", "e"},  // rank not a number
        {"Result:00;12x;s;e;extra", true, "00", 12, "s", "e"},
        {"Result:00;99999999999;;", true, "00", 2147483647, "", ""},
        {"Result:00;1;2024-01-01T00:00:00+08:00;0123456789012345678X", true, "00", 1,
         "2024-01-01T00:00:00", "0123456789012345678"},
        {"result:01;0;;", false, "", 0, "", ""},
        {"APIResult;a,b;", false, "", 0, "", ""},
        {"", false, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        RankReply reply;
        // ASSERT stops the test on a wrong recognition, because the fields of a rejected reply are
        // not checked.
        ASSERT_EQ(ParseRankReply(c.reply, &reply), c.isRankReply) << c.reply;
        if (!c.isRankReply) continue;
        EXPECT_EQ(reply.code, c.code) << c.reply;
        EXPECT_EQ(reply.rank, c.rank) << c.reply;
        EXPECT_EQ(reply.serviceStart, c.start) << c.reply;
        EXPECT_EQ(reply.serviceEnd, c.end) << c.reply;
    }
}

TEST(AccountReply, NatReplies) {
    struct Case { const char* reply; NatReplyKind kind; const char* nat; };
    // The first entry after "APIResult;" must name the user exactly, with case and full length,
    // for kNatThisUser. Its NAT name ends at ";" or a trailing dot, and "x" or nothing gives "".
    // An empty or foreign entry is kNatOtherUser, and anything else is kNatNoReply.
    const Case cases[] = {
        {"APIResult;nat.kvdns.net,nat.example;", kNatThisUser, "nat.example"},
        {"APIResult;nat.kvdns.net,nat.example.", kNatThisUser, "nat.example"},
        {"APIResult;nat.kvdns.net,first.example;second.example;", kNatThisUser, "first.example"},
        {"APIResult;nat.kvdns.net,", kNatThisUser, ""},
        {"APIResult;nat.kvdns.net,x", kNatThisUser, ""},
        {"APIResult;", kNatOtherUser, ""},
        {"APIResult;owner.kvdns.net,nat.kvdns.net;", kNatOtherUser, ""},
        {"APIResult;NAT.kvdns.net,nat.example;", kNatOtherUser, ""},   // case-sensitive
        {"APIResult;nat.kvdns.ne,nat.example;", kNatOtherUser, ""},
        {"APIResult;nat.kvdns.net.x,nat.example;", kNatOtherUser, ""},
        {"Result:00;5;;", kNatNoReply, ""},
        {"", kNatNoReply, ""},
    };
    for (const Case& c : cases) {
        std::string nat = "untouched";
        ASSERT_EQ(ParseNatReply(c.reply, "nat.kvdns.net", &nat), c.kind) << c.reply;
        // nat is written only for kNatThisUser; any other kind must leave "untouched" in place.
        EXPECT_EQ(nat, c.kind == kNatThisUser ? c.nat : "untouched") << c.reply;
    }
}
