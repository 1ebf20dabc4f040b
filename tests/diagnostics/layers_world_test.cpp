#include <winsock2.h>

#include <gmock/gmock.h>

#include <cstdio>

#include "ansi_text.h"
#include "dns_config.h"
#include "hosts_file.h"
#include "provider_world.h"
#include "registry_store.h"
#include "test_support.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Under Wine the system resolver reads the namespace's hosts file and
// resolv.conf, not the prefix's hosts file or the adapter's NameServer value:
// a test that fixes a layer the way Windows would see it mirrors the change
// there before it reads the layers again, and puts both back afterwards.
constexpr const char* kLinuxHosts = "Z:\\etc\\hosts";
constexpr const char* kLinuxResolvConf = "Z:\\etc\\resolv.conf";

class LayersWorld : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        m_guid = AdapterGuidWithAddress(World("ADAPTER"));
        ASSERT_FALSE(m_guid.empty());
        SetAdapterRegistry(m_guid, UiText("本地连接"), "");
        SaveProviderServer(World("PDNS1"));
        m_windowsHosts = ReadFileBytes(SystemHostsPath());
        m_linuxHosts = ReadFileBytes(kLinuxHosts);
        m_resolvConf = ReadFileBytes(kLinuxResolvConf);
    }
    void TearDown() override {
        WriteFileBytes(SystemHostsPath(), m_windowsHosts);
        WriteFileBytes(kLinuxHosts, m_linuxHosts);
        WriteFileBytes(kLinuxResolvConf, m_resolvConf);
        SetAdapterRegistry(m_guid, UiText("本地连接"), "");
        WIN32_FIND_DATAA data;
        const std::string folder = SystemHostsPath().substr(0, SystemHostsPath().find_last_of('\\') + 1);
        HANDLE search = FindFirstFileA((SystemHostsPath() + ".*.bak").c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return;
        do DeleteFileA((folder + data.cFileName).c_str());
        while (FindNextFileA(search, &data));
        FindClose(search);
    }
    // nxdiag layers, its exit code and its output in UTF-8.
    std::string Layers(const std::string& arguments, DWORD exitCode) {
        ProgramRun run = Nxdiag("layers " + arguments, kFastWaits);
        const std::string out = AnsiToUtf8(run.out);
        std::printf("nxdiag layers %s (exit %lu):\n%s\n", arguments.c_str(),
                    static_cast<unsigned long>(run.exitCode), out.c_str());
        EXPECT_EQ(run.exitCode, exitCode) << out << run.err;
        return out;
    }
    // One table row: layer | server | answer | TTL | agreement.
    static std::string Row(const std::string& layer, const std::string& server, const std::string& answer,
                           const std::string& ttl, const std::string& agreement) {
        return layer + " | " + server + " | " + answer + " | " + ttl + " | " + agreement + "\n";
    }
    int WindowsHostsLine(const std::string& domain) {
        std::string content;
        ReadHostsFile(SystemHostsPath(), content);
        const std::vector<HostsLine> lines = FindHostsLines(content, domain);
        return lines.empty() ? 0 : lines.front().number;
    }

    std::string m_guid, m_windowsHosts, m_linuxHosts, m_resolvConf;
};

class MainWorldLayers : public LayersWorld {};
class ProviderDownWorldLayers : public LayersWorld {};

