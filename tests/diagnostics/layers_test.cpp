/*
 * Tests how a domain's answers are compared across layers: the hosts file, the system resolver,
 * the connection's servers, the provider's servers and a public resolver. FindHostsLines,
 * CommentOutHostsLines and HostsLinesStillThere work on raw hosts-file bytes.
 * CommentOutHostsLinesRead uses them on a real file in the temp folder and makes a backup first.
 * DecideVerdict takes LayerRow lists, built by Row and Layers, and names the first layer that
 * disagrees; the text and table functions turn the verdict into what the window shows.
 * SupportReportText builds the support report from SupportFacts.
 */
#include <windows.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <iterator>
#include <set>

#include "ansi_text.h"
#include "dns_answer.h"
#include "hosts_file.h"
#include "hosts_lines.h"
#include "layers_model.h"
#include "layers_read.h"
#include "support_report.h"
#include "test_support.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Collects the line numbers of the found lines, in file order, so they can be compared with the
// expected list.
std::vector<int> Numbers(const std::vector<HostsLine>& lines) {
    std::vector<int> numbers;
    for (const HostsLine& line : lines) numbers.push_back(line.number);
    return numbers;
}

// The cases show the matching rules. Names match whole and regardless of case. Blanks, tabs, NUL
// and control bytes separate fields, and text after '#' is ignored. Only IPv4 addresses count.
// Lines are numbered from 1, blank lines included.
TEST(HostsLines, FoundAsTheResolverReadsThem) {
    struct Case {
        const char* label;
        std::string content;
        std::vector<int> lines;
        std::vector<std::string> addresses;
    };
    const Case cases[] = {
        {"plain, CRLF", "127.0.0.1 localhost\r\n10.1.1.1 pin.kvdns.net\r\n", {2}, {"10.1.1.1"}},
        {"case and tabs, among other names", "10.1.1.2\tOther.net\tPIN.kvdns.NET # old\n", {1}, {"10.1.1.2"}},
        {"commented out", "# 10.1.1.1 pin.kvdns.net\n  #10.1.1.1 pin.kvdns.net\n", {}, {}},
        {"name in the comment only", "10.1.1.1 other.net # pin.kvdns.net\n", {}, {}},
        {"a longer name is another name", "10.1.1.1 pin.kvdns.net.evil 1pin.kvdns.net\n", {}, {}},
        {"not an IPv4 address", "::1 pin.kvdns.net\n10.1.1 pin.kvdns.net\nx pin.kvdns.net\n", {}, {}},
        {"every pin, in order", "10.1.1.1 pin.kvdns.net\n\n10.1.1.3 pin.kvdns.net\n", {1, 3}, {"10.1.1.1", "10.1.1.3"}},
        {"no final line end", "10.1.1.4 pin.kvdns.net", {1}, {"10.1.1.4"}},
        {"NUL and control bytes separate fields", std::string("\x01\x7f\n10.1.1.5\0pin.kvdns.net\n", 26), {2},
         {"10.1.1.5"}},
        {"bytes past ASCII on another line", "\xff\xfe\x80\x81 junk\n10.1.1.6 pin.kvdns.net\n", {2}, {"10.1.1.6"}},
    };
    for (const Case& c : cases) {
        const std::vector<HostsLine> lines = FindHostsLines(c.content, "pin.kvdns.net");
        EXPECT_THAT(Numbers(lines), ElementsAreArray(c.lines)) << c.label;
        std::vector<std::string> addresses;
        for (const HostsLine& line : lines) addresses.push_back(line.address);
        EXPECT_THAT(addresses, ElementsAreArray(c.addresses)) << c.label;
    }
    // An empty domain never matches, even on a line with a valid entry.
    EXPECT_THAT(FindHostsLines("10.1.1.1 pin.kvdns.net\n", ""), IsEmpty());
    // Shown without the bytes a text control or a console would stop at.
    EXPECT_EQ(FindHostsLines(std::string("10.1.1.5\0pin.kvdns.net\t#x", 25), "pin.kvdns.net")[0].text,
              "10.1.1.5 pin.kvdns.net #x");
}

TEST(HostsLines, AVeryLongLineIsFoundAndShownCut) {
    const std::string names(200000, 'a');
    const std::string content = "10.1.1.1 " + names + " pin.kvdns.net\n10.1.1.2 " + names + "\n";
    const std::vector<HostsLine> lines = FindHostsLines(content, "pin.kvdns.net");
    ASSERT_THAT(Numbers(lines), ElementsAre(1));
    EXPECT_EQ(lines[0].text.size(), kHostsLineShown);
}

TEST(HostsLines, CommentingOutKeepsEveryOtherByte) {
    struct Case {
        std::string content;
        std::vector<int> numbers;
        std::string result;
    };
    // A '#' goes before each listed line. Numbers past the last line are ignored, and every other
    // byte stays as it was. For example, {1, 3} on "a\nb\nc" gives "#a\nb\n#c".
    const Case cases[] = {
        {"a\r\nb\r\nc", {2}, "a\r\n#b\r\nc"},
        {"a\nb\nc", {1, 3}, "#a\nb\n#c"},
        {"a\n", {2, 9}, "a\n"},  // past the end
        {"", {1}, ""},
        {std::string("x\0y\n\xff", 5), {2}, std::string("x\0y\n#\xff", 6)},
    };
    for (const Case& c : cases) EXPECT_EQ(CommentOutHostsLines(c.content, c.numbers), c.result);
}

