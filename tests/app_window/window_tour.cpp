// Not a test: with NIMBEX_SHOTS set to a folder (a Windows path), walks the
// main window through the states users see and saves each as a BMP there.
// Used for the screenshots looked at by hand; skipped in a normal run.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "account_state.h"
#include "ansi_text.h"
#include "app_globals.h"
#include "fake_workers.h"
#include "fixed_wait.h"
#include "main_window.h"
#include "registry_store.h"
#include "test_support.h"
#include "window_fixture.h"

namespace {

// Captures the window's rectangle as it appears on screen, so anything overlapping the window is
// captured too. It copies the pixels into a 24-bit DIB section and writes them out as a BMP file.
// If the file cannot be opened, nothing is written, but every GDI object is still released.
void SaveWindowShot(HWND hwnd, const std::string& path) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    // A positive height makes the DIB bottom-up, which is the row order a BMP file stores, so the
    // bits can be written out unchanged.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    // Each row is padded to a multiple of four bytes. For example, w = 101 gives 303 bytes, padded
    // to 304; size is that stride times the row count.
    const DWORD stride = ((w * 3 + 3) & ~3), size = stride * h;
    // The fields are the type signature, the whole file size, two reserved zeros and the pixel
    // offset. Both size and offset count the two headers written before the pixels.
    BITMAPFILEHEADER fh = {0x4D42, DWORD(sizeof(fh) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                           DWORD(sizeof(fh) + sizeof(BITMAPINFOHEADER))};
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(&fh, sizeof(fh), 1, f);
        fwrite(&bi.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
        fwrite(bits, size, 1, f);
        fclose(f);
    }
    // The old bitmap is put back before the DIB is deleted, so the bitmap is no longer selected
    // into the memory DC when it goes.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// Runs on a thread timer while it is set. Each tick posts Enter to any open window of this class,
// so a modal message box cannot stall the tour.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = FindWindowA("CKRMessageBoxDlg", nullptr)) PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
}

class WindowTour : public SkinnedWindowTest {};

// Steps through the home view, a healthy check, a failed check, the repair, the link check and
// both public-DNS outcomes, saving a shot after each. The registry key, the registry path and the
// fixed-wait percent are restored at the end.
TEST_F(WindowTour, SavesEveryState) {
    const std::string dir = EnvText("NIMBEX_SHOTS");
    if (dir.empty()) GTEST_SKIP() << "NIMBEX_SHOTS not set";
    // The global path is swapped for a test key and put back at the end, so the tour's registry
    // values stay out of the real key.
    const std::string savedPath = g_strRegistryPath;
    g_strRegistryPath = "SOFTWARE\\NimbexTest\\Tour";
    WriteRegistryString(g_strRegistryPath.c_str(), "NotFirstStart", "1");
    WriteRegistryString(g_strRegistryPath.c_str(), "DefaultDomain", "healthy.kvdns.net");
    // Zero percent makes every fixed wait take no time; 100 is set again at the end.
    SetFixedWaitPercentForTest(0);
    g_nUserRank = 1;
    strcpy(g_szServiceStart, "2026-01-01");
    strcpy(g_szServiceEnd, "2027-01-01");
    // Resetting the fakes first keeps handlers from an earlier test out of this run.
    g_fakeWorkers = FakeWorkers();
    g_fakeWorkers.login = [](ILoginView& view) {
        view.SetLoginKind(1);
        view.ShowLoginResult();
    };
    auto* window = new CKRMainDlg("Nimbex 1.0");
    ASSERT_NE(window->Create(nullptr, "Nimbex", 0x10CF0000, 0, 0, 0, 0, 0, nullptr), nullptr);
    window->ShowWindow(true, true);
    HWND hwnd = window->GetHWND();
    CPaintManagerUI& pm = window->PaintManager();
    // Pumps messages for 600 ms before capturing, so the window has repainted the state just
    // reached.
    auto shot = [&](const char* name) {
        Pump(600);
        SaveWindowShot(hwnd, dir + "\\" + name + ".bmp");
    };
    // Installs the script as the check worker, returns to the home view and starts a check. It
    // then polls until checkRunning clears, for at most 300 × 10 ms = 3 s.
    auto check = [&](std::function<void(ICheckAllView&)> script) {
        g_fakeWorkers.checkAll = [script](ICheckAllView& v, const std::string&) { script(v); };
        window->OnReturnClick();
        UiClick(pm, "btn_checkall");
        for (int i = 0; i < 300 && (window->State().checkRunning); ++i) Pump(10);
    };
    Pump(500);
    shot("1_home");
    // Every source gives the same address and the stages reach 6: the healthy outcome.
    check([](ICheckAllView& v) {
        v.ShowCheckStage(2);
        v.ReportAnswer(AnswerSource::LocalDns, "127.0.0.53", "10.70.1.1");
        v.ReportAnswer(AnswerSource::ProviderDns, "127.0.0.60", "10.70.1.1");
        v.ShowCheckStage(4);
        v.ReportAnswer(AnswerSource::Resolver, "", "10.70.1.1");
        v.ShowCheckStage(6);
    });
    shot("2_healthy_check");
    // The local and provider answers differ and the run stops at stage 3, so the failure view with
    // its details is shown.
    check([](ICheckAllView& v) {
        v.ShowCheckStage(2);
        v.ReportAnswer(AnswerSource::LocalDns, "127.0.0.53", "10.70.1.2");
        v.ReportAnswer(AnswerSource::ProviderDns, "127.0.0.60", "10.70.1.3");
        v.ShowCheckStage(3);
    });
    shot("3_failed_dns_with_details");
    // The timer is started before the click and killed only after the shot, so any box opened
    // during the repair is answered.
    UINT_PTR timer = SetTimer(nullptr, 0, 300, &AnswerBox);
    UiClick(pm, "btn_repaire");
    // Waits for dnsRunning to clear, at most 3 s, then pumps 200 ms more before the shot.
    for (int i = 0; i < 300 && window->State().dnsRunning; ++i) Pump(10);
    Pump(200);
    shot("4_repair_running_or_done");
    KillTimer(nullptr, timer);
    // The fake link check reports state 0 and then state 1 with a ping transcript. UiText converts
    // the text before it reaches the view.
    g_fakeWorkers.linkCheck = [](ILinkCheckView& v, const std::string&) {
        v.ShowLinkCheckState(0, " ");
        v.ShowLinkCheckState(1, UiText("正在 Ping healthy.kvdns.net [10.70.1.1] 具有 32 字节的数据:\n"
                                       "来自 10.70.1.1 的回复: 字节=32 时间<1ms TTL=64\n"
                                       "来自 10.70.1.1 的回复: 字节=32 时间<1ms TTL=64\n"
                                       "来自 10.70.1.1 的回复: 字节=32 时间<1ms TTL=64\n"
                                       "来自 10.70.1.1 的回复: 字节=32 时间<1ms TTL=64\n"
                                       "域名对应IP：10.70.1.1，请检查与服务器当前IP是否一致"));
    };
    window->OnReturnClick();
    UiClick(pm, "btn_check_link");
    UiClick(pm, "btn_checknetwork");
    for (int i = 0; i < 300 && window->State().linkCheckRunning; ++i) Pump(10);
    shot("5_link_check_transcript");
    // The same click path runs once per outcome, and the outcome picks the file name of the shot.
    for (DnsChangeOutcome outcome : {DnsChangeOutcome::Switched, DnsChangeOutcome::Failed}) {
        g_fakeWorkers.publicDns = [outcome](const std::string&) { return outcome; };
        window->OnReturnClick();
        UiClick(pm, "btn_change_dns");
        UiClick(pm, "btn_googledns");
        for (int i = 0; i < 300 && window->State().dnsRunning; ++i) Pump(10);
        shot(outcome == DnsChangeOutcome::Switched ? "6_dns_switched" : "7_dns_refused");
    }
    // The window is destroyed before its object is deleted. The registry values and globals are
    // then returned to what they were.
    DestroyWindow(hwnd);
    delete window;
    DeleteRegistryValue(g_strRegistryPath.c_str(), "DefaultDomain");
    DeleteRegistryValue(g_strRegistryPath.c_str(), "NotFirstStart");
    g_strRegistryPath = savedPath;
    SetFixedWaitPercentForTest(100);
}

}  // namespace
