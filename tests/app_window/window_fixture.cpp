/*
 * Shared set-up for skinned window tests. SetUp routes tray calls into s_trayCalls and loads
 * resources from this module and the shipped skin folder. TearDown restores Shell_NotifyIconA.
 * Pump and PumpUntil run the UI library's message loop.
 */
#include "window_fixture.h"

#include "test_support.h"

std::vector<SkinnedWindowTest::TrayCall> SkinnedWindowTest::s_trayCalls;

namespace {

BOOL WINAPI RecordTrayCall(DWORD message, PNOTIFYICONDATAA record) {
    SkinnedWindowTest::s_trayCalls.push_back({message, record->szTip, record->hIcon});
    return TRUE;
}

}  // namespace

void SkinnedWindowTest::SetUp() {
    s_trayCalls.clear();
    CSystemTray::s_pfnNotifyIcon = &RecordTrayCall;
    CPaintManagerUI::SetInstance(GetModuleHandleA(nullptr));
    CPaintManagerUI::SetResourcePath((DistFile("skin") + "\\").c_str());
}

void SkinnedWindowTest::TearDown() {
    CSystemTray::s_pfnNotifyIcon = &Shell_NotifyIconA;
}

void Pump(DWORD ms) {
    UiPumpMessages(ms);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    return WaitUntil(done, timeoutMs, [] { UiPumpMessages(10); });
}