// A line ends at CR LF, LF or a CR on its own: an entry behind a lone CR is a
// line of its own, and only the pinning entry is commented out, every line
// end kept.
TEST(HostsLines, LineEndsAsTheResolverReadsThem) {
    struct Case {
        const char* label;
        std::string content;
        int line;
        std::string fixed;
    };
    const Case cases[] = {
        {"lone CR before the pin", "127.0.0.1 c\r10.9.9.9 pin.kvdns.net", 2, "127.0.0.1 c\r#10.9.9.9 pin.kvdns.net"},
        {"lone CR after the pin", "10.9.9.9 pin.kvdns.net\r127.0.0.1 c\r", 1, "#10.9.9.9 pin.kvdns.net\r127.0.0.1 c\r"},
        {"CR LF", "127.0.0.1 c\r\n10.9.9.9 pin.kvdns.net\r\n", 2, "127.0.0.1 c\r\n#10.9.9.9 pin.kvdns.net\r\n"},
        {"LF", "127.0.0.1 c\n10.9.9.9 pin.kvdns.net\n", 2, "127.0.0.1 c\n#10.9.9.9 pin.kvdns.net\n"},
        {"CR CR LF is a lone CR, then CR LF", "a\r\r\n10.9.9.9 pin.kvdns.net", 3, "a\r\r\n#10.9.9.9 pin.kvdns.net"},
        {"LF CR is two line ends", "a\n\r10.9.9.9 pin.kvdns.net\n", 3, "a\n\r#10.9.9.9 pin.kvdns.net\n"},
        {"every kind mixed", "a\rb\nc\r\n10.9.9.9 pin.kvdns.net\rd", 4, "a\rb\nc\r\n#10.9.9.9 pin.kvdns.net\rd"},
    };
    for (const Case& c : cases) {
        const std::vector<HostsLine> lines = FindHostsLines(c.content, "pin.kvdns.net");
        ASSERT_THAT(Numbers(lines), ElementsAre(c.line)) << c.label;
        EXPECT_EQ(lines[0].address, "10.9.9.9") << c.label;
        // The shown text never carries its line end, whichever kind ended the line.
        EXPECT_EQ(lines[0].text, "10.9.9.9 pin.kvdns.net") << c.label;
        EXPECT_EQ(CommentOutHostsLines(c.content, {c.line}), c.fixed) << c.label;
    }
}

