/*
 * Turns a domain's layer rows into judgements and texts. ReferenceAddresses merges the provider
 * rows' answers, RowAgreement measures one row against that set, and DecideVerdict walks the rows
 * in a fixed priority to name one stale layer. The table and verdict builders recompute the
 * reference from the same rows, compose their Chinese text as UTF-8 through Utf8Format and convert
 * it through UiText. Notes and server addresses are already ANSI, so they are appended after
 * conversion, not before.
 */
#include "layers_model.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "ansi_text.h"
#include "dns_answer.h"

namespace {

// The longest the system's resolver cache keeps an answer (its default
// MaxCacheTtl): a larger TTL does not make the old address live longer here.
constexpr long kMaxCacheSeconds = 86400;

std::string Utf8Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// Formats into a 512-byte stack buffer first. A longer result is formatted again into a string
// sized from the first pass, which is why the first pass uses a copy of args. An encoding error
// (negative length) yields an empty string.
std::string Utf8Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    std::string text;
    if (length >= 0 && length < (int)sizeof(small)) {
        text = small;
    } else if (length > 0) {
        // One extra byte holds vsnprintf's terminator and is trimmed off afterwards.
        text.resize((size_t)length + 1);
        vsnprintf(&text[0], text.size(), format, args);
        text.resize((size_t)length);
    }
    va_end(args);
    return text;
}

std::string Joined(const std::vector<std::string>& addresses) {
    std::string text;
    // Comma-joined with no spaces; an empty list gives an empty string.
    for (const std::string& address : addresses) text += (text.empty() ? "" : ",") + address;
    return text;
}

std::string RemainingUtf8(long seconds) {
    if (seconds < 0) return std::string();
    // Only the two largest units are shown: seconds are dropped once there are hours. E.g. 3725
    // gives 1 hour 2 minutes, 300 gives 5 minutes 0 seconds, and 45 gives 45 seconds.
    long hours = seconds / 3600, minutes = seconds % 3600 / 60, rest = seconds % 60;
    if (hours > 0) return Utf8Format("%ld小时%ld分钟", hours, minutes);
    if (minutes > 0) return Utf8Format("%ld分钟%ld秒", minutes, rest);
    return Utf8Format("%ld秒", rest);
}

std::string NameUtf8(const LayerRow& row) {
    switch (row.kind) {
    case LayerKind::HostsFile:
        // A hosts row without a line gets the bare name: no match, a missing file, or one that
        // could not be read.
        return row.line > 0 ? Utf8Format("hosts文件 第%d行", row.line) : std::string("hosts文件");
    case LayerKind::Resolver: return "系统解析(程序所得)";
    case LayerKind::ConnectionServer:
        // Any origin other than "dhcp" is shown as static.
        return row.origin == "dhcp" ? "连接DNS(DHCP)" : "连接DNS(静态)";
    case LayerKind::ProviderServer:
        return row.origin.empty() ? std::string("服务商DNS") : "服务商DNS " + row.origin;
    case LayerKind::PublicResolver: return "公共DNS";
    }
    return std::string();
}

std::string AnswerUtf8(const LayerRow& row) {
    switch (row.state) {
    case LayerState::Answer: return Joined(row.addresses);
    // For the hosts file, NoRecord means no line names the domain, not a missing DNS record.
    case LayerState::NoRecord: return row.kind == LayerKind::HostsFile ? "无此域名的行" : "无记录";
    case LayerState::Silent: return "无应答";
    case LayerState::Unreadable: return "无法读取";
    case LayerState::Failed: return "解析失败";
    }
    return std::string();
}

const char* AgreementUtf8(Agreement agreement) {
    switch (agreement) {
    case Agreement::Agrees: return "一致";
    case Agreement::Differs: return "不一致";
    default: return "-";
    }
}

// Silent and Failed only: NoRecord is still an answer, and Unreadable is not a query result.
bool GivesNoAnswer(const LayerRow& row) {
    return row.state == LayerState::Silent || row.state == LayerState::Failed;
}

// The two layers whose lack of a record or answer counts against agreement in RowAgreement.
bool IsMachineResolution(LayerKind kind) {
    return kind == LayerKind::Resolver || kind == LayerKind::ConnectionServer;
}

int FirstRow(const std::vector<LayerRow>& rows, LayerKind kind) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind) return (int)i;
    return -1;
}

