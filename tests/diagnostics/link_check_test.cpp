/*
 * Checks the text built by the link check's line and verdict functions against ping-style lines,
 * after converting it from the ANSI code page to UTF-8. Each builder is called with set inputs and
 * its whole result is compared, the trailing newline included.
 */
#include <gmock/gmock.h>

#include "ansi_text.h"
#include "link_check.h"

namespace {

TEST(LinkCheckLines, ReadLikeThePingCommand) {
    struct Case {
        std::string line, expected;
    };
    // 300 characters makes sure the header builder has no fixed-size buffer that would cut the
    // name off.
    const std::string longDomain(300, 'a');
    // A reply time of 0 reads 时间<1ms and 37 reads 时间=37ms; an empty address still leaves its
    // brackets or spaces in place.
    const Case cases[] = {
        {LinkCheckHeaderLine("a.kvdns.net", "10.0.0.1"), "正在ping a.kvdns.net 【10.0.0.1】 具有12字节的数据\n"},
        {LinkCheckHeaderLine("a.kvdns.net", ""), "正在ping a.kvdns.net 【】 具有12字节的数据\n"},
        // A long domain is written whole, not cut at some buffer's end.
        {LinkCheckHeaderLine(longDomain, "10.0.0.1"), "正在ping " + longDomain + " 【10.0.0.1】 具有12字节的数据\n"},
        {LinkCheckReplyLine("10.0.0.1", 12, 0, 64), "来自 10.0.0.1 的回复：字节=12 时间<1ms TTL=64 \n"},
        {LinkCheckReplyLine("10.0.0.1", 12, 37, 128), "来自 10.0.0.1 的回复：字节=12 时间=37ms TTL=128 \n"},
        {LinkCheckReplyLine("", 0, 0, 0), "来自  的回复：字节=0 时间<1ms TTL=0 \n"},
        {LinkCheckTimeoutLine(), "请求超时！\n"},
        {LinkCheckClosingLine("10.0.0.1"), "域名对应IP：10.0.0.1，请检查与服务器当前IP是否一致"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8(c.line), c.expected);
}

TEST(LinkCheckVerdict, EachVerdictHasItsLine) {
    EXPECT_EQ(AnsiToUtf8(LinkCheckVerdictText(LinkVerdict::Connected)),
              "连接服务器成功，如还无法打开程序，请查看服务器程序端口是否开放。");
    EXPECT_EQ(AnsiToUtf8(LinkCheckVerdictText(LinkVerdict::Unreachable)), "连接失败，请查看服务器防火墙是否未关闭。");
}

}  // namespace