TEST_F(MainWorldLayers, AHealthyDomainAgreesInEveryLayerThatAnswers) {
    const std::string healthy = World("HEALTHY");
    const std::string out = Layers("healthy.kvdns.net", 0);
    for (const std::string& row :
         {Row("hosts文件", "-", "无此域名的行", "-", "-"), Row("系统解析(程序所得)", "-", healthy, "-", "一致"),
          Row("连接DNS(DHCP)", World("LOCAL1"), healthy, "300秒", "一致"),
          Row("连接DNS(DHCP)", World("LOCAL2"), healthy, "300秒", "一致"),
          Row("服务商DNS localdns.korvel.com", World("PDNS1"), healthy, "0秒", "一致"),
          Row("服务商DNS ns1.korvel.com", World("PROVIDER1"), healthy, "0秒", "一致"),
          Row("服务商DNS ns2.korvel.com", "-", "名称无法解析", "-", "-"),
          // Nothing beyond the namespaces answers: the row says so within its bound.
          Row("公共DNS", "114.114.114.114", "无应答", "-", "-")})
        EXPECT_THAT(out, HasSubstr(row));
    EXPECT_THAT(out, HasSubstr("verdict: 各层解析结果一致：healthy.kvdns.net 解析为 " + healthy));
}

TEST_F(MainWorldLayers, AHostsPinIsFoundWithItsLineAndCommentedOutWithABackup) {
    const int line = WindowsHostsLine("pinned.kvdns.net");
    ASSERT_GT(line, 0) << "the world pins pinned.kvdns.net in the Windows hosts file";
    const std::string pinned = World("PINNED_HOSTS"), provider = World("PINNED");
    const std::string number = std::to_string(line);
    std::string out = Layers("pinned.kvdns.net", 10);
    EXPECT_THAT(out, HasSubstr(Row("hosts文件 第" + number + "行", "-", pinned, "-", "不一致") + "    " + pinned +
                               " pinned.kvdns.net\n"));
    EXPECT_THAT(out, HasSubstr("verdict: hosts文件第" + number + "行把 pinned.kvdns.net 固定为 " + pinned +
                               "，而服务商的当前地址是 " + provider));

    // The fix: the line commented out beside a backup of the file as it was.
    const std::string before = ReadFileBytes(SystemHostsPath());
    out = Layers("pinned.kvdns.net --fix", 12);
    EXPECT_THAT(out, HasSubstr("fix: 已注释掉hosts文件第" + number + "行，原文件备份为 " + SystemHostsPath() + "."));
    const std::string backup = out.substr(out.find("备份为 ") + std::string("备份为 ").size());
    EXPECT_EQ(ReadFileBytes(backup.substr(0, backup.find('\n'))), before);
    EXPECT_EQ(WindowsHostsLine("pinned.kvdns.net"), 0);
    EXPECT_THAT(ReadFileBytes(SystemHostsPath()), HasSubstr("#" + pinned + " pinned.kvdns.net"));
    // Read again: the hosts layer is clear; Wine's resolver still reads the
    // namespace's file, so the cache is named next.
    EXPECT_THAT(out, HasSubstr(Row("hosts文件", "-", "无此域名的行", "-", "-")));
    EXPECT_THAT(out, HasSubstr("verdict: 系统解析缓存仍给出 " + pinned));

    std::string linuxHosts = ReadFileBytes(kLinuxHosts);
    const size_t at = linuxHosts.find(pinned + " pinned.kvdns.net");
    ASSERT_NE(at, std::string::npos);
    linuxHosts.insert(at, "#");
    WriteFileBytes(kLinuxHosts, linuxHosts);
    out = Layers("pinned.kvdns.net", 0);
    EXPECT_THAT(out, HasSubstr(Row("系统解析(程序所得)", "-", provider, "-", "一致")));
}

