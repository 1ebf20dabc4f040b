#include <windows.h>

#include <gmock/gmock.h>

#include "ansi_text.h"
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

std::vector<int> Numbers(const std::vector<HostsLine>& lines) {
    std::vector<int> numbers;
    for (const HostsLine& line : lines) numbers.push_back(line.number);
    return numbers;
}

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
    const Case cases[] = {
        {"a\r\nb\r\nc", {2}, "a\r\n#b\r\nc"},
        {"a\nb\nc", {1, 3}, "#a\nb\n#c"},
        {"a\n", {2, 9}, "a\n"},  // past the end
        {"", {1}, ""},
        {std::string("x\0y\n\xff", 5), {2}, std::string("x\0y\n#\xff", 6)},
    };
    for (const Case& c : cases) EXPECT_EQ(CommentOutHostsLines(c.content, c.numbers), c.result);
}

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

const std::string kNew = "10.0.0.2", kOld = "10.0.0.1";

std::vector<LayerRow> Layers(LayerRow hosts, LayerRow resolver, LayerRow connection, LayerRow provider,
                             LayerRow publicRow) {
    hosts.kind = LayerKind::HostsFile;
    resolver.kind = LayerKind::Resolver;
    connection.kind = LayerKind::ConnectionServer;
    provider.kind = LayerKind::ProviderServer;
    publicRow.kind = LayerKind::PublicResolver;
    return {hosts, resolver, connection, provider, publicRow};
}

TEST(LayersVerdict, TheFirstStaleLayerIsNamedWithItsExitCode) {
    const LayerRow none = Row(LayerKind::HostsFile, LayerState::NoRecord);
    const LayerRow fresh = Row(LayerKind::Resolver, LayerState::Answer, {kNew}, "10.9.9.9", 60);
    const LayerRow stale = Row(LayerKind::Resolver, LayerState::Answer, {kOld}, "10.9.9.9", 600);
    const LayerRow silent = Row(LayerKind::Resolver, LayerState::Silent, {}, "10.9.9.9");
    const LayerRow missing = Row(LayerKind::Resolver, LayerState::NoRecord, {}, "10.9.9.9");
    struct Case {
        const char* label;
        std::vector<LayerRow> rows;
        StaleLayer layer;
        int row, exitCode;
    };
    const Case cases[] = {
        {"all agree", Layers(none, fresh, fresh, fresh, fresh), StaleLayer::None, -1, 0},
        {"silent layers have no opinion", Layers(none, silent, silent, fresh, silent), StaleLayer::None, -1, 0},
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
    rows.insert(rows.begin() + 3, {fresh, stale});
    for (LayerRow& row : rows)
        if (row.kind == LayerKind::Resolver && &row != &rows[1]) row.kind = LayerKind::ConnectionServer;
    EXPECT_EQ(DecideVerdict(rows).layer, StaleLayer::None);
    std::swap(rows[3], rows[4]);
    EXPECT_EQ(DecideVerdict(rows).layer, StaleLayer::ConnectionServer);
    EXPECT_EQ(DecideVerdict(rows).row, 3);
    // A second provider row that disagrees with the first is listed as such.
    rows = Layers(none, fresh, fresh, fresh, fresh);
    rows.push_back(Row(LayerKind::ProviderServer, LayerState::Answer, {kOld}));
    EXPECT_EQ(RowAgreement(rows.back(), ReferenceAddresses(rows)), Agreement::Differs);
}

TEST(LayersVerdict, TextsNameTheLayerTheAddressesAndTheRemainingTime) {
    const LayerRow none = Row(LayerKind::HostsFile, LayerState::NoRecord);
    const LayerRow fresh = Row(LayerKind::Resolver, LayerState::Answer, {kNew}, "10.9.9.9");
    LayerRow pin = Row(LayerKind::HostsFile, LayerState::Answer, {kOld});
    pin.line = 23;
    const LayerRow staleServer = Row(LayerKind::Resolver, LayerState::Answer, {kOld}, "10.9.9.8", 330);
    struct Case {
        std::vector<LayerRow> rows;
        std::vector<std::string> parts;
        std::string button;
    };
    const Case cases[] = {
        {Layers(none, fresh, fresh, fresh, fresh), {"各层解析结果一致", "pin.kvdns.net", kNew}, ""},
        {Layers(pin, fresh, fresh, fresh, fresh), {"hosts文件第23行", kOld, kNew, "注释掉", "备份"}, "注释掉hosts行"},
        {Layers(none, staleServer, staleServer, fresh, fresh),
         {"10.9.9.8", kOld, kNew, "5分钟30秒", "切换到服务商DNS"}, "切换到服务商DNS"},
        {Layers(none, staleServer, fresh, fresh, fresh), {"系统解析缓存", kOld, "清除DNS缓存"}, "清除DNS缓存"},
        {Layers(none, fresh, fresh, Row(LayerKind::Resolver, LayerState::Silent), fresh), {"服务商DNS没有应答"}, ""},
    };
    for (const Case& c : cases) {
        const LayersVerdict verdict = DecideVerdict(c.rows);
        const std::string text = AnsiToUtf8(VerdictText("pin.kvdns.net", c.rows, verdict));
        for (const std::string& part : c.parts) EXPECT_THAT(text, HasSubstr(part));
        EXPECT_EQ(AnsiToUtf8(LayerFixButtonText(verdict.layer)), c.button) << text;
    }
}

TEST(LayersVerdict, RemainingTimeIsBoundedByTheCacheDay) {
    const struct {
        long ttl;
        const char* text;
    } cases[] = {{-1, ""}, {0, "0秒"}, {45, "45秒"}, {300, "5分钟0秒"}, {3720, "1小时2分钟"},
                 {7 * 86400, "24小时0分钟"}};
    for (const auto& c : cases) EXPECT_EQ(AnsiToUtf8(RemainingTimeText(BoundedTtl(c.ttl))), c.text) << c.ttl;
}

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
              "系统解析(程序所得) | - | 无应答 | - | -\r\n"
              "连接DNS(DHCP) | 10.9.9.9 | 10.0.0.2 | 120秒 | 一致\r\n"
              "服务商DNS ns1.korvel.com | 10.8.8.8 | 10.0.0.2 | 0秒 | 一致\r\n"
              "公共DNS | 114.114.114.114 | 无记录 | - | 不一致\r\n");
}

