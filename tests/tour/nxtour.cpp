// nxtour: drives a running Nimbex through its remote port (uilib/ui_remote.h),
// the way a user would, and checks that each step reaches the state it expects.
//   nxtour login DOMAIN      types DOMAIN on the login page, presses Return and
//                            waits for the home page (the demo's log-in)
//   nxtour tour OUTDIR       walks the main flows, one PNG per step in OUTDIR
// Nimbex must already run with NIMBEX_UI_REMOTE=1 in the provider's world
// (tests/world/net_world.sh with the account simulator), where the domains
// below mean what their names say. Exit code 0 when every step reached its
// state, 1 at the first that did not, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include "ansi_text.h"
#include "remote_window.h"

namespace {

constexpr const char* kHealthyDomain = "healthy.kvdns.net";
constexpr const char* kStaleDomain = "stale.kvdns.net";
constexpr const char* kUnknownDomain = "nobody.kvdns.net";
constexpr const char* kStaleAnswer = "10.70.1.2";   // what the connection's servers still give
constexpr DWORD kPageMs = 15000;     // a page change or a login
constexpr DWORD kWorkerMs = 120000;  // a check, repair or DNS change with its fixed waits
constexpr DWORD kSettleMs = 400;

class Tour {
public:
    explicit Tour(std::string outDir) : m_outDir(std::move(outDir)) {}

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
    bool Click(const char* name) { return m_main.Click(name) || Fail(std::string("cannot click ") + name); }

    bool Login(const char* domain) {
        return Expect("cursel", "switch0", "0") && (m_main.Type("edit_domain", domain) || Fail("cannot type")) &&
               (m_main.PressKey(VK_RETURN) || Fail("cannot press Return")) &&
               Expect("cursel", "switch0", "1", kWorkerMs) && Expect("text", "domain", domain);
    }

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
        HWND box = nullptr;
        if (!WaitUntil([&] { return (box = FindProcessWindow("CKRMessageBoxDlg", 0)) != nullptr; }, kPageMs))
            return Fail("no message box");
        RemoteWindow remote(box);
        if (remote.Query("text", "text_message") != UiText(utf8))
            return Fail("message box says \"" + AnsiToUtf8(remote.Query("text", "text_message")) + "\"");
        Shot("message");
        if (!remote.Click("btn_ok")) return Fail("cannot click the message box's OK");
        return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kPageMs) ||
               Fail("the message box stayed");
    }

    std::string Details() { return m_main.Query("texts", "list_check_details"); }

    bool Fail(const std::string& why) {
        m_why = why;
        return false;
    }

    // A login that must fail: the login page stays, with a reason under the box.
    bool LoginRefused(const char* domain) {
        const std::string loggingIn = UiText("正在登录，请稍候...");
        if (!(Expect("cursel", "switch0", "0") && (m_main.Type("edit_domain", domain) || Fail("cannot type")) &&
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
        {"login", [&] { return t.Expect("cursel", "switch0", "0") && t.Expect("shown", "edit_domain", "1"); }},
        {"home", [&] { return t.Login(kHealthyDomain) && t.Expect("cursel", "switch1", "0"); }},
        {"check-passed",
         [&] {
             return t.Check("det_ok.png") && t.Expect("text", "label_check_result", passed) &&
                    t.Expect("text", "label_dns_result", passed) &&
                    t.Expect("text", "label_dns_cache_result", passed) && t.Expect("shown", "btn_recheck", "1");
         }},
        {"check-dns-failed",
         [&] {
             return t.ChangeDomainTo(kStaleDomain) && t.Check("det_warnning.png") &&
                    t.Expect("text", "label_check_result", passed) && t.Expect("text", "label_dns_result", failed) &&
                    t.Expect("shown", "btn_repaire", "1") &&
                    (t.Details().find(kStaleAnswer) != std::string::npos ||
                     t.Fail("the details list lacks the stale answer: " + AnsiToUtf8(t.Details())));
         }},
        {"repair",
         [&] {
             return t.Click("btn_repaire") && t.AcknowledgeMessageBox("修复完成，请重新检测") &&
                    t.ExpectText("text_check_message3", "修复完成!") &&
                    t.Expect("bkimage", "control_gif", "det_ok.png");
         }},
        {"link-check",
         [&] {
             return t.Click("btn_return") && t.Click("btn_check_link") && t.Expect("cursel", "switch1", "2") && t.Click("btn_checknetwork") &&
                    t.Expect("visible", "text_checknatwork_finish", "1", kWorkerMs) &&
                    t.Expect("visible", "btn_checknetwork", "0");
         }},
        {"dns-switch",
         [&] {
             return t.Click("btn_return") && t.Click("btn_change_dns") && t.Expect("cursel", "switch1", "3") &&
                    t.ChangeDns("btn_korveldns");
         }},
        {"dns-restore", [&] { return t.ChangeDns("btn_recoverdns"); }},
        {"cache-clear",
         [&] {
             return t.Click("btn_return") && t.Click("btn_clean_dnscache") && t.Expect("cursel", "switch1", "4") &&
                    t.Click("btn_cleardnscache") &&
                    t.ExpectText("label_cleardnscache_message1", "成功清除DNS缓存", kWorkerMs);
         }},
        {"login-failed", [&] { return t.Click("btn_changedomain") && t.LoginRefused(kUnknownDomain); }},
    };
    for (const TourStep& step : steps)
        if (!t.Step(step.name, step.actions)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc != 3 || (mode != "login" && mode != "tour")) {
        std::fprintf(stderr, "usage: nxtour login DOMAIN | nxtour tour OUTDIR\n");
        return 2;
    }
    Tour tour(mode == "tour" ? argv[2] : "");
    if (!tour.FindMain(60000)) {
        std::fprintf(stderr, "nxtour: no Nimbex window (is it running with NIMBEX_UI_REMOTE=1?)\n");
        return 1;
    }
    if (mode == "login") {
        if (tour.Login(argv[2])) return 0;
        std::fprintf(stderr, "nxtour: the login did not reach the home page\n");
        return 1;
    }
    CreateDirectoryA(argv[2], nullptr);
    return RunTour(tour) ? 0 : 1;
}