// The resolver asks the connection's first server that answers; the others
// only when it does not, so a stale later server is shown but not named.
// When none answers, the first is named: the machine gets nothing from them.
int ConnectionRowNamed(const std::vector<LayerRow>& rows, const std::vector<std::string>& reference) {
    // Remembers the first silent or failing server, so it is named only when no later server
    // answers at all.
    int firstWithoutAnswer = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != LayerKind::ConnectionServer) continue;
        // Silent or failing servers are passed over, since the resolver moves on to the next one.
        if (GivesNoAnswer(rows[i])) {
            if (firstWithoutAnswer < 0) firstWithoutAnswer = (int)i;
            continue;
        }
        const Agreement agreement = RowAgreement(rows[i], reference);
        if (agreement == Agreement::Differs) return (int)i;
        // The first answering server agrees, so the later ones are never consulted and nothing is
        // named. A NoOpinion row, such as an unreadable one, falls through to the next. E.g.
        // servers [silent, agreeing, differing] give -1.
        if (agreement == Agreement::Agrees) return -1;
    }
    return firstWithoutAnswer;
}

// A hosts file or connection list that could not be read: the resolver reads
// through both, so either may hold what it answered.
int FirstUnreadable(const std::vector<LayerRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].state == LayerState::Unreadable &&
            (rows[i].kind == LayerKind::HostsFile || rows[i].kind == LayerKind::ConnectionServer))
            return (int)i;
    return -1;
}

}  // namespace

std::vector<std::string> ReferenceAddresses(const std::vector<LayerRow>& rows) {
    std::vector<std::string> reference;
    for (const LayerRow& row : rows) {
        if (row.kind != LayerKind::ProviderServer || row.state != LayerState::Answer) continue;
        // AppendAddressOnce keeps first-seen order and skips repeats; e.g. provider answers {A,B}
        // and {B,C} give {A,B,C}.
        for (const std::string& address : row.addresses) AppendAddressOnce(reference, address);
    }
    return reference;
}

Agreement RowAgreement(const LayerRow& row, const std::vector<std::string>& reference) {
    // Without a reference nothing can be judged, and an unreadable row has nothing to judge.
    if (reference.empty() || row.state == LayerState::Unreadable) return Agreement::NoOpinion;
    switch (row.state) {
    case LayerState::Answer:
        if (row.addresses.empty()) return Agreement::NoOpinion;
        // Subset test. E.g. a row {A} against reference {A,B} agrees, while {A,X} differs.
        return AddressesWithin(row.addresses, reference) ? Agreement::Agrees : Agreement::Differs;
    case LayerState::NoRecord:
        // A missing hosts line is normal. Any other layer without a record is out of step while
        // the provider has one, whatever its kind.
        return row.kind == LayerKind::HostsFile ? Agreement::NoOpinion : Agreement::Differs;
    default:
        return IsMachineResolution(row.kind) ? Agreement::Differs : Agreement::NoOpinion;
    }
}

LayersVerdict DecideVerdict(const std::vector<LayerRow>& rows) {
    const std::vector<std::string> reference = ReferenceAddresses(rows);
    // Without a provider answer no layer can be called stale, so no other row is examined.
    if (reference.empty()) return {StaleLayer::NoReference, -1};
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == LayerKind::HostsFile && RowAgreement(rows[i], reference) == Agreement::Differs)
            return {StaleLayer::HostsFile, (int)i};
    int row = ConnectionRowNamed(rows, reference);
    if (row >= 0) return {StaleLayer::ConnectionServer, row};
    row = FirstRow(rows, LayerKind::Resolver);
    // Only the first resolver row is looked at, and only a differing one leads to a cache verdict.
    if (row >= 0 && RowAgreement(rows[row], reference) == Agreement::Differs) {
        const int unreadable = FirstUnreadable(rows);
        if (unreadable >= 0) return {StaleLayer::Unreadable, unreadable};
        return {StaleLayer::ResolverCache, row};
    }
    // Reached only when the machine's own layers raised nothing, so a differing public resolver is
    // reported without blaming the machine.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == LayerKind::PublicResolver && RowAgreement(rows[i], reference) == Agreement::Differs)
            return {StaleLayer::PublicResolver, (int)i};
    return {StaleLayer::None, -1};
}

int LayersExitCode(StaleLayer layer) {
    switch (layer) {
    case StaleLayer::None: return 0;
    case StaleLayer::HostsFile: return 10;
    case StaleLayer::ConnectionServer: return 11;
    case StaleLayer::ResolverCache: return 12;
    case StaleLayer::PublicResolver: return 13;
    case StaleLayer::NoReference: return 14;
    case StaleLayer::Unreadable: return 15;
    }
    // Falls through only for a value outside the enumeration.
    return 1;
}

// E.g. a TTL of 172800 becomes 86400, 300 stays 300, and -1 (no TTL) stays -1.
long BoundedTtl(long ttl) { return ttl < 0 ? -1 : std::min(ttl, kMaxCacheSeconds); }

