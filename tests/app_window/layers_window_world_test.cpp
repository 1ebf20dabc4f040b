// The layers page of the real window with the program's own workers in the
// provider's world (tests/world/net_world.sh): a hosts pin found and fixed
// after the user agreed, and a stale connection server named with its time
// left and fixed by the provider switch, each read again by the window.
#include <winsock2.h>

#include <gmock/gmock.h>

#include <atomic>
#include <string>

#include "ansi_text.h"
#include "app_globals.h"
#include "fixed_wait.h"
#include "hosts_file.h"
#include "main_window.h"
#include "message_box.h"
#include "provider_world.h"
#include "registry_store.h"
#include "test_support.h"
#include "window_fixture.h"
#include "worker_bodies.h"

using ::testing::HasSubstr;

namespace {

const char kTestKey[] = "SOFTWARE\\NimbexTest\\LayersWindow";
// Wine's resolver reads the namespace's hosts file and resolv.conf; the
// product reads the prefix's hosts file and the adapter's NameServer value.
constexpr const char* kLinuxHosts = "Z:\\etc\\hosts";
constexpr const char* kLinuxResolvConf = "Z:\\etc\\resolv.conf";

std::atomic<int> g_boxes{0};
std::string g_lastBoxText;
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("CKRMessageBoxDlg", nullptr);
    if (!box || GetPropA(box, "answered")) return;
    SetPropA(box, "answered", (HANDLE)1);
    ++g_boxes;
    if (auto* dialog = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrA(box, GWLP_USERDATA)))
        g_lastBoxText = static_cast<CKRMessageBoxDlg*>(dialog)->m_strText;
    PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
}

class LayersWindowWorld : public SkinnedWindowTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(World("GATEWAY").empty()) << "run through tests/world/net_world.sh";
        SkinnedWindowTest::SetUp();
        m_guid = AdapterGuidWithAddress(World("ADAPTER"));
        ASSERT_FALSE(m_guid.empty());
        SetAdapterRegistry(m_guid, UiText("本地连接"), "");
        // The window's workers take the program key the window was given.
        SaveProviderServer(World("PDNS1"), kTestKey);
        m_windowsHosts = ReadFileBytes(SystemHostsPath());
        m_linuxHosts = ReadFileBytes(kLinuxHosts);
        m_resolvConf = ReadFileBytes(kLinuxResolvConf);
        m_savedPath = g_strRegistryPath;
        g_strRegistryPath = kTestKey;
        WriteRegistryString(kTestKey, "NotFirstStart", "1");
        SetFixedWaitPercentForTest(1);
        g_boxes = 0;
        m_boxTimer = SetTimer(nullptr, 0, 30, &AnswerBoxes);
        m_wrongThreadBefore = UiWrongThreadCalls();
        m_window = new CKRMainDlg("Nimbex test", ProgramWorkers());
        ASSERT_NE(m_window->Create(nullptr, "test", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
        m_window->ShowWindow(true, true);
        // The main panel, as after a login.
        m_window->ResizeClient(314, 520);
        ASSERT_TRUE(static_cast<CTabLayoutUI*>(UiFind(pm(), "switch0"))->SelectItem(1));
        Pump();
    }
    void TearDown() override {
        if (m_window) {
            if (IsWindow(m_window->GetHWND())) DestroyWindow(m_window->GetHWND());
            delete m_window;
        }
        KillTimer(nullptr, m_boxTimer);
        EXPECT_EQ(UiWrongThreadCalls(), m_wrongThreadBefore) << "a control changed off the UI thread";
        WriteFileBytes(SystemHostsPath(), m_windowsHosts);
        WriteFileBytes(kLinuxHosts, m_linuxHosts);
        WriteFileBytes(kLinuxResolvConf, m_resolvConf);
        SetAdapterRegistry(m_guid, UiText("本地连接"), "");
        DeleteRegistryValue(kTestKey, "NotFirstStart");
        SaveProviderServer("", kTestKey);
        g_strRegistryPath = m_savedPath;
        SetFixedWaitPercentForTest(100);
        SkinnedWindowTest::TearDown();
    }
    CPaintManagerUI& pm() { return m_window->PaintManager(); }

    // The layers page of domain, read to its verdict (UTF-8).
    std::string OpenLayers(const std::string& domain) {
        m_window->SetSavedDomain(domain);
        m_window->OnLayersClick();
        EXPECT_EQ(UiGetCurSel(pm(), "switch1"), kPageLayers);
        EXPECT_TRUE(ReadDone());
        return Verdict();
    }
    bool ReadDone() {
        return PumpUntil([&] { return m_window->State().layersPhase == LayersPhase::Read; }, 60000);
    }
    std::string Verdict() { return AnsiToUtf8(UiGetText(pm(), "text_layers_verdict")); }
    std::string Message() { return AnsiToUtf8(UiGetText(pm(), "label_layers_message")); }
    // Every row's texts, "|" between its parts, one row a line (UTF-8).
    std::string Rows() {
        auto* list = static_cast<CListUI*>(UiFind(pm(), "list_layers"));
        std::string rows;
        for (int i = 0; list && i < list->GetCount(); ++i) {
            for (const char* part :
                 {"label_layer", "label_layer_answer", "label_layer_agree", "label_layer_server", "label_layer_ttl"}) {
                CControlUI* label = pm().FindSubControlByName(list->GetItemAt(i), part);
                rows += (label ? AnsiToUtf8(label->GetText()) : std::string("?")) + "|";
            }
            rows += "\n";
        }
        return rows;
    }
    int WindowsHostsLine(const std::string& domain) {
        std::string content;
        ReadHostsFile(SystemHostsPath(), content);
        const std::vector<HostsLine> lines = FindHostsLines(content, domain);
        return lines.empty() ? 0 : lines.front().number;
    }

    CKRMainDlg* m_window = nullptr;
    std::string m_guid, m_windowsHosts, m_linuxHosts, m_resolvConf, m_savedPath;
    UINT_PTR m_boxTimer = 0;
    long m_wrongThreadBefore = 0;
};