// The hosts file on disk: bad files read as the layer says, never as a pin.
class HostsFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        m_path = std::string(folder) + "nx_layers_hosts_" + std::to_string(GetCurrentProcessId());
    }
    void TearDown() override {
        SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(m_path.c_str());
        for (const std::string& backup : Backups()) DeleteFileA(backup.c_str());
    }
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
    std::string m_path;
};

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

TEST_F(HostsFileOnDisk, TheFixCommentsOutOnlyTheStalePinAfterABackup) {
    const std::string original =
        "127.0.0.1 localhost\r\n10.1.1.1 pin.kvdns.net\r\n10.1.1.2 pin.kvdns.net\r\n\xff",
        withTail = original + std::string("\0 tail\0x", 8);
    WriteFileBytes(m_path, withTail);
    std::vector<int> numbers;
    std::string backup;
    EXPECT_EQ(CommentOutStaleHostsLines(m_path, "pin.kvdns.net", {"10.1.1.2"}, numbers, backup),
              HostsFixResult::Fixed);
    EXPECT_THAT(numbers, ElementsAre(2));
    EXPECT_EQ(ReadFileBytes(m_path),
              "127.0.0.1 localhost\r\n#10.1.1.1 pin.kvdns.net\r\n10.1.1.2 pin.kvdns.net\r\n\xff" +
                  std::string("\0 tail\0x", 8));
    EXPECT_THAT(Backups(), ElementsAre(backup));
    EXPECT_EQ(ReadFileBytes(backup), withTail);

    // Done once: a second run finds nothing and makes no second copy.
    EXPECT_EQ(CommentOutStaleHostsLines(m_path, "pin.kvdns.net", {"10.1.1.2"}, numbers, backup),
              HostsFixResult::NothingToFix);
    EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(HostsFileOnDisk, AReadOnlyOrMissingFileIsLeftAsItWas) {
    std::vector<int> numbers;
    std::string backup;
    EXPECT_EQ(CommentOutStaleHostsLines(m_path, "pin.kvdns.net", {"10.1.1.2"}, numbers, backup),
              HostsFixResult::Failed);
    const std::string content = "10.1.1.1 pin.kvdns.net\n";
    WriteFileBytes(m_path, content);
    SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(CommentOutStaleHostsLines(m_path, "pin.kvdns.net", {"10.1.1.2"}, numbers, backup),
              HostsFixResult::ReadOnly);
    EXPECT_THAT(numbers, ElementsAre(1));  // shown to the user
    EXPECT_EQ(ReadFileBytes(m_path), content);
    EXPECT_THAT(Backups(), IsEmpty());
}

TEST(LayersRead, ADomainThatIsNotLoggedInHasNoLayers) { EXPECT_THAT(ReadLayers(""), IsEmpty()); }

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
                      "12-12 10:00:02 3: machine key: AbCdEf0123456789XyZ+/==",
                      "12-12 10:00:03 4: tunnel 3f2a9c1b7d4e6f8a9b0c1d2e3f4a5b6c"};
    return facts;
}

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

TEST(SupportReport, SaysWhatIsMissingAndCarriesNoKeyMaterial) {
    SupportFacts facts = SampleFacts();
    const std::string full = SupportReportText(facts);
    for (const char* secret : {"0123456789abcdef0123456789abcdef", "AbCdEf0123456789XyZ", "3f2a9c1b7d4e6f8a"})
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
    EXPECT_THAT(LastLines("a\r\nb\nc\n", 2), ElementsAre("b", "c"));
    EXPECT_THAT(LastLines("", 5), IsEmpty());
    EXPECT_EQ(AnsiToUtf8(SupportReportFileName(2026, 1, 2, 3, 4, 5)), "Nimbex支持报告-20260102-030405.txt");
}

}  // namespace