std::string RemainingTimeText(long seconds) { return UiText(RemainingUtf8(seconds).c_str()); }

std::string LayerNameText(const LayerRow& row) { return UiText(NameUtf8(row).c_str()); }
// Notes are ANSI already (the reader's reason, or a hosts line as written).
std::string LayerAnswerText(const LayerRow& row) {
    // An unreadable row's note already says why, so it replaces the generic text; an unreadable
    // row without a note falls back to it.
    if (row.state == LayerState::Unreadable && !row.note.empty()) return row.note;
    return UiText(AnswerUtf8(row).c_str());
}
std::string AgreementText(Agreement agreement) { return UiText(AgreementUtf8(agreement)); }

std::string LayersTableText(const std::vector<LayerRow>& rows) {
    const std::vector<std::string> reference = ReferenceAddresses(rows);
    // The header is converted once. Its columns are layer, server, answer, TTL and agreement with
    // the provider.
    std::string table = UiText("层 | 服务器 | 应答 | TTL | 与服务商一致\r\n");
    for (const LayerRow& row : rows) {
        long ttl = BoundedTtl(row.ttl);
        // The TTL and agreement columns are built in UTF-8 and converted together. The name,
        // server and answer before them are already ANSI.
        const std::string tail = " | " + (ttl < 0 ? std::string("-") : Utf8Format("%ld秒", ttl)) + " | " +
                                 AgreementUtf8(RowAgreement(row, reference)) + "\r\n";
        table += LayerNameText(row) + " | " + (row.server.empty() ? std::string("-") : row.server) + " | " +
                 LayerAnswerText(row) + UiText(tail.c_str());
        // A hosts row that matched a line gets a second, indented line holding that line's text as
        // written.
        if (row.kind == LayerKind::HostsFile && row.line > 0) table += "    " + row.note + "\r\n";
    }
    return table;
}

namespace {

// The resolver row's answer, "" without a resolver row.
std::string ResolverAnswerUtf8(const std::vector<LayerRow>& rows) {
    const int row = FirstRow(rows, LayerKind::Resolver);
    return row >= 0 ? AnswerUtf8(rows[row]) : std::string();
}

bool ResolverGivesAddress(const std::vector<LayerRow>& rows) {
    const int row = FirstRow(rows, LayerKind::Resolver);
    // True only for a resolver row with at least one address. The verdict then does not add that
    // the machine cannot resolve the domain.
    return row >= 0 && rows[row].state == LayerState::Answer && !rows[row].addresses.empty();
}

std::string ConnectionServerUtf8(const std::string& domain, const std::vector<LayerRow>& rows, const LayerRow* row,
                                 const std::string& reference) {
    const std::string server = row ? row->server : std::string();
    // When ConnectionRowNamed chose the row, a state other than Answer is Failed, Silent or
    // NoRecord, and the last text covers NoRecord.
    if (row && row->state != LayerState::Answer) {
        std::string text = row->state == LayerState::Failed
                               ? Utf8Format("连接的DNS服务器 %s 解析 %s 失败", server.c_str(), domain.c_str())
                           : row->state == LayerState::Silent
                               ? Utf8Format("连接的DNS服务器 %s 没有应答", server.c_str())
                               : Utf8Format("连接的DNS服务器 %s 没有 %s 的地址记录", server.c_str(), domain.c_str());
        if (!ResolverGivesAddress(rows)) text += Utf8Format("，本机无法解析 %s", domain.c_str());
        return text + Utf8Format("，而服务商的当前地址是 %s。可以切换到服务商DNS。", reference.c_str());
    }
    // The remaining-time sentence appears only for a positive TTL; 0 and -1 leave it out. A null
    // row prints an empty server and answer.
    const long ttl = row ? BoundedTtl(row->ttl) : -1;
    const std::string kept = ttl > 0 ? "它最多还会保留这个旧地址" + RemainingUtf8(ttl) + "。" : std::string();
    return Utf8Format("连接的DNS服务器 %s 仍给出 %s，而服务商的当前地址是 %s。%s可以切换到服务商DNS。", server.c_str(),
                      row ? AnswerUtf8(*row).c_str() : "", reference.c_str(), kept.c_str());
}

std::string ResolverCacheUtf8(const std::string& domain, const LayerRow* row, const std::string& reference) {
    const std::string answer = row ? AnswerUtf8(*row) : std::string();
    // A silent or failing resolver gets the no-address text, which suggests flushing and reading
    // again. Otherwise its answer is quoted as stale.
    if (row && GivesNoAnswer(*row))
        return Utf8Format("系统解析没有给出 %s 的地址（%s），而服务商的当前地址是 %s。可以清除DNS缓存后重新读取。",
                          domain.c_str(), answer.c_str(), reference.c_str());
    return Utf8Format("系统解析缓存仍给出 %s，而服务商的当前地址是 %s。可以清除DNS缓存。", answer.c_str(),
                      reference.c_str());
}

// Opens with the row's reason (ANSI, as the reader wrote it). No fix is
// offered: the layer that could not be read may be what the resolver gave.
std::string UnreadableText(const std::string& domain, const std::vector<LayerRow>& rows, const LayerRow* row,
                           const std::string& reference) {
    // A null row gets the hosts-file wording.
    const bool hosts = !row || row->kind == LayerKind::HostsFile;
    const std::string reason =
        row && !row->note.empty() ? row->note : UiText((NameUtf8(row ? *row : LayerRow()) + "无法读取").c_str());
    const std::string resolver = ResolverAnswerUtf8(rows);
    const std::string rest =
        hosts ? Utf8Format("，无法核对其中是否固定了 %s。系统解析的结果是 %s，而服务商的当前地址是 %s。"
                           "请关闭占用hosts文件的程序（或检查它的大小和权限）后重新读取；其他层无需为此修改。",
                           domain.c_str(), resolver.c_str(), reference.c_str())
              : Utf8Format("，无法核对连接的DNS服务器。系统解析的结果是 %s，而服务商的当前地址是 %s。"
                           "请检查网络连接后重新读取。",
                           resolver.c_str(), reference.c_str());
    return reason + UiText(rest.c_str());
}

}  // namespace