// The fix changes only lines still where they were shown, with the text shown.
TEST(HostsLines, LinesAreStillThereOnlyAtTheirNumberWithTheirText) {
    const std::string read = "127.0.0.1 localhost\n10.1.1.1 pin.kvdns.net\n10.1.1.2 pin.kvdns.net\n";
    const std::vector<HostsLine> shown = FindHostsLines(read, "pin.kvdns.net");
    struct Case {
        const char* label;
        std::string now;
        bool there;
    };
    const Case cases[] = {
        {"unchanged", read, true},
        {"a pin added below", read + "10.1.1.3 pin.kvdns.net\n", true},
        {"a line end changed", "127.0.0.1 localhost\r\n10.1.1.1 pin.kvdns.net\r\n10.1.1.2 pin.kvdns.net", true},
        {"lines inserted above", "# new\n10.1.1.3 pin.kvdns.net\n" + read, false},
        {"a shown line edited", "127.0.0.1 localhost\n10.1.1.1 pin.kvdns.net other\n10.1.1.2 pin.kvdns.net\n", false},
        {"a shown line commented out", "127.0.0.1 localhost\n#10.1.1.1 pin.kvdns.net\n10.1.1.2 pin.kvdns.net\n",
         false},
        {"a line above split by a lone CR", "127.0.0.1\rlocalhost\n10.1.1.1 pin.kvdns.net\n10.1.1.2 pin.kvdns.net\n",
         false},
        {"emptied", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HostsLinesStillThere(c.now, "pin.kvdns.net", shown), c.there) << c.label;
}

// A ttl of -1 means no TTL is known; it shows as "-" in the table and as no text for the remaining
// time.
LayerRow Row(LayerKind kind, LayerState state, std::vector<std::string> addresses = {}, std::string server = "",
             long ttl = -1) {
    LayerRow row;
    row.kind = kind;
    row.state = state;
    row.addresses = addresses;
    row.server = server;
    row.ttl = ttl;
    return row;
}

// In these tests kNew is the address the provider's servers give, and kOld is the address of a
// stale layer.
const std::string kNew = "10.0.0.2", kOld = "10.0.0.1";

// Each row's kind is set by its position, so one Row value can stand for any layer. The verdict's
// row index counts these positions: hosts 0, resolver 1, connection 2, provider 3, public 4.
std::vector<LayerRow> Layers(LayerRow hosts, LayerRow resolver, LayerRow connection, LayerRow provider,
                             LayerRow publicRow) {
    hosts.kind = LayerKind::HostsFile;
    resolver.kind = LayerKind::Resolver;
    connection.kind = LayerKind::ConnectionServer;
    provider.kind = LayerKind::ProviderServer;
    publicRow.kind = LayerKind::PublicResolver;
    return {hosts, resolver, connection, provider, publicRow};
}

// The cases fix the exit code of each layer: None 0, HostsFile 10, ConnectionServer 11,
// ResolverCache 12, PublicResolver 13, NoReference 14 and Unreadable 15.
TEST(LayersVerdict, TheFirstStaleLayerIsNamedWithItsExitCode) {
    const LayerRow none = Row(LayerKind::HostsFile, LayerState::NoRecord);
    const LayerRow fresh = Row(LayerKind::Resolver, LayerState::Answer, {kNew}, "10.9.9.9", 60);
    const LayerRow stale = Row(LayerKind::Resolver, LayerState::Answer, {kOld}, "10.9.9.9", 600);
    const LayerRow silent = Row(LayerKind::Resolver, LayerState::Silent, {}, "10.9.9.9");
    const LayerRow missing = Row(LayerKind::Resolver, LayerState::NoRecord, {}, "10.9.9.9");
    const LayerRow failed = Row(LayerKind::Resolver, LayerState::Failed, {}, "10.9.9.9");
    LayerRow locked = Row(LayerKind::HostsFile, LayerState::Unreadable);
    locked.note = UiText("hosts文件无法读取");
    const LayerRow noConnection = Row(LayerKind::Resolver, LayerState::Unreadable);
    struct Case {
        const char* label;
        std::vector<LayerRow> rows;
        StaleLayer layer;
        int row, exitCode;
    };
    // Read together, the cases set the order. With no usable provider answer there is no
    // reference. Otherwise a hosts pin comes first, then a connection server that disagrees or
    // fails, then the resolver alone, then the public resolver. A layer that cannot be read takes
    // the blame that would otherwise fall on the resolver.
    const Case cases[] = {
        {"all agree", Layers(none, fresh, fresh, fresh, fresh), StaleLayer::None, -1, 0},
        {"a silent public resolver has no opinion", Layers(none, fresh, fresh, fresh, silent), StaleLayer::None, -1,
         0},
        // A layer of the machine that gives no answer does not agree; the
        // resolver's failure is the connection server's, not the cache's.
        {"server and resolver silent", Layers(none, silent, silent, fresh, silent), StaleLayer::ConnectionServer, 2,
         11},
        {"server and resolver failing", Layers(none, failed, failed, fresh, fresh), StaleLayer::ConnectionServer, 2,
         11},
        {"no record from the resolver behind a failing server (a CNAME loop)",
         Layers(none, missing, failed, fresh, fresh), StaleLayer::ConnectionServer, 2, 11},
        {"the resolver alone silent", Layers(none, silent, fresh, fresh, fresh), StaleLayer::ResolverCache, 1, 12},
        // What a layer that cannot be read may hold is put on it, not on the cache.
        {"a locked hosts file behind a stale resolver", Layers(locked, stale, fresh, fresh, fresh),
         StaleLayer::Unreadable, 0, 15},
        {"no active connection behind a silent resolver", Layers(none, silent, noConnection, fresh, fresh),
         StaleLayer::Unreadable, 2, 15},
        {"a locked hosts file, the resolver agreeing", Layers(locked, fresh, fresh, fresh, fresh), StaleLayer::None,
         -1, 0},
        {"a stale server is named whatever the hosts file", Layers(locked, stale, stale, fresh, fresh),
         StaleLayer::ConnectionServer, 2, 11},
        {"a hosts pin comes first", Layers(stale, stale, stale, fresh, stale), StaleLayer::HostsFile, 0, 10},
        {"a stale server explains the stale resolver", Layers(none, stale, stale, fresh, fresh),
         StaleLayer::ConnectionServer, 2, 11},
        {"a server holding a negative answer", Layers(none, fresh, missing, fresh, fresh),
         StaleLayer::ConnectionServer, 2, 11},
        {"the cache alone", Layers(none, stale, fresh, fresh, fresh), StaleLayer::ResolverCache, 1, 12},
        {"the public resolver alone", Layers(none, fresh, fresh, fresh, stale), StaleLayer::PublicResolver, 4, 13},
        {"no provider answer: nothing to compare with", Layers(stale, stale, stale, silent, fresh),
         StaleLayer::NoReference, -1, 14},
        {"a provider without the name is no reference", Layers(none, fresh, fresh, missing, fresh),
         StaleLayer::NoReference, -1, 14},
    };
    for (const Case& c : cases) {
        const LayersVerdict verdict = DecideVerdict(c.rows);
        EXPECT_EQ(verdict.layer, c.layer) << c.label;
        EXPECT_EQ(verdict.row, c.row) << c.label;
        EXPECT_EQ(LayersExitCode(verdict.layer), c.exitCode) << c.label;
    }
    // A stale second server behind one that answers is not what programs get.
    std::vector<LayerRow> rows = Layers(none, fresh, silent, fresh, fresh);
    // After the insert the rows are hosts, resolver, silent connection, fresh, stale, provider,
    // public. The loop below relabels the two inserted rows, which Row built as Resolver.
    rows.insert(rows.begin() + 3, {fresh, stale});
    for (LayerRow& row : rows)
        if (row.kind == LayerKind::Resolver && &row != &rows[1]) row.kind = LayerKind::ConnectionServer;
    EXPECT_EQ(DecideVerdict(rows).layer, StaleLayer::None);
    // Swapping puts the stale server first among those that answer, so it is named, at row 3.
    std::swap(rows[3], rows[4]);
    EXPECT_EQ(DecideVerdict(rows).layer, StaleLayer::ConnectionServer);
    EXPECT_EQ(DecideVerdict(rows).row, 3);
    // A silent first server behind which the second answers: programs get the second's.
    rows = Layers(none, fresh, silent, fresh, fresh);
    // Here the first connection server is silent and the only other one is fresh, so no layer is
    // named.
    rows.insert(rows.begin() + 3, fresh);
    rows[3].kind = LayerKind::ConnectionServer;
    EXPECT_EQ(DecideVerdict(rows).layer, StaleLayer::None);
}

// The provider's servers may each give one address of a rotating set: they
// were judged to disagree with each other, and a connection server giving the
// second provider server's address was named stale.
TEST(LayersVerdict, TheProvidersServersTogetherAreTheReference) {
    const std::string kOther = "10.0.0.3";
    const LayerRow none = Row(LayerKind::HostsFile, LayerState::NoRecord);
    const LayerRow first = Row(LayerKind::Resolver, LayerState::Answer, {kNew}, "10.8.8.8");
    const LayerRow second = Row(LayerKind::Resolver, LayerState::Answer, {kOther}, "10.8.8.9");
    // After the insert the rows are hosts, resolver (kOther), connection (kOther), provider
    // (kNew), provider (kOther), silent public. ReferenceAddresses gathers the addresses of both
    // provider rows, in row order.
    std::vector<LayerRow> rows = Layers(none, second, second, first, Row(LayerKind::Resolver, LayerState::Silent));
    rows.insert(rows.begin() + 4, second);
    rows[4].kind = LayerKind::ProviderServer;
    EXPECT_EQ(ReferenceAddresses(rows), (std::vector<std::string>{kNew, kOther}));
    EXPECT_EQ(DecideVerdict(rows).layer, StaleLayer::None);
    for (const LayerRow& row : rows) {
        if (row.kind != LayerKind::HostsFile && row.kind != LayerKind::PublicResolver) {
            EXPECT_EQ(RowAgreement(row, ReferenceAddresses(rows)), Agreement::Agrees) << LayerNameText(row);
        }
    }
    // An answer with one address outside the set still differs; no answer is no agreement.
    rows[2].addresses = {kOther, kOld};
    EXPECT_EQ(DecideVerdict(rows).layer, StaleLayer::ConnectionServer);
    // An empty answer is never within the reference. Repeats in the answer do not matter, and the
    // reference may hold addresses the answer lacks.
    EXPECT_FALSE(AddressesWithin({}, {kNew}));
    EXPECT_TRUE(AddressesWithin({kOther, kNew, kOther}, {kNew, kOther, kOld}));
}

TEST(LayersVerdict, TextsNameTheLayerTheAddressesAndTheRemainingTime) {
    const LayerRow none = Row(LayerKind::HostsFile, LayerState::NoRecord);
    const LayerRow fresh = Row(LayerKind::Resolver, LayerState::Answer, {kNew}, "10.9.9.9");
    LayerRow pin = Row(LayerKind::HostsFile, LayerState::Answer, {kOld});
    pin.line = 23;
    const LayerRow staleServer = Row(LayerKind::Resolver, LayerState::Answer, {kOld}, "10.9.9.8", 330);
    const LayerRow silent = Row(LayerKind::Resolver, LayerState::Silent, {}, "10.9.9.9");
    const LayerRow failed = Row(LayerKind::Resolver, LayerState::Failed, {}, "10.9.9.9");
    const LayerRow missing = Row(LayerKind::Resolver, LayerState::NoRecord, {}, "10.9.9.9");
    LayerRow locked = Row(LayerKind::HostsFile, LayerState::Unreadable);
    locked.note = UiText("hosts文件无法读取");
    struct Case {
        std::vector<LayerRow> rows;
        std::vector<std::string> parts;
        std::string button;
    };
    // An empty button text means the verdict offers no action. That holds when all layers agree,
    // when the provider is silent, and when the hosts file cannot be read.
    const Case cases[] = {
        {Layers(none, fresh, fresh, fresh, fresh), {"各层解析结果一致", "pin.kvdns.net", kNew}, ""},
        {Layers(pin, fresh, fresh, fresh, fresh), {"hosts文件第23行", kOld, kNew, "注释掉", "备份"}, "注释掉hosts行"},
        {Layers(none, staleServer, staleServer, fresh, fresh),
         {"10.9.9.8", kOld, kNew, "5分钟30秒", "切换到服务商DNS"}, "切换到服务商DNS"},
        {Layers(none, staleServer, fresh, fresh, fresh), {"系统解析缓存", kOld, "清除DNS缓存"}, "清除DNS缓存"},
        {Layers(none, fresh, fresh, Row(LayerKind::Resolver, LayerState::Silent), fresh), {"服务商DNS没有应答"}, ""},
        {Layers(none, silent, silent, fresh, fresh),
         {"连接的DNS服务器 10.9.9.9 没有应答，本机无法解析 pin.kvdns.net，而服务商的当前地址是 " + kNew,
          "可以切换到服务商DNS"},
         "切换到服务商DNS"},
        {Layers(none, fresh, failed, fresh, fresh),
         {"连接的DNS服务器 10.9.9.9 解析 pin.kvdns.net 失败，而服务商"}, "切换到服务商DNS"},
        {Layers(none, missing, missing, fresh, fresh),
         {"连接的DNS服务器 10.9.9.9 没有 pin.kvdns.net 的地址记录，本机无法解析 pin.kvdns.net"}, "切换到服务商DNS"},
        {Layers(none, silent, fresh, fresh, fresh), {"系统解析没有给出 pin.kvdns.net 的地址（无应答）", "清除DNS缓存"},
         "清除DNS缓存"},
        {Layers(locked, staleServer, fresh, fresh, fresh),
         {"hosts文件无法读取，无法核对其中是否固定了 pin.kvdns.net。系统解析的结果是 " + kOld, kNew, "重新读取"}, ""},
        {Layers(locked, fresh, fresh, fresh, fresh), {"能读取的各层解析结果一致", "（hosts文件无法读取）"}, ""},
    };
    for (const Case& c : cases) {
        const LayersVerdict verdict = DecideVerdict(c.rows);
        const std::string text = AnsiToUtf8(VerdictText("pin.kvdns.net", c.rows, verdict));
        for (const std::string& part : c.parts) EXPECT_THAT(text, HasSubstr(part));
        EXPECT_EQ(AnsiToUtf8(LayerFixButtonText(verdict.layer)), c.button) << text;
    }
}

// -1 gives no text. Under an hour the time shows as minutes and seconds. From an hour on, seconds
// are dropped: 3720 shows as 1 hour 2 minutes. Seven days is bounded to 24 hours.
TEST(LayersVerdict, RemainingTimeIsBoundedByTheCacheDay) {
    const struct {
        long ttl;
        const char* text;
    } cases[] = {{-1, ""}, {0, "0秒"}, {45, "45秒"}, {300, "5分钟0秒"}, {3720, "1小时2分钟"},
                 {7 * 86400, "24小时0分钟"}};
    for (const auto& c : cases) EXPECT_EQ(AnsiToUtf8(RemainingTimeText(BoundedTtl(c.ttl))), c.text) << c.ttl;
}

// The table has a header row, then one row per layer, each ending in CR LF. The hosts note goes on
// an indented line of its own. A missing server or TTL shows as "-". Agreement is judged against
// the provider's addresses, so a silent layer or one with no record counts as not agreeing.
TEST(LayersTable, OneLinePerLayerWithServerAnswerTtlAndAgreement) {
    LayerRow pin = Row(LayerKind::HostsFile, LayerState::Answer, {kOld});
    pin.line = 7;
    pin.note = "10.0.0.1 pin.kvdns.net";
    LayerRow connection = Row(LayerKind::ConnectionServer, LayerState::Answer, {kNew}, "10.9.9.9", 120);
    connection.origin = "dhcp";
    LayerRow provider = Row(LayerKind::ProviderServer, LayerState::Answer, {kNew}, "10.8.8.8", 0);
    provider.origin = "ns1.korvel.com";
    const std::string table = AnsiToUtf8(LayersTableText(
        {pin, Row(LayerKind::Resolver, LayerState::Silent), connection, provider,
         Row(LayerKind::PublicResolver, LayerState::NoRecord, {}, "114.114.114.114")}));
    EXPECT_EQ(table,
              "层 | 服务器 | 应答 | TTL | 与服务商一致\r\n"
              "hosts文件 第7行 | - | 10.0.0.1 | - | 不一致\r\n"
              "    10.0.0.1 pin.kvdns.net\r\n"
              "系统解析(程序所得) | - | 无应答 | - | 不一致\r\n"
              "连接DNS(DHCP) | 10.9.9.9 | 10.0.0.2 | 120秒 | 一致\r\n"
              "服务商DNS ns1.korvel.com | 10.8.8.8 | 10.0.0.2 | 0秒 | 一致\r\n"
              "公共DNS | 114.114.114.114 | 无记录 | - | 不一致\r\n");
}

// The hosts file on disk: bad files read as the layer says, never as a pin.
class HostsFileOnDisk : public ::testing::Test {
protected:
    // The path is unique per process, in the temp folder. The file is not created here; each test
    // writes it.
    void SetUp() override {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        m_path = std::string(folder) + "nx_layers_hosts_" + std::to_string(GetCurrentProcessId());
    }
    // The read-only attribute that one test sets is cleared first, so DeleteFileA can remove the
    // file. Every backup found is then removed too.
    void TearDown() override {
        SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(m_path.c_str());
        for (const std::string& backup : Backups()) DeleteFileA(backup.c_str());
    }
    // Finds files named like the hosts file plus ".*.bak". cFileName has no folder, so the folder
    // of m_path is put in front of it.
    std::vector<std::string> Backups() {
        std::vector<std::string> found;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA((m_path + ".*.bak").c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return found;
        const std::string folder = m_path.substr(0, m_path.find_last_of('\\') + 1);
        do found.push_back(folder + data.cFileName);
        while (FindNextFileA(search, &data));
        FindClose(search);
        return found;
    }
    // The lines of the file as the layers read them; with address, only those
    // giving that address.
    std::vector<HostsLine> Shown(const std::string& address) {
        std::vector<HostsLine> lines;
        for (const HostsLine& line : FindHostsLines(ReadFileBytes(m_path), "pin.kvdns.net"))
            if (address.empty() || line.address == address) lines.push_back(line);
        return lines;
    }
    // Every backup name the fix may choose from now on for the next seconds.
    std::vector<std::string> TakeBackupNames(int seconds) {
        std::vector<std::string> names;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        // Each second gets a local-time stamp and 99 names: the plain one, then "-2" to "-99".
        // Three seconds therefore give 297 names.
        for (int second = 0; second < seconds; ++second) {
            ULARGE_INTEGER at;
            at.LowPart = now.dwLowDateTime;
            at.HighPart = now.dwHighDateTime;
            // FILETIME counts 100-ns units, so one second is 10,000,000 of them.
            at.QuadPart += 10000000ull * second;
            FILETIME utc = {at.LowPart, at.HighPart}, local;
            SYSTEMTIME t;
            FileTimeToLocalFileTime(&utc, &local);
            FileTimeToSystemTime(&local, &t);
            char stamp[32];
            snprintf(stamp, sizeof(stamp), ".%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                     t.wMinute, t.wSecond);
            for (int n = 1; n <= 99; ++n)
                names.push_back(m_path + stamp + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".bak");
        }
        return names;
    }
    std::string m_path;
};

// The file is read before it exists, then as 10 MB of binary comment lines, then once grown past
// kMaxHostsBytes.
TEST_F(HostsFileOnDisk, ReadsLargeBinaryAndMissingFilesWithinItsBound) {
    std::string content;
    EXPECT_EQ(ReadHostsFile(m_path, content), HostsRead::Missing);

    // 10 MB of comments and binary bytes with the pin at its end.
    const std::string filler("# filler \0\xff\xfe line\r\n", 19), pin = "10.1.1.9 pin.kvdns.net\r\n";
    std::string big;
    while (big.size() < 10u * 1024 * 1024) big += filler;
    big += pin;
    WriteFileBytes(m_path, big);
    ASSERT_EQ(ReadHostsFile(m_path, content), HostsRead::Read);
    EXPECT_EQ(content.size(), big.size());
    const std::vector<HostsLine> lines = FindHostsLines(content, "pin.kvdns.net");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].number, (int)((big.size() - pin.size()) / filler.size()) + 1);

    // Past the bound: not read at all.
    HANDLE file = CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = kMaxHostsBytes + 1;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    EXPECT_EQ(ReadHostsFile(m_path, content), HostsRead::TooLarge);
    EXPECT_THAT(content, IsEmpty());
}

TEST_F(HostsFileOnDisk, TheFixCommentsOutOnlyTheShownPinAfterABackup) {
    // The length 8 keeps both NULs of the tail.
    const std::string tail("\0 tail\0x", 8),
        original = "127.0.0.1 localhost\r10.1.1.1 pin.kvdns.net\r\n10.1.1.2 pin.kvdns.net\n\xff" + tail;
    WriteFileBytes(m_path, original);
    const std::vector<HostsLine> stale = Shown("10.1.1.1");
    std::string backup;
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", stale, backup), HostsFixResult::Fixed);
    EXPECT_EQ(ReadFileBytes(m_path), "127.0.0.1 localhost\r#10.1.1.1 pin.kvdns.net\r\n10.1.1.2 pin.kvdns.net\n\xff" + tail);
    EXPECT_THAT(Backups(), ElementsAre(backup));
    EXPECT_EQ(ReadFileBytes(backup), original);

    // Done once: the line is no longer as it was read, and no second copy is made.
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", stale, backup), HostsFixResult::Changed);
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", {}, backup), HostsFixResult::NothingToFix);
    EXPECT_EQ(Backups().size(), 1u);
}

// The fix changes what was read and shown, nothing else: a file edited between
// the reading and the fix is left as it is, and a new reading is fixed anew.
TEST_F(HostsFileOnDisk, AFileChangedSinceItWasReadIsLeftAlone) {
    const std::string read = "127.0.0.1 localhost\n\n10.1.1.1 pin.kvdns.net\n";
    WriteFileBytes(m_path, read);
    const std::vector<HostsLine> shown = Shown("10.1.1.1");
    ASSERT_THAT(Numbers(shown), ElementsAre(3));

    // Lines inserted above and another pin added: the shown pin is now line 6
    // and line 7 pins the domain as well.
    const std::string edited = "# a\n# b\n# c\n" + read + "10.1.1.3 pin.kvdns.net\n";
    WriteFileBytes(m_path, edited);
    std::string backup;
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", shown, backup), HostsFixResult::Changed);
    EXPECT_EQ(ReadFileBytes(m_path), edited);
    EXPECT_THAT(Backups(), IsEmpty());
    EXPECT_THAT(backup, IsEmpty());

    // A fresh reading finds both pins, and both are commented out.
    const std::vector<HostsLine> again = Shown("");
    ASSERT_THAT(Numbers(again), ElementsAre(6, 7));
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", again, backup), HostsFixResult::Fixed);
    EXPECT_EQ(ReadFileBytes(m_path),
              "# a\n# b\n# c\n127.0.0.1 localhost\n\n#10.1.1.1 pin.kvdns.net\n#10.1.1.3 pin.kvdns.net\n");

    // A pin added below the shown one leaves it where it was: only the shown line changes.
    WriteFileBytes(m_path, read + "10.1.1.4 pin.kvdns.net\n");
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", shown, backup), HostsFixResult::Fixed);
    EXPECT_EQ(ReadFileBytes(m_path), "127.0.0.1 localhost\n\n#10.1.1.1 pin.kvdns.net\n10.1.1.4 pin.kvdns.net\n");
}

// A read-only file gives ReadOnly, and a file deleted since it was read gives Changed. In both
// cases the file is left as it was, with no backup made.
TEST_F(HostsFileOnDisk, AReadOnlyOrVanishedFileIsLeftAsItWas) {
    const std::string content = "10.1.1.1 pin.kvdns.net\n";
    WriteFileBytes(m_path, content);
    const std::vector<HostsLine> shown = Shown("10.1.1.1");
    std::string backup;
    SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", shown, backup), HostsFixResult::ReadOnly);
    EXPECT_EQ(ReadFileBytes(m_path), content);
    EXPECT_THAT(Backups(), IsEmpty());

    SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(m_path.c_str());
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", shown, backup), HostsFixResult::Changed);
    EXPECT_THAT(Backups(), IsEmpty());
}

// A fix that cannot be done leaves the file as it was and says why; once the
// copy is made, it is named.
TEST_F(HostsFileOnDisk, AFixThatCannotBeDoneSaysWhyAndWhereTheCopyIs) {
    const std::string content = "10.1.1.1 pin.kvdns.net\n";
    WriteFileBytes(m_path, content);
    const std::vector<HostsLine> shown = Shown("10.1.1.1");
    std::string backup;

    // Another program holds the file open for writing.
    HANDLE other = CreateFileA(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CommentOutHostsLinesRead(m_path, "pin.kvdns.net", shown, backup), HostsFixResult::InUse);
    CloseHandle(other);
    EXPECT_THAT(Backups(), IsEmpty());

    // (A range locked by another program makes the write itself fail on
    // Windows, after the copy; Wine does not hold writes to such locks, so that
    // case is shown by its text below.)

    // Every backup name of this second (and the next two) taken: no copy,
    // nothing changed. Tried again should the clock pass the names taken.
    HostsFixResult result = HostsFixResult::Fixed;
    // Every backup name for this second and the next two is taken first. If the clock has already
    // moved past them, the call can succeed; the content is then written back and the attempt
    // repeated, at most three times.
    for (int attempt = 0; attempt < 3 && result != HostsFixResult::NoBackup; ++attempt) {
        for (const std::string& name : TakeBackupNames(3)) WriteFileBytes(name, "");
        result = CommentOutHostsLinesRead(m_path, "pin.kvdns.net", shown, backup);
        // All backups are removed after each attempt, the empty placeholders included.
        for (const std::string& name : Backups()) DeleteFileA(name.c_str());
        if (result == HostsFixResult::Fixed) WriteFileBytes(m_path, content);
    }
    EXPECT_EQ(result, HostsFixResult::NoBackup);
    EXPECT_THAT(backup, IsEmpty());
    EXPECT_EQ(ReadFileBytes(m_path), content);
}

TEST(LayersFix, TheHostsFixTakesEveryStaleLineAsShown) {
    LayerRow pin = Row(LayerKind::HostsFile, LayerState::Answer, {kOld});
    pin.line = 3;
    pin.note = "10.0.0.1 pin.kvdns.net";
    LayerRow kept = Row(LayerKind::HostsFile, LayerState::Answer, {kNew});
    kept.line = 5;
    LayerRow second = pin;
    second.line = 9;
    second.note = "10.0.0.1   PIN.kvdns.net";
    const LayerRow fresh = Row(LayerKind::Resolver, LayerState::Answer, {kNew}, "10.9.9.9");
    std::vector<LayerRow> rows = Layers(pin, fresh, fresh, fresh, fresh);
    rows.insert(rows.begin() + 1, {kept, second});
    EXPECT_THAT(StaleHostsLines(rows), ElementsAre(HostsLine{3, kOld, pin.note}, HostsLine{9, kOld, second.note}));
    // Without a provider answer nothing is stale.
    rows[5] = Row(LayerKind::ProviderServer, LayerState::Silent);
    EXPECT_THAT(StaleHostsLines(rows), IsEmpty());
}

// Each result gets its own text. The lines are listed as "3,6", and the read-only text also lists
// each line's text. The backup path closes the text whenever a copy exists.
TEST(LayersFix, EachHostsFixResultSaysWhatHappenedAndWhereTheCopyIs) {
    const std::vector<HostsLine> lines = {{3, kOld, "10.0.0.1 pin.kvdns.net"}, {6, kOld, "10.0.0.1 x pin.kvdns.net"}};
    const std::string copy = "C:\\etc\\hosts.20261214-203000.bak";
    struct Case {
        HostsFixResult result;
        LayerFixOutcome outcome;
        bool copied;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {HostsFixResult::Fixed, LayerFixOutcome::Fixed, true, {"已注释掉hosts文件第3,6行", "备份为 " + copy}},
        {HostsFixResult::NothingToFix, LayerFixOutcome::NothingToDo, false, {"已没有需要注释的行"}},
        {HostsFixResult::Changed, LayerFixOutcome::Failed, false, {"读取之后已被改动", "未作修改", "重新读取"}},
        {HostsFixResult::ReadOnly, LayerFixOutcome::NoRights, false,
         {"没有修改hosts文件的权限", "第3,6行", "10.0.0.1 pin.kvdns.net；10.0.0.1 x pin.kvdns.net"}},
        {HostsFixResult::InUse, LayerFixOutcome::Failed, false, {"正被其他程序占用", "未作修改"}},
        {HostsFixResult::Unreadable, LayerFixOutcome::Failed, false, {"无法读取", "未作修改"}},
        {HostsFixResult::NoBackup, LayerFixOutcome::Failed, false, {"无法在hosts文件旁边创建备份", "未作修改"}},
        {HostsFixResult::WriteFailed, LayerFixOutcome::Failed, true,
         {"无法写入hosts文件", "未能注释掉第3,6行", "已备份为 " + copy}},
    };
    std::set<std::string> texts;
    for (const Case& c : cases) {
        const LayerFixReport report = HostsFixReport(c.result, lines, c.copied ? copy : std::string());
        const std::string text = AnsiToUtf8(report.text);
        EXPECT_EQ(report.outcome, c.outcome) << text;
        for (const std::string& part : c.parts) EXPECT_THAT(text, HasSubstr(part));
        // The backup path must appear at the very end of the text exactly when a copy was made.
        EXPECT_EQ(c.copied, text.size() > copy.size() && text.substr(text.size() - copy.size()) == copy) << text;
        EXPECT_NE(text.back(), ' ') << "nothing missing at its end: " << text;
        texts.insert(text);
    }
    // The eight texts must all differ, so no two results read the same.
    EXPECT_EQ(texts.size(), std::size(cases)) << "each result its own text";
}

// An empty domain gives no layer rows at all.
TEST(LayersRead, ADomainThatIsNotLoggedInHasNoLayers) { EXPECT_THAT(ReadLayers(""), IsEmpty()); }

// The log lines carry values the report must mask.
SupportFacts SampleFacts() {
    SupportFacts facts;
    facts.time = "2026-12-12 10:00:00";
    facts.version = "3.1.0.7";
    facts.windowsVersion = "10.0.19045";
    facts.domain = "pin.kvdns.net";
    facts.adapter.found = true;
    facts.adapter.name = "Ethernet";
    facts.adapter.addresses = {"192.168.1.5/255.255.255.0"};
    facts.adapter.gateway = "192.168.1.1";
    facts.adapter.dnsServers = {"192.168.1.1"};
    facts.adapter.dnsFromDhcp = true;
    LayerRow provider;
    provider.kind = LayerKind::ProviderServer;
    provider.state = LayerState::Answer;
    provider.addresses = {"10.0.0.2"};
    provider.server = "10.8.8.8";
    facts.layers = {provider};
    facts.checkLines = {"stage-line-1", "answer-row-2"};
    facts.linkTranscript = "Pinging pin.kvdns.net [10.0.0.2]\nReply from 10.0.0.2";
    facts.loggingOn = true;
    facts.logLines = {"12-12 10:00:00 1: login ok", "12-12 10:00:01 2: sign=0123456789abcdef0123456789abcdef&u=1",
                      "12-12 10:00:02 3: machine key: AbVgPt9422898630DbC+/==",
                      "12-12 10:00:03 4: tunnel 3fdd7af3facbd8d99b0c1d2e3f4a5b6c"};
    return facts;
}

// Each part is searched for from where the previous one was found, so the sections must appear in
// this order. The LF line ends in the check lines and the transcript come out as CR LF.
TEST(SupportReport, HoldsEverySectionInOrder) {
    const std::string text = AnsiToUtf8(SupportReportText(SampleFacts()));
    const std::vector<std::string> parts = {
        "【基本信息】", "程序版本：3.1.0.7", "Windows版本：10.0.19045", "域名：pin.kvdns.net",
        "【网络连接】", "连接：Ethernet", "地址：192.168.1.5/255.255.255.0", "网关：192.168.1.1",
        "DNS服务器：192.168.1.1", "DNS来源：DHCP自动获取",
        "【解析层】", "服务商DNS | 10.8.8.8 | 10.0.0.2",
        "【结论】", "各层解析结果一致",
        "【最近一次检测】", "stage-line-1\r\nanswer-row-2",
        "【最近一次链路检测】", "Pinging pin.kvdns.net [10.0.0.2]\r\nReply from 10.0.0.2",
        "【诊断日志】", "login ok"};
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << text;
        if (found != std::string::npos) at = found;
    }
}

