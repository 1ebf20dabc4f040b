// nxtour: drives a running Nimbex through its remote port (uilib/ui_remote.h),
// the way a user would, and checks that each step reaches the state it expects.
//   nxtour login DOMAIN      types DOMAIN on the login page, presses Return and
//                            waits for the home page (the demo's log-in)
//   nxtour tour OUTDIR       walks the main flows, one PNG per step in OUTDIR
//   nxtour tour --keys OUTDIR
//                            the same walk by keyboard alone (Tab, Shift+Tab,
//                            Return, Space, Escape and typed characters), with
//                            a screen reader's look at every page (oleacc): it
//                            prints the home page's accessible tree and fails
//                            when a control shows a reader no role or no name
// Nimbex must already run with NIMBEX_UI_REMOTE=1 in the provider's world
// (tests/world/net_world.sh with the account simulator), where the domains
// below mean what their names say. Exit code 0 when every step reached its
// state, 1 at the first that did not, 2 on bad arguments.
#include <windows.h>

#include <ole2.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include "ansi_text.h"
#include "remote_window.h"
#include "screen_reader.h"

namespace {

constexpr const char* kHealthyDomain = "healthy.kvdns.net";
constexpr const char* kStaleDomain = "stale.kvdns.net";
constexpr const char* kUnknownDomain = "nobody.kvdns.net";
constexpr const char* kPinnedDomain = "pinned.kvdns.net";
constexpr const char* kStaleAnswer = "10.70.1.2";   // what the connection's servers still give
constexpr const char* kPinnedLine = "10.70.1.5 pinned.kvdns.net";   // the world's hosts pin
// Wine's resolver reads the namespace's hosts file, not the prefix's: the
// world pins in both, and the tour mirrors the window's fix there.
constexpr const char* kLinuxHosts = "Z:\\etc\\hosts";
constexpr UINT kTrayReportCommand = 32781;   // the tray menu's report item (resource_ids.h)
constexpr int kLayersPage = 5;
constexpr DWORD kPageMs = 15000;     // a page change or a login
constexpr DWORD kWorkerMs = 120000;  // a check, repair or DNS change with its fixed waits
constexpr DWORD kSettleMs = 400;
constexpr int kMaxTabs = 40;   // more stops than any page has

class Tour {
public:
    Tour(std::string outDir, bool keys) : m_outDir(std::move(outDir)), m_keys(keys) {}
    bool ByKeys() const { return m_keys; }

    bool FindMain(DWORD timeoutMs) {
        HWND main = nullptr;
        WaitUntil([&] { return (main = FindProcessWindow("CKRMainDlg", 0)) != nullptr; }, timeoutMs);
        m_main.Attach(main);
        return main != nullptr;
    }

    // Each check names what it waited for, so a failed step says why.
    bool Expect(const char* verb, const char* name, const std::string& expected, DWORD timeoutMs = kPageMs) {
        if (WaitUntil([&] { return m_main.Query(verb, name) == expected; }, timeoutMs)) return true;
        return Fail(std::string(verb) + " " + name + " is \"" + AnsiToUtf8(m_main.Query(verb, name)) +
                    "\", expected \"" + AnsiToUtf8(expected) + "\"");
    }
    bool ExpectText(const char* name, const char* utf8, DWORD timeoutMs = kPageMs) {
        return Expect("text", name, UiText(utf8), timeoutMs);
    }
    // With the mouse, or by keys: Escape for a page's back button, else Tab
    // (Shift+Tab towards the header) to the control, then Return or Space in turn.
    // The mouse waits, as a user does, until the control is on screen (a
    // button that a worker's end shows may come after what the step waited
    // for); a click refused as not shown sends the window nothing.
    bool Click(const char* name) {
        if (!m_keys)
            return WaitUntil([&] { return m_main.Click(name); }, kPageMs) || Fail(std::string("cannot click ") + name);
        if (std::string(name) == "btn_return") return Key(VK_ESCAPE);
        const bool towardsHeader = std::string(name) == "btn_changedomain";
        return TabTo(m_main, name, towardsHeader) && Key(++m_presses % 2 ? VK_RETURN : VK_SPACE);
    }