std::string VerdictText(const std::string& domain, const std::vector<LayerRow>& rows,
                        const LayersVerdict& verdict) {
    const std::string reference = Joined(ReferenceAddresses(rows));
    // An out-of-range index, including the -1 of None and NoReference, leaves row null, and each
    // branch then falls back to empty or zero values.
    const LayerRow* row = verdict.row >= 0 && verdict.row < (int)rows.size() ? &rows[verdict.row] : nullptr;
    const std::string answer = row ? AnswerUtf8(*row) : std::string();
    std::string text;
    switch (verdict.layer) {
    case StaleLayer::None: {
        const int unreadable = FirstUnreadable(rows);
        if (unreadable < 0)
            return UiText(Utf8Format("各层解析结果一致：%s 解析为 %s，无需修复。", domain.c_str(), reference.c_str()).c_str());
        // The resolver agrees, so nothing unread pins the domain elsewhere;
        // the verdict still says which layer it could not check.
        const LayerRow& unread = rows[unreadable];
        // The unread layer's note, or its name when it has none, goes inside the closing
        // parentheses.
        return UiText(Utf8Format("能读取的各层解析结果一致：%s 解析为 %s，无需修复（", domain.c_str(),
                                 reference.c_str()).c_str()) +
               (unread.note.empty() ? LayerNameText(unread) : unread.note) + UiText("）。");
    }
    case StaleLayer::NoReference:
        text = Utf8Format("服务商DNS没有应答，无法判断 %s 的哪一层过期。请检查网络后重新读取。", domain.c_str());
        break;
    case StaleLayer::HostsFile:
        text = Utf8Format("hosts文件第%d行把 %s 固定为 %s，而服务商的当前地址是 %s。"
                          "可以注释掉这一行（修改前在旁边备份hosts文件）。",
                          row ? row->line : 0, domain.c_str(), answer.c_str(), reference.c_str());
        break;
    case StaleLayer::ConnectionServer: text = ConnectionServerUtf8(domain, rows, row, reference); break;
    case StaleLayer::ResolverCache: text = ResolverCacheUtf8(domain, row, reference); break;
    case StaleLayer::PublicResolver: {
        const long ttl = row ? BoundedTtl(row->ttl) : -1;
        // As for the connection server, the update estimate is shown only for a positive TTL.
        const std::string kept = ttl > 0 ? "约" + RemainingUtf8(ttl) + "后会更新。" : std::string();
        text = Utf8Format("本机各层与服务商一致；公共DNS %s 仍给出 %s，%s本机无需修复。",
                          row ? row->server.c_str() : "", answer.c_str(), kept.c_str());
        break;
    }
    // Returned directly because UnreadableText converts its own parts and starts with an ANSI
    // note.
    case StaleLayer::Unreadable: return UnreadableText(domain, rows, row, reference);
    }
    // Every other branch leaves UTF-8 in text for this single conversion.
    return UiText(text.c_str());
}
