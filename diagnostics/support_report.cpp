/*
 * Builds the support report's text from plain facts and scrubs log lines before they go in.
 * MaskSecrets chains three passes. MaskNamedValues and MaskLongRuns each copy the line and
 * overwrite suspect characters with the marker byte 0x01, which keeps the length and positions the
 * same, and Collapse then turns each run of markers into one "***". SupportReportText joins the
 * fixed sections through Heading and Field, and LastLines cuts a log or transcript down to its
 * newest lines.
 */
#include "support_report.h"

#include <cctype>
#include <cstdio>

#include "ansi_text.h"

namespace {

// These are matched case-insensitively anywhere in the line, so a word inside a longer name also
// counts, as long as a '=' or ':' follows it.
const char* const kSecretWords[] = {"key", "sign", "secret", "token", "password", "passwd", "pwd"};

// These are the characters a masked value may span, so a value stops at a space, a quote, a comma
// or an '&'.
bool IsSecretChar(char c) {
    return std::isalnum((unsigned char)c) || c == '+' || c == '/' || c == '=' || c == '-' || c == '_';
}

bool IsHexOrBase64(char c) { return std::isalnum((unsigned char)c) || c == '+' || c == '/' || c == '='; }

std::string Lower(std::string text) {
    for (char& c : text) c = (char)std::tolower((unsigned char)c);
    return text;
}

// Masks the value after "word=" or "word:" for every secret word.
std::string MaskNamedValues(const std::string& line) {
    std::string result = line;
    // The lowered copy is used only for the search; its positions match line because tolower maps
    // each byte to one byte.
    const std::string lower = Lower(line);
    for (const char* word : kSecretWords) {
        for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
            // Trace for token = "ab12": the word ends at the space, spaces and quotes are skipped
            // up to '=', then up to 'a', and "ab12" is marked while the closing quote stays, so
            // Collapse gives token = "***". A word with no '=' or ':' after it is left alone.
            size_t i = at + std::char_traits<char>::length(word);
            while (i < line.size() && std::isalnum((unsigned char)line[i])) ++i;  // "keys", "signature"
            while (i < line.size() && (line[i] == ' ' || line[i] == '"')) ++i;
            if (i >= line.size() || (line[i] != '=' && line[i] != ':')) continue;
            ++i;
            while (i < line.size() && (line[i] == ' ' || line[i] == '"')) ++i;
            size_t end = i;
            while (end < line.size() && IsSecretChar(line[end])) ++end;
            for (size_t j = i; j < end; ++j) result[j] = '\x01';
        }
    }
    return result;
}

// Masks runs of 16 or more characters that read as hex or base64 and mixes
// digits with letters (a key or a signature, not a word).
std::string MaskLongRuns(const std::string& line) {
    std::string result = line;
    for (size_t i = 0; i < line.size();) {
        if (!IsHexOrBase64(line[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        bool digit = false, letter = false;
        while (end < line.size() && IsHexOrBase64(line[end])) {
            digit = digit || std::isdigit((unsigned char)line[end]);
            letter = letter || std::isalpha((unsigned char)line[end]);
            ++end;
        }
        // A run needs both a digit and a letter, so a 16-letter word or a long number stays
        // readable.
        if (end - i >= 16 && digit && letter)
            for (size_t j = i; j < end; ++j) result[j] = '\x01';
        i = end;
    }
    return result;
}

std::string Collapse(const std::string& marked) {
    std::string out;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != '\x01') {
            out += marked[i];
        } else if (i == 0 || marked[i - 1] != '\x01') {
            out += "***";
        }
    }
    return out;
}

std::string Heading(const char* utf8) { return "\r\n" + UiText(utf8) + "\r\n"; }
std::string Field(const char* utf8Label, const std::string& value) { return UiText(utf8Label) + value + "\r\n"; }

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

std::string AdapterSection(const AdapterFacts& adapter) {
    // With no active adapter the section is this single line, even when the gateway or DNS fields
    // were filled.
    if (!adapter.found) return UiText("未找到活动的网络连接（没有默认网关）") + "\r\n";
    std::string text = Field("连接：", adapter.name);
    text += Field("地址：", Joined(adapter.addresses, ", "));
    text += Field("网关：", adapter.gateway.empty() ? "-" : adapter.gateway);
    text += Field("DNS服务器：", adapter.dnsServers.empty() ? "-" : Joined(adapter.dnsServers, ", "));
    text += Field("DNS来源：", UiText(adapter.dnsFromDhcp ? "DHCP自动获取" : "静态设置"));
    return text;
}

}  // namespace