    bool Key(UINT vk, bool shift = false) {
        return m_main.PressKey(vk, shift) || Fail("cannot press key " + std::to_string(vk));
    }

    // Moves the focus to the named control with Tab alone.
    bool TabTo(RemoteWindow& window, const char* name, bool backward) {
        WaitUntil([&] { return !window.Query("focus", "-").empty(); }, kPageMs);
        for (int i = 0; i < kMaxTabs; ++i) {
            if (WaitUntil([&] { return window.Query("focus", "-") == name; }, i ? 200 : kSettleMs)) return true;
            if (!window.PressKey(VK_TAB, backward)) return Fail("cannot press Tab");
        }
        return Fail(std::string("Tab never reached ") + name + " (focus on " + window.Query("focus", "-") + ")");
    }

    bool TypeDomain(const char* domain) {
        if (!m_keys) return m_main.Type("edit_domain", domain) || Fail("cannot type");
        // The login page starts at the domain box, its text selected: typing replaces it.
        return Expect("focus", "-", "edit_domain") && (m_main.TypeChars(domain) || Fail("cannot type")) &&
               Expect("text", "edit_domain", domain);
    }

    bool Login(const char* domain) {
        return Expect("cursel", "switch0", "0") && TypeDomain(domain) &&
               (m_main.PressKey(VK_RETURN) || Fail("cannot press Return")) &&
               Expect("cursel", "switch0", "1", kWorkerMs) && Expect("text", "domain", domain);
    }

    // What a screen reader finds on the window now: every node has a role and a name.
    bool Readable(HWND window, bool print) {
        std::vector<AccNode> tree = AccTree(window);
        if (tree.size() < 2) return Fail("a screen reader finds no controls");
        if (print) std::printf("accessible tree of the %s page:\n%s", m_step.c_str(), AccTreeText(tree).c_str());
        for (const AccNode& node : tree)
            if (node.role == 0 || node.name.empty())
                return Fail("a reader finds a " + AccRoleText(node.role) + " without a name:\n" + AccTreeText(tree));
        return true;
    }
    bool ReadableMain(bool print = false) { return !m_keys || Readable(m_main.Handle(), print); }

    bool ChangeDomainTo(const char* domain) { return Click("btn_changedomain") && Login(domain); }

    // Runs the check and waits for its summary picture.
    bool Check(const char* summaryImage) {
        return Click("btn_checkall") && Expect("cursel", "switch1", "1") &&
               Expect("bkimage", "control_gif", summaryImage, kWorkerMs);
    }

    // Clicks a DNS button and waits for it to be running and then done.
    bool ChangeDns(const char* button) {
        const std::string running = UiText("正在应用设置，请稍候");
        if (!Click(button)) return false;
        if (!WaitUntil([&] { return m_main.Query("enabled", button) == "0" ||
                                    m_main.Query("text", "label_change_dns_message") == running; }, kPageMs))
            return Fail(std::string(button) + " started nothing");
        return Expect("enabled", button, "1", kWorkerMs) && ExpectText("label_change_dns_message", "应用设置完成");
    }

    // The message box the window opened, acknowledged with its OK button.
    bool AcknowledgeMessageBox(const char* utf8) {
        std::string said;
        return AcknowledgeMessageBoxStarting(utf8, said, kPageMs) &&
               (said == UiText(utf8) || Fail("message box says \"" + AnsiToUtf8(said) + "\""));
    }
    // The same for a box whose text starts with utf8; said gets its whole text (ANSI).
    bool AcknowledgeMessageBoxStarting(const char* utf8, std::string& said, DWORD timeoutMs) {
        HWND box = nullptr;
        if (!WaitUntil([&] { return (box = FindProcessWindow("CKRMessageBoxDlg", 0)) != nullptr; }, timeoutMs))
            return Fail("no message box");
        RemoteWindow remote(box);
        said = remote.Query("text", "text_message");
        if (said.compare(0, UiText(utf8).size(), UiText(utf8)) != 0)
            return Fail("message box says \"" + AnsiToUtf8(said) + "\"");
        if (m_keys) {
            // It opens with OK focused; Tab goes round its buttons and back.
            if (!TabTo(remote, "btn_ok", false) || !Readable(box, false)) return false;
            if (!remote.PressKey(VK_TAB) || !TabTo(remote, "btn_ok", true)) return false;
        }
        Shot("message");
        if (m_keys ? !remote.PressKey(VK_RETURN) : !remote.Click("btn_ok"))
            return Fail("cannot press the message box's OK");
        return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kPageMs) ||
               Fail("the message box stayed");
    }