TEST_F(MainWorldLayers, AStaleConnectionServerIsNamedWithItsTimeAndTheProviderSwitchFixesIt) {
    const std::string oldAddress = World("STALE_OLD"), newAddress = World("STALE_NEW");
    std::string out = Layers("stale.kvdns.net", 11);
    EXPECT_THAT(out, HasSubstr(Row("连接DNS(DHCP)", World("LOCAL1"), oldAddress, "300秒", "不一致")));
    EXPECT_THAT(out, HasSubstr(Row("服务商DNS localdns.korvel.com", World("PDNS1"), newAddress, "0秒", "一致")));
    EXPECT_THAT(out, HasSubstr("verdict: 连接的DNS服务器 " + World("LOCAL1") + " 仍给出 " + oldAddress +
                               "，而服务商的当前地址是 " + newAddress + "。它最多还会保留这个旧地址5分钟0秒。"
                               "可以切换到服务商DNS。"));

    // The switch puts the provider's server first (the netsh double writes
    // the adapter's static servers); the former first one goes second, which
    // the resolver asks only when the first does not answer.
    out = Layers("stale.kvdns.net --fix", 12);
    EXPECT_THAT(out, HasSubstr("fix: 已切换到服务商DNS\n"));
    EXPECT_THAT(out, HasSubstr(Row("连接DNS(静态)", World("PDNS1"), newAddress, "0秒", "一致")));
    EXPECT_THAT(out, HasSubstr(Row("连接DNS(静态)", World("LOCAL1"), oldAddress, "300秒", "不一致")));

    WriteFileBytes(kLinuxResolvConf, "nameserver " + World("PDNS1") + "\n");
    out = Layers("stale.kvdns.net", 0);
    EXPECT_THAT(out, HasSubstr(Row("系统解析(程序所得)", "-", newAddress, "-", "一致")));
}

// A domain that did not resolve on the machine at all (the connection's
// server and the resolver both silent, or both failing) read as "every layer
// agrees", and a CNAME loop at the connection's server was put on the cache.
TEST_F(MainWorldLayers, AConnectionServerWithoutAnAnswerIsNamedNotTheCache) {
    Layers("healthy.kvdns.net", 0);  // the provider's servers remembered while they can be found
    const struct {
        const char* server;
        std::string says;
    } cases[] = {
        // Wine reports a server that does not answer as failing.
        {"SILENT", ""},
        {"SERVFAIL", " 解析 healthy.kvdns.net 失败"},
        {"CNAMELOOP", " 没有 healthy.kvdns.net 的地址记录"},
    };
    for (const auto& c : cases) {
        const std::string server = World(c.server);
        SetAdapterRegistry(m_guid, UiText("本地连接"), server);
        WriteFileBytes(kLinuxResolvConf, "nameserver " + server + "\noptions timeout:1 attempts:1\n");
        const std::string out = Layers("healthy.kvdns.net", 11);
        EXPECT_THAT(out, HasSubstr(" | " + server + " | ")) << c.server;
        EXPECT_THAT(out, HasSubstr("verdict: 连接的DNS服务器 " + server + c.says)) << c.server;
        EXPECT_THAT(out, HasSubstr("本机无法解析 healthy.kvdns.net，而服务商的当前地址是 " + World("HEALTHY")))
            << c.server;
        EXPECT_THAT(out, HasSubstr("可以切换到服务商DNS。")) << c.server;
    }
}

// With the hosts file held open by another program, the hosts row read
// 无法读取 while the verdict put the pinned answer on the cache and --fix
// flushed it, leaving the pin.
TEST_F(MainWorldLayers, AHostsFileThatCannotBeReadIsNamedAndNoOtherLayerIsFixed) {
    const std::string before = ReadFileBytes(SystemHostsPath());
    HANDLE held = CreateFileA(SystemHostsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string out = Layers("pinned.kvdns.net", 15);
    EXPECT_THAT(out, HasSubstr(Row("hosts文件", "-", "hosts文件无法读取", "-", "-")));
    EXPECT_THAT(out, HasSubstr(Row("系统解析(程序所得)", "-", World("PINNED_HOSTS"), "-", "不一致")));
    EXPECT_THAT(out, HasSubstr("verdict: hosts文件无法读取，无法核对其中是否固定了 pinned.kvdns.net。系统解析的结果是 " +
                               World("PINNED_HOSTS") + "，而服务商的当前地址是 " + World("PINNED")));
    out = Layers("pinned.kvdns.net --fix", 15);
    EXPECT_THAT(out, Not(HasSubstr("fix:")));
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(SystemHostsPath()), before);
}

