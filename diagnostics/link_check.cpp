/*
 * Builds the link check's ping transcript and verdict. The worker first makes a Ping call whose
 * address buffer the header line prints, then pings four more times, adding one line per echo, and
 * hands the whole transcript and the verdict to the view. Every line builder passes its UTF-8
 * source text through UiText, so each one can also be used on its own.
 */
#include "link_check.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "ansi_text.h"
#include "fixed_wait.h"
#include "icmp_echo.h"

namespace {

constexpr int kEchoCount = 4;

// Formats ANSI arguments into a built-in text (UTF-8 in the source) of any length.
std::string FormatUiText(const char* utf8Format, ...) {
    const std::string format = UiText(utf8Format);
    va_list args;
    va_start(args, utf8Format);
    // The format is converted before use, so the arguments must already be ANSI. A va_list can be
    // walked only once, hence the copy: the first vsnprintf, with no buffer, measures the text,
    // and the second writes length+1 bytes, the last going into the terminator slot std::string
    // keeps. A negative length gives an empty string.
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format.c_str(), args);
    va_end(args);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    if (length > 0) vsnprintf(&text[0], (size_t)length + 1, format.c_str(), again);
    va_end(again);
    return text;
}

}  // namespace

std::string LinkCheckHeaderLine(const std::string& domain, const std::string& address) {
    return FormatUiText("正在ping %s 【%s】 具有12字节的数据\n", domain.c_str(), address.c_str());
}

std::string LinkCheckTimeoutLine() { return UiText("请求超时！\n"); }

std::string LinkCheckReplyLine(const std::string& address, int bytes, unsigned long roundTripMs, int ttl) {
    // A round trip of 0 ms prints as "<1ms", the way the system's ping shows it, while 12 ms
    // prints as "=12ms".
    if (roundTripMs == 0)
        return FormatUiText("来自 %s 的回复：字节=%d 时间<1ms TTL=%d \n", address.c_str(), bytes, ttl);
    return FormatUiText("来自 %s 的回复：字节=%d 时间=%lums TTL=%d \n", address.c_str(), bytes, roundTripMs,
                        ttl);
}

std::string LinkCheckClosingLine(const std::string& address) {
    return FormatUiText("域名对应IP：%s，请检查与服务器当前IP是否一致", address.c_str());
}

std::string LinkCheckVerdictText(LinkVerdict verdict) {
    return verdict == LinkVerdict::Connected ? UiText("连接服务器成功，如还无法打开程序，请查看服务器程序端口是否开放。")
                                          : UiText("连接失败，请查看服务器防火墙是否未关闭。");
}

void LinkCheckWorker(ILinkCheckView& view, const CIcmpEcho& icmp, const std::string& domain) {
    view.ShowLinkCheckState(LinkCheckMode::Running, " ", LinkVerdict::Connected);
    FixedWait(2000);
    if (view.ShouldStop()) return;

    // The buffer starts zeroed, so the header shows an empty address if the first call leaves
    // nothing in it.
    char address[20] = {};
    icmp.Ping(domain.c_str(), address, true, nullptr, nullptr);
    std::string transcript = LinkCheckHeaderLine(domain, address);
    DWORD roundTrip = 0;
    WORD bytes = 0;
    LinkVerdict verdict = LinkVerdict::Connected;
    for (int i = 0; i < kEchoCount; ++i) {
        int ttl = icmp.Ping(domain.c_str(), address, false, &roundTrip, &bytes);
        // A single timeout makes the verdict Unreachable, even when the other three echoes reply.
        // The half-second pause follows replies only.
        if (ttl == -1) {
            transcript += LinkCheckTimeoutLine();
            verdict = LinkVerdict::Unreachable;
        } else {
            transcript += LinkCheckReplyLine(address, bytes, roundTrip, ttl);
            FixedWait(500);
        }
        // Stopping here returns without showing the finished state.
        if (view.ShouldStop()) return;
    }
    transcript += LinkCheckClosingLine(address);
    view.ShowLinkCheckState(LinkCheckMode::Finished, transcript, verdict);
}