    std::string Details() { return m_main.Query("texts", "list_check_details"); }
    std::string Text(const char* name) { return m_main.Query("text", name); }
    DWORD PageMs() const { return kPageMs; }

    // The layers page opened from the check page, read to its verdict.
    bool Layers(const char* verdictStart) {
        return Click("btn_layers") && Expect("cursel", "switch1", std::to_string(kLayersPage)) &&
               LayersVerdict(verdictStart);
    }
    bool LayersVerdict(const char* verdictStart) {
        const std::string start = UiText(verdictStart);
        if (WaitUntil([&] { return m_main.Query("text", "text_layers_verdict").compare(0, start.size(), start) == 0 &&
                                   m_main.Query("enabled", "btn_layers_again") == "1"; }, kWorkerMs))
            return true;
        return Fail("the layers' verdict is \"" + AnsiToUtf8(m_main.Query("text", "text_layers_verdict")) +
                    "\", expected it to start with \"" + verdictStart + "\"");
    }
    std::string LayerRows() { return m_main.Query("texts", "list_layers"); }
    bool LayerRowsHave(const std::string& ansi) {
        return LayerRows().find(ansi) != std::string::npos ||
               Fail("the layers list lacks \"" + AnsiToUtf8(ansi) + "\": " + AnsiToUtf8(LayerRows()));
    }

    // The support report's notice: saved where it says, with the layers in it.
    bool ReportSaved(const std::function<bool()>& start) {
        if (!start()) return false;
        std::string said;
        if (!AcknowledgeMessageBoxStarting("支持报告已保存到：", said, kWorkerMs)) return false;
        const size_t from = said.find("\r\n") + 2, to = said.find("\r\n", from);
        const std::string path = said.substr(from, to == std::string::npos ? std::string::npos : to - from);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Fail("no report at " + AnsiToUtf8(path));
        std::string text(64 * 1024, '\0');
        DWORD got = 0;
        ReadFile(file, &text[0], (DWORD)text.size(), &got, nullptr);
        CloseHandle(file);
        DeleteFileA(path.c_str());
        text.resize(got);
        return text.find(UiText("【解析层】")) != std::string::npos ||
               Fail("the report has no layers section: " + AnsiToUtf8(text.substr(0, 400)));
    }
    bool PostTrayCommand(UINT id) {
        return PostMessageA(m_main.Handle(), WM_COMMAND, id, 0) || Fail("cannot post the tray command");
    }