// A domain whose servers each give one address of a set (the provider's first
// servers one, its second ones the other) was judged stale by the layers, the
// provider's own servers disagreeing, while the check passed it: the check
// and the layers judge by one rule.
TEST_F(MainWorldLayers, ServersThatEachGiveOneAddressOfASetAgreeInTheCheckAndTheLayers) {
    const std::string one = World("ROTATE1"), other = World("ROTATE2");
    const std::string out = Layers("rotate.kvdns.net", 0);
    for (const std::string& row : {Row("系统解析(程序所得)", "-", other, "-", "一致"),
                                   Row("连接DNS(DHCP)", World("LOCAL1"), other, "300秒", "一致"),
                                   Row("连接DNS(DHCP)", World("LOCAL2"), one, "300秒", "一致"),
                                   Row("服务商DNS localdns.korvel.com", World("PDNS1"), one, "0秒", "一致"),
                                   Row("服务商DNS localdns.korvel.com", World("PDNS2"), other, "0秒", "一致")})
        EXPECT_THAT(out, HasSubstr(row));
    const std::string verdict = out.substr(out.find("verdict: "));
    EXPECT_THAT(verdict, HasSubstr("各层解析结果一致：rotate.kvdns.net 解析为 "));
    EXPECT_THAT(verdict, HasSubstr(one));
    EXPECT_THAT(verdict, HasSubstr(other));

    // The check asks PDNS1 (remembered), which gives the other address than LOCAL1.
    const ProgramRun check = Nxdiag("check rotate.kvdns.net", kFastWaits);
    EXPECT_EQ(check.exitCode, 0u) << check.out << check.err;
    EXPECT_EQ(check.out, Lines({"stage 2: network passed", "local dns " + World("LOCAL1") + ": " + other,
                                "provider dns " + World("PDNS1") + ": " + one, "stage 4: dns passed",
                                "resolver: " + other, "stage 6: dns cache passed"}));
}

TEST_F(MainWorldLayers, TheSupportReportCarriesTheMachineAndTheLayers) {
    const std::string path = "C:\\nx_support_report.txt";
    ProgramRun run = Nxdiag("report healthy.kvdns.net " + path, kFastWaits);
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string text = AnsiToUtf8(ReadFileBytes(path));
    DeleteFileA(path.c_str());
    for (const std::string& part :
         {std::string("域名：healthy.kvdns.net"), "地址：" + World("ADAPTER") + "/255.255.255.0",
          "网关：" + World("GATEWAY"), "DNS服务器：" + World("LOCAL1"),
          std::string("DNS来源：DHCP自动获取"), "连接DNS(DHCP) | " + World("LOCAL1"),
          std::string("各层解析结果一致"), std::string("【最近一次检测】\r\n（本次运行中未检测）")})
        EXPECT_THAT(text, HasSubstr(part)) << text;
    EXPECT_EQ(Nxdiag("report healthy.kvdns.net C:\\no\\such\\folder\\r.txt").exitCode, 1u);
}

TEST_F(ProviderDownWorldLayers, AProviderServerThatDoesNotAnswerIsShownAndTheOthersDecide) {
    const std::string out = Layers("healthy.kvdns.net", 0);
    // No answer (Wine reports the closed port as a failure), no opinion.
    const std::string gone = "服务商DNS localdns.korvel.com | " + World("PDNS1") + " | ";
    ASSERT_THAT(out, HasSubstr(gone));
    const std::string row = out.substr(out.find(gone), out.find('\n', out.find(gone)) - out.find(gone));
    EXPECT_THAT(row, ::testing::AnyOf(HasSubstr(" | 无应答 | - | -"), HasSubstr(" | 解析失败 | - | -")));
    EXPECT_THAT(out, HasSubstr(Row("服务商DNS ns1.korvel.com", World("PROVIDER1"), World("HEALTHY"), "0秒", "一致")));
    EXPECT_THAT(out, Not(HasSubstr("不一致")));
}

}  // namespace