class MainWorldLayersWindow : public LayersWindowWorld {};

TEST_F(MainWorldLayersWindow, AHostsPinIsShownWithItsLineAndFixedAfterAsking) {
    const int line = WindowsHostsLine("pinned.kvdns.net");
    ASSERT_GT(line, 0);
    const std::string pinned = World("PINNED_HOSTS"), provider = World("PINNED");
    const std::string number = std::to_string(line);
    EXPECT_THAT(OpenLayers("pinned.kvdns.net"),
                HasSubstr("hosts文件第" + number + "行把 pinned.kvdns.net 固定为 " + pinned));
    EXPECT_THAT(Rows(), HasSubstr("hosts文件 第" + number + "行|" + pinned + "|不一致|" + pinned +
                                  " pinned.kvdns.net||\n"));
    ASSERT_TRUE(UiIsShown(pm(), "btn_layers_fix"));
    EXPECT_EQ(AnsiToUtf8(UiGetText(pm(), "btn_layers_fix")), "注释掉hosts行");

    // Wine's resolver gets its side of the fix from the test; the window's own
    // fix changes the Windows hosts file after asking, then reads again.
    std::string linuxHosts = m_linuxHosts;
    linuxHosts.insert(linuxHosts.find(pinned + " pinned.kvdns.net"), "#");
    WriteFileBytes(kLinuxHosts, linuxHosts);
    ASSERT_TRUE(UiClick(pm(), "btn_layers_fix"));
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 1; }, 10000));
    EXPECT_THAT(AnsiToUtf8(g_lastBoxText), HasSubstr("将注释掉hosts文件第" + number + "行"));
    ASSERT_TRUE(PumpUntil([&] { return m_window->State().layersPhase == LayersPhase::Fixing; }, 10000));
    ASSERT_TRUE(ReadDone());
    EXPECT_EQ(WindowsHostsLine("pinned.kvdns.net"), 0);
    EXPECT_THAT(ReadFileBytes(SystemHostsPath()), HasSubstr("#" + pinned + " pinned.kvdns.net"));
    EXPECT_THAT(Message(), HasSubstr("已注释掉hosts文件第" + number + "行，原文件备份为 " + SystemHostsPath() + "."));
    const std::string backup = Message().substr(Message().find("备份为 ") + std::string("备份为 ").size());
    EXPECT_EQ(ReadFileBytes(backup), m_windowsHosts);
    DeleteFileA(backup.c_str());
    EXPECT_THAT(Verdict(), HasSubstr("各层解析结果一致：pinned.kvdns.net 解析为 " + provider));
    EXPECT_THAT(Rows(), HasSubstr("hosts文件|无此域名的行|-|-||\n"));
    EXPECT_FALSE(UiIsVisible(pm(), "btn_layers_fix"));
}