    // The window's fix mirrored where Wine's resolver reads the hosts file.
    bool MirrorHostsFix() {
        HANDLE file = CreateFileA(kLinuxHosts, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Fail("cannot read the namespace's hosts file");
        std::string text(256 * 1024, '\0');
        DWORD got = 0;
        ReadFile(file, &text[0], (DWORD)text.size(), &got, nullptr);
        CloseHandle(file);
        text.resize(got);
        const size_t at = text.find(kPinnedLine);
        if (at == std::string::npos) return Fail("the namespace's hosts file has no pin");
        text.insert(at, "#");
        file = CreateFileA(kLinuxHosts, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD put = 0;
        const bool written = file != INVALID_HANDLE_VALUE && WriteFile(file, text.data(), (DWORD)text.size(), &put, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return written || Fail("cannot write the namespace's hosts file");
    }

    bool Fail(const std::string& why) {
        m_why = why;
        return false;
    }

    // A login that must fail: the login page stays, with a reason under the box.
    bool LoginRefused(const char* domain) {
        const std::string loggingIn = UiText("正在登录，请稍候...");
        if (!(Expect("cursel", "switch0", "0") && TypeDomain(domain) &&
              (m_main.PressKey(VK_RETURN) || Fail("cannot press Return"))))
            return false;
        if (!WaitUntil([&] {
                const std::string shown = m_main.Query("text", "label_message0");
                return !shown.empty() && shown != loggingIn && m_main.Query("enabled", "btn_login") == "1";
            }, kWorkerMs))
            return Fail("no refusal shown: \"" + AnsiToUtf8(m_main.Query("text", "label_message0")) + "\"");
        return Expect("cursel", "switch0", "0");
    }

    // One step: its actions and expectations, then its screenshot.
    bool Step(const char* name, const std::function<bool()>& actions) {
        m_step = name;
        m_why.clear();
        const bool reached = actions();
        ++m_number;
        Shot(nullptr);
        std::printf("step %02d %-18s %s%s\n", m_number, name, reached ? "ok" : "FAILED: ", m_why.c_str());
        std::fflush(stdout);
        return reached;
    }

private:
    void Shot(const char* suffix) {
        if (m_outDir.empty()) return;
        char file[64];
        std::snprintf(file, sizeof(file), "%02d-%s%s%s.png", suffix ? m_number + 1 : m_number, m_step.c_str(),
                      suffix ? "-" : "", suffix ? suffix : "");
        WaitUntil([] { return false; }, kSettleMs);   // let the window paint what changed
        // The window and the message box it may show, which need not lie within it.
        RECT rc = {}, box = {};
        GetWindowRect(m_main.Handle(), &rc);
        if (HWND shown = FindProcessWindow("CKRMessageBoxDlg", 0)) {
            GetWindowRect(shown, &box);
            UnionRect(&rc, &rc, &box);
        }
        if (!SaveScreenPng(rc, m_outDir + "\\" + file))
            std::printf("         (no screenshot %s)\n", file);
    }

    std::string m_outDir;
    bool m_keys;
    int m_presses = 0;
    RemoteWindow m_main;
    std::string m_step;
    std::string m_why;
    int m_number = 0;
};

bool RunTour(Tour& t) {
    const std::string passed = UiText("正常"), failed = UiText("异常");
    struct TourStep {
        const char* name;
        std::function<bool()> actions;
    };
    const std::vector<TourStep> steps = {
        {"login",
         [&] {
             return t.Expect("cursel", "switch0", "0") && t.Expect("shown", "edit_domain", "1") &&
                    (!t.ByKeys() || t.Expect("focus", "-", "edit_domain")) && t.ReadableMain();
         }},
        {"home",
         [&] {
             return t.Login(kHealthyDomain) && t.Expect("cursel", "switch1", "0") &&
                    (!t.ByKeys() || t.Expect("focus", "-", "btn_checkall")) && t.ReadableMain(true);
         }},
        {"check-passed",
         [&] {
             return t.Check("det_ok.png") && t.Expect("text", "label_check_result", passed) &&
                    t.Expect("text", "label_dns_result", passed) &&
                    t.Expect("text", "label_dns_cache_result", passed) && t.Expect("shown", "btn_recheck", "1") &&
                    t.ReadableMain();
         }},
        {"layers-agree",
         [&] {
             return t.Layers("各层解析结果一致") && t.Expect("shown", "btn_layers_fix", "0") &&
                    t.LayerRowsHave("localdns.korvel.com") && t.ReadableMain();
         }},
        {"report",
         [&] {
             return t.Click("btn_return") && t.Expect("cursel", "switch1", "1") &&
                    t.ReportSaved([&] { return t.Click("btn_report"); });
         }},
        {"check-dns-failed",
         [&] {
             return t.ChangeDomainTo(kStaleDomain) && t.Check("det_warnning.png") &&
                    t.Expect("text", "label_check_result", passed) && t.Expect("text", "label_dns_result", failed) &&
                    t.Expect("shown", "btn_repaire", "1") &&
                    (t.Details().find(kStaleAnswer) != std::string::npos ||
                     t.Fail("the details list lacks the stale answer: " + AnsiToUtf8(t.Details())));
         }},
        {"layers-stale",
         [&] {
             return t.Layers("连接的DNS服务器") && t.LayerRowsHave(kStaleAnswer) &&
                    t.LayerRowsHave(UiText("剩余5分钟0秒")) && t.Expect("shown", "btn_layers_fix", "1") &&
                    t.ExpectText("btn_layers_fix", "切换到服务商DNS") &&
                    (AnsiToUtf8(t.Text("text_layers_verdict")).find("它最多还会保留这个旧地址5分钟0秒") !=
                         std::string::npos ||
                     t.Fail("the verdict gives no time left")) &&
                    t.ReadableMain();
         }},
        {"repair",
         [&] {
             return t.Click("btn_return") && t.Expect("cursel", "switch1", "1") && t.Click("btn_repaire") && t.AcknowledgeMessageBox("修复完成，请重新检测") &&
                    t.ExpectText("text_check_message3", "修复完成!") &&
                    t.Expect("bkimage", "control_gif", "det_ok.png");
         }},
        {"link-check",
         [&] {
             return t.Click("btn_return") && t.Click("btn_check_link") && t.Expect("cursel", "switch1", "2") && t.Click("btn_checknetwork") &&
                    t.Expect("visible", "text_checknatwork_finish", "1", kWorkerMs) &&
                    t.Expect("visible", "btn_checknetwork", "0") && t.ReadableMain();
         }},
        {"dns-switch",
         [&] {
             return t.Click("btn_return") && t.Click("btn_change_dns") && t.Expect("cursel", "switch1", "3") &&
                    t.ChangeDns("btn_korveldns") && t.ReadableMain();
         }},
        {"dns-restore", [&] { return t.ChangeDns("btn_recoverdns"); }},
        {"cache-clear",
         [&] {
             return t.Click("btn_return") && t.Click("btn_clean_dnscache") && t.Expect("cursel", "switch1", "4") &&
                    t.Click("btn_cleardnscache") &&
                    t.ExpectText("label_cleardnscache_message1", "成功清除DNS缓存", kWorkerMs) && t.ReadableMain();
         }},
        {"layers-hosts-pin",
         [&] {
             return t.Click("btn_return") && t.ChangeDomainTo(kPinnedDomain) && t.Check("det_warnning.png") &&
                    t.Layers("hosts文件第") && t.LayerRowsHave(kPinnedLine) &&
                    t.ExpectText("btn_layers_fix", "注释掉hosts行");
         }},
        {"layers-hosts-fixed",
         [&] {
             // Wine's resolver gets its side of the fix first: the window's
             // reading after the fix is then what Windows would show.
             std::string asked;
             return t.MirrorHostsFix() && t.Click("btn_layers_fix") &&
                    t.AcknowledgeMessageBoxStarting("将注释掉hosts文件第", asked, t.PageMs()) &&
                    (asked.find(kPinnedLine) != std::string::npos || t.Fail("the question shows no line")) &&
                    t.LayersVerdict("各层解析结果一致") && t.LayerRowsHave(UiText("无此域名的行")) &&
                    t.Expect("shown", "btn_layers_fix", "0") &&
                    (AnsiToUtf8(t.Text("label_layers_message")).rfind("已注释掉hosts文件第", 0) == 0 ||
                     t.Fail("the page does not say what the fix did: " + AnsiToUtf8(t.Text("label_layers_message"))));
         }},
        {"report-tray",
         [&] { return t.ReportSaved([&] { return t.PostTrayCommand(kTrayReportCommand); }); }},
        {"login-failed", [&] { return t.Click("btn_changedomain") && t.LoginRefused(kUnknownDomain); }},
    };
    for (const TourStep& step : steps)
        if (!t.Step(step.name, step.actions)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool keys = argc == 4 && std::string(argv[2]) == "--keys";
    if ((argc != 3 && !keys) || (mode != "login" && mode != "tour") || (keys && mode != "tour")) {
        std::fprintf(stderr, "usage: nxtour login DOMAIN | nxtour tour [--keys] OUTDIR\n");
        return 2;
    }
    const char* target = argv[argc - 1];
    CoInitialize(nullptr);   // the screen reader's side
    Tour tour(mode == "tour" ? target : "", keys);
    if (!tour.FindMain(60000)) {
        std::fprintf(stderr, "nxtour: no Nimbex window (is it running with NIMBEX_UI_REMOTE=1?)\n");
        return 1;
    }
    if (mode == "login") {
        if (tour.Login(target)) return 0;
        std::fprintf(stderr, "nxtour: the login did not reach the home page\n");
        return 1;
    }
    CreateDirectoryA(target, nullptr);
    return RunTour(tour) ? 0 : 1;
}