std::string MaskSecrets(const std::string& line) { return Collapse(MaskLongRuns(MaskNamedValues(line))); }

std::vector<std::string> LastLines(const std::string& text, size_t count) {
    std::vector<std::string> lines;
    // Each '\n' ends a line, so text that ends in a line end yields no empty last line: "a\r\nb\n"
    // gives "a" and "b".
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    // Only the newest lines are kept: with 100 lines and a count of 40, the first 60 are erased.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - (long)count);
    return lines;
}

std::vector<std::string> LastLinesOfTail(const std::string& tail, bool wholeText, size_t count) {
    if (wholeText) return LastLines(tail, count);
    const size_t end = tail.find('\n');
    // A cut tail with no line end holds only part of one line, so nothing is returned.
    if (end == std::string::npos) return {};
    return LastLines(tail.substr(end + 1), count);
}

std::string SupportReportFileName(int year, int month, int day, int hour, int minute, int second) {
    char stamp[40];
    snprintf(stamp, sizeof(stamp), "-%04d%02d%02d-%02d%02d%02d.txt", year, month, day, hour, minute, second);
    return UiText("Nimbex支持报告") + stamp;
}

std::string SupportReportText(const SupportFacts& facts) {
    const std::string none = UiText("（无）") + "\r\n";
    std::string text = UiText("Nimbex 支持报告（供服务商客服人员查看）") + "\r\n";

    text += Heading("【基本信息】");
    text += Field("生成时间：", facts.time);
    text += Field("程序版本：", facts.version.empty() ? "-" : facts.version);
    text += Field("Windows版本：", facts.windowsVersion.empty() ? "-" : facts.windowsVersion);
    text += Field("域名：", facts.domain.empty() ? UiText("（未登录）") : facts.domain);

    text += Heading("【网络连接】");
    text += AdapterSection(facts.adapter);

    text += Heading("【解析层】");
    text += facts.layers.empty() ? UiText("（未读取）") + "\r\n" : LayersTableText(facts.layers);

    text += Heading("【结论】");
    // The verdict is decided only when layers were read; otherwise the section shows the shared
    // "none" line.
    text += facts.layers.empty() ? none : VerdictText(facts.domain, facts.layers, DecideVerdict(facts.layers)) + "\r\n";

    text += Heading("【最近一次检测】");
    if (facts.checkLines.empty()) text += UiText("（本次运行中未检测）") + "\r\n";
    for (const std::string& line : facts.checkLines) text += line + "\r\n";

    text += Heading("【最近一次链路检测】");
    if (facts.linkTranscript.empty()) text += UiText("（本次运行中未检测）") + "\r\n";
    // The transcript is limited to its last 64 lines, while the check lines are copied in full.
    for (const std::string& line : LastLines(facts.linkTranscript, 64)) text += line + "\r\n";

    text += Heading("【诊断日志】");
    if (!facts.loggingOn) text += UiText("（日志未开启）") + "\r\n";
    else if (facts.logLines.empty()) text += none;
    // Only log lines pass through MaskSecrets; the other sections are copied as given. When
    // logging is off, GatherSupportFacts leaves logLines empty, so nothing follows the notice.
    for (const std::string& line : facts.logLines) text += MaskSecrets(line) + "\r\n";
    return text;
}