// The fix changes what the user was shown and asked about: a hosts file
// edited between the reading and the click is left as it is, read again, and
// the lines as they are now are asked about again.
TEST_F(MainWorldLayersWindow, AHostsFileChangedBeforeTheFixIsLeftReadAndAskedAgain) {
    const int line = WindowsHostsLine("pinned.kvdns.net");
    ASSERT_GT(line, 0);
    const std::string pinned = World("PINNED_HOSTS");
    OpenLayers("pinned.kvdns.net");
    ASSERT_TRUE(UiIsShown(pm(), "btn_layers_fix"));

    // After the reading: lines inserted above the pin, and a second pin.
    const std::string edited = "# 1\r\n# 2\r\n# 3\r\n" + m_windowsHosts + "\r\n10.77.0.1 pinned.kvdns.net\r\n";
    const std::vector<HostsLine> now = FindHostsLines(edited, "pinned.kvdns.net");
    ASSERT_EQ(now.size(), 2u);
    WriteFileBytes(SystemHostsPath(), edited);
    ASSERT_TRUE(UiClick(pm(), "btn_layers_fix"));
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 1; }, 10000));
    EXPECT_THAT(AnsiToUtf8(g_lastBoxText), HasSubstr("将注释掉hosts文件第" + std::to_string(line) + "行："));
    ASSERT_TRUE(PumpUntil([&] { return m_window->State().layersPhase == LayersPhase::Fixing; }, 10000));
    ASSERT_TRUE(ReadDone());
    EXPECT_EQ(ReadFileBytes(SystemHostsPath()), edited) << "no line changed that the user was not shown";
    EXPECT_THAT(Message(), HasSubstr("hosts文件在读取之后已被改动，未作修改"));
    const std::string first = std::to_string(now[0].number), second = std::to_string(now[1].number);
    EXPECT_THAT(Rows(), HasSubstr("hosts文件 第" + first + "行|" + pinned + "|不一致|"));
    EXPECT_THAT(Rows(), HasSubstr("hosts文件 第" + second + "行|10.77.0.1|不一致|"));

    // Asked again, about both lines where they are now; then both are fixed.
    ASSERT_TRUE(UiIsShown(pm(), "btn_layers_fix"));
    ASSERT_TRUE(UiClick(pm(), "btn_layers_fix"));
    ASSERT_TRUE(PumpUntil([&] { return g_boxes == 2; }, 10000));
    EXPECT_THAT(AnsiToUtf8(g_lastBoxText), HasSubstr("将注释掉hosts文件第" + first + "," + second + "行："));
    ASSERT_TRUE(PumpUntil([&] { return m_window->State().layersPhase == LayersPhase::Fixing; }, 10000));
    ASSERT_TRUE(ReadDone());
    EXPECT_THAT(Message(), HasSubstr("已注释掉hosts文件第" + first + "," + second + "行，原文件备份为 "));
    EXPECT_THAT(FindHostsLines(ReadFileBytes(SystemHostsPath()), "pinned.kvdns.net"), ::testing::IsEmpty());
    const std::string backup = Message().substr(Message().find("备份为 ") + std::string("备份为 ").size());
    EXPECT_EQ(ReadFileBytes(backup), edited);
    DeleteFileA(backup.c_str());
}

TEST_F(MainWorldLayersWindow, AStaleConnectionServerIsNamedWithItsTimeAndSwitched) {
    const std::string oldAddress = World("STALE_OLD"), newAddress = World("STALE_NEW");
    EXPECT_EQ(OpenLayers("stale.kvdns.net"),
              "连接的DNS服务器 " + World("LOCAL1") + " 仍给出 " + oldAddress + "，而服务商的当前地址是 " + newAddress +
                  "。它最多还会保留这个旧地址5分钟0秒。可以切换到服务商DNS。");
    EXPECT_THAT(Rows(), HasSubstr("连接DNS(DHCP)|" + oldAddress + "|不一致|" + World("LOCAL1") + "|剩余5分钟0秒|\n"));
    ASSERT_EQ(AnsiToUtf8(UiGetText(pm(), "btn_layers_fix")), "切换到服务商DNS");

    ASSERT_TRUE(UiClick(pm(), "btn_layers_fix"));
    EXPECT_EQ(m_window->State().layersPhase, LayersPhase::Fixing);
    EXPECT_FALSE(UiIsEnabled(pm(), "btn_korveldns")) << "no second DNS change beside the fix";
    ASSERT_TRUE(ReadDone());
    EXPECT_EQ(g_boxes, 0) << "the switch is not asked about";
    EXPECT_EQ(Message(), "已切换到服务商DNS");
    // The switch put the provider's server first in the adapter's static servers.
    EXPECT_THAT(Rows(), HasSubstr("连接DNS(静态)|" + newAddress + "|一致|" + World("PDNS1") + "|"));

    // Wine's resolver follows resolv.conf: mirrored, the window's next reading agrees.
    WriteFileBytes(kLinuxResolvConf, "nameserver " + World("PDNS1") + "\n");
    ASSERT_TRUE(UiClick(pm(), "btn_layers_again"));
    ASSERT_TRUE(ReadDone());
    EXPECT_THAT(Verdict(), HasSubstr("各层解析结果一致"));
}

}  // namespace