// The masked values are checked in the report as built, before any conversion. Empty facts must
// still give a placeholder for each missing section.
TEST(SupportReport, SaysWhatIsMissingAndCarriesNoKeyMaterial) {
    SupportFacts facts = SampleFacts();
    const std::string full = SupportReportText(facts);
    for (const char* secret : {"0123456789abcdef0123456789abcdef", "AbVgPt9422898630DbC", "3fdd7af3facbd8d9"})
        EXPECT_THAT(full, Not(HasSubstr(secret)));
    EXPECT_THAT(full, HasSubstr("sign=***&u=1"));
    EXPECT_THAT(full, HasSubstr("machine key: ***"));

    SupportFacts empty;
    empty.time = facts.time;
    const std::string text = AnsiToUtf8(SupportReportText(empty));
    for (const char* part : {"域名：（未登录）", "未找到活动的网络连接", "【解析层】\r\n（未读取）",
                             "【最近一次检测】\r\n（本次运行中未检测）", "（日志未开启）"})
        EXPECT_THAT(text, HasSubstr(part));
}

TEST(SupportReport, LogTailAndFileName) {
    // Lines split at CR LF or LF, and a final line end adds no empty line. An empty text gives no
    // lines.
    EXPECT_THAT(LastLines("a\r\nb\nc\n", 2), ElementsAre("b", "c"));
    EXPECT_THAT(LastLines("", 5), IsEmpty());
    // Each date and time part is zero-padded in the file name.
    EXPECT_EQ(AnsiToUtf8(SupportReportFileName(2026, 1, 2, 3, 4, 5)), "Nimbex支持报告-20260102-030405.txt");
}

}  // namespace
