// The longest stall of the UI thread while the main window's workers run,
// against a minimal Win32 window on the same machine in the same run. A
// heartbeat thread posts a time-stamped message to the UI thread every
// millisecond; the stall is the longest wait of one such message.
//   ui_stall_bench DOMAIN ROUNDS   (the program folder holds skin/)
// Each round runs a whole check, then a link check, in the real window with
// the real workers; the reference runs its heartbeat for the same time.
// Prints "window_max_stall_ms", "reference_max_stall_ms", their ratio, the
// 99th percentiles of both with theirs, the UI thread's CPU time in each (its
// own work, which the machine's load does not inflate), and whether each goal
// is met.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_globals.h"
#include "bench_timing.h"
#include "fixed_wait.h"
#include "main_window.h"
#include "worker_bodies.h"
#include "registry_store.h"
#include "settings.h"
#include "uilib.h"

namespace {

const UINT kBeat = WM_APP + 7;
double g_maxStallMs = 0;
std::vector<double> g_stalls;

LRESULT CALLBACK BeatProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != kBeat) return DefWindowProcA(hwnd, msg, wParam, lParam);
    double sent = 0;
    memcpy(&sent, &lParam, sizeof(sent) <= sizeof(lParam) ? sizeof(sent) : sizeof(lParam));
    double stall = BenchNowMs() - sent;
    if (stall > g_maxStallMs) g_maxStallMs = stall;
    g_stalls.push_back(stall);
    return 0;
}

struct Heartbeat {
    HWND target;
    std::atomic<bool> stop{false};
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(LPVOID self) {
        auto* beat = static_cast<Heartbeat*>(self);
        while (!beat->stop) {
            double now = BenchNowMs();
            LPARAM stamp = 0;
            memcpy(&stamp, &now, sizeof(stamp));
            PostMessageA(beat->target, kBeat, 0, stamp);
            Sleep(1);
        }
        return 0;
    }
    void Start(HWND window) {
        target = window;
        g_maxStallMs = 0;
        g_stalls.clear();
        thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
    }
    // The longest stall; p99 receives the 99th percentile.
    double Stop(double& p99) {
        stop = true;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        std::sort(g_stalls.begin(), g_stalls.end());
        p99 = g_stalls.empty() ? 0 : g_stalls[g_stalls.size() * 99 / 100];
        return g_maxStallMs;
    }
};

HWND BeatWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &BeatProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NimbexBenchBeat";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

// CPU time the calling thread has used, in ms. Unlike the stalls, it does not
// grow with the machine's load: it shows the UI thread's own work.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime; k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime; u.HighPart = user.dwHighDateTime;
    return (double)(k.QuadPart + u.QuadPart) / 10000.0;
}

// Runs the thread's messages through the library until done() answers true.
template <typename Done>
void PumpUntil(Done done) {
    MSG msg;
    while (!done()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (CPaintManagerUI::TranslateMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || atoi(argv[2]) < 1) {
        fprintf(stderr, "usage: ui_stall_bench DOMAIN ROUNDS\n");
        return 2;
    }
    const std::string domain = argv[1];
    const int rounds = atoi(argv[2]);
    g_strRegistryPath = "SOFTWARE\\NimbexBench";
    WriteRegistryString(g_strRegistryPath.c_str(), "NotFirstStart", "1");
    DeleteRegistryValue(g_strRegistryPath.c_str(), "DefaultDomain");
    CPaintManagerUI::SetInstance(GetModuleHandleA(nullptr));
    CPaintManagerUI::SetResourcePath((GetProgramDir() + "skin\\").c_str());

    auto* window = new CKRMainDlg("Nimbex bench", ProgramWorkers());
    if (!window->Create(nullptr, "Nimbex bench", 0x10CF0000, 0, 0, 0, 0, 0, nullptr)) {
        fprintf(stderr, "ui_stall_bench: no window\n");
        return 1;
    }
    window->ShowWindow(true, true);
    window->SetSavedDomain(domain);
    HWND beatWindow = BeatWindow();

    // The window settles first (its first paint, the animations decoded ahead).
    const double shown = BenchNowMs();
    PumpUntil([&] { return BenchNowMs() - shown >= 1000; });

    Heartbeat beat;
    const double start = BenchNowMs();
    const double cpuStart = ThreadCpuMs();
    beat.Start(beatWindow);
    for (int i = 0; i < rounds; ++i) {
        window->OnReturnClick();
        window->StartCheckAll();
        PumpUntil([&] { return !window->State().CheckBusy(); });
        window->OnLinkCheckPage();
        window->StartLinkCheck();
        PumpUntil([&] { return !window->State().linkCheckRunning; });
    }
    double windowP99 = 0, referenceP99 = 0;
    const double windowStall = beat.Stop(windowP99);
    const double elapsed = BenchNowMs() - start;
    const double windowCpu = ThreadCpuMs() - cpuStart;
    DestroyWindow(window->GetHWND());
    delete window;

    // The reference: the same heartbeat to a bare window, as long, nothing else running.
    Heartbeat reference;
    const double refStart = BenchNowMs();
    const double refCpuStart = ThreadCpuMs();
    reference.Start(beatWindow);
    PumpUntil([&] { return BenchNowMs() - refStart >= elapsed; });
    const double referenceStall = reference.Stop(referenceP99);
    const double referenceCpu = ThreadCpuMs() - refCpuStart;

    printf("run_ms %.0f\nwindow_max_stall_ms %.1f\nreference_max_stall_ms %.1f\nratio %.2f\n", elapsed, windowStall,
           referenceStall, referenceStall > 0 ? windowStall / referenceStall : 0.0);
    printf("window_p99_stall_ms %.1f\nreference_p99_stall_ms %.1f\np99_ratio %.2f\n", windowP99, referenceP99,
           referenceP99 > 0 ? windowP99 / referenceP99 : 0.0);
    printf("window_ui_thread_cpu_ms %.0f\nreference_ui_thread_cpu_ms %.0f\n", windowCpu, referenceCpu);
    // The goals: p99 at most twice the bare window's, the longest at most 16 ms over its longest.
    const bool p99Met = windowP99 <= 2 * referenceP99;
    const bool longestMet = windowStall <= referenceStall + 16;
    printf("goal_p99 %s\ngoal_longest %s\n", p99Met ? "met" : "missed", longestMet ? "met" : "missed");
    return 0;
}
