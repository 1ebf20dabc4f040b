#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "ansi_text.h"
#include "diag_log.h"
#include "nimbex_process.h"
#include "test_support.h"

namespace {

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
    char text[1024] = {};
    GetWindowTextA(child, text, sizeof(text));
    *reinterpret_cast<std::string*>(texts) += std::string(text) + "\n";
    return TRUE;
}

// The texts of a window's child windows (a message box's text is one of them).
std::string WindowTextsUnder(HWND window) {
    std::string texts;
    EnumChildWindows(window, &CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The box's texts once they name needle (a box fills its texts in after it appears), or as
// they stand after timeoutMs.
std::string WindowTextsNaming(HWND window, const std::string& needle, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    std::string texts = WindowTextsUnder(window);
    while (texts.find(needle) == std::string::npos && GetTickCount() - start < timeoutMs) {
        Sleep(50);
        texts = WindowTextsUnder(window);
    }
    return texts;
}

// Each test runs the real program from its own copy of the shipped files.
class NimbexProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableA("NIMBEX_STANDIN_SILENT", "1");
        SetEnvironmentVariableA("NIMBEX_AUTOUPDATE_MODE", nullptr);
    }
    void TearDown() override {
        SetEnvironmentVariableA("NIMBEX_AUTOUPDATE_MODE", nullptr);
        remove(kLogMarkerPath);
    }
};

TEST_F(NimbexProcessTest, SecondStartBringsTheFirstForwardAndEnds) {
    NimbexInstall install("single_instance");
    NimbexProcess first(install, "-autorun");
    HWND window = first.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));

    NimbexProcess second(install, "");
    DWORD exitCode = 0;
    EXPECT_TRUE(second.WaitForExit(30000, &exitCode)) << "the second start ends by itself";
    EXPECT_EQ(second.WaitForMainWindow(0), nullptr);
    WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000);
    EXPECT_TRUE(IsWindowVisible(window)) << "the running copy shows its window";

    EXPECT_TRUE(first.ExitThroughTrayMenu(window));
}

BOOL CALLBACK PostCloseIfOwnedBy(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == (DWORD)processId) PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// A WM_CLOSE from outside (taskkill without /F sends one to every top-level
// window) destroyed the window and left the process running without window or
// tray icon; every later start waited for it and ended without a window.
TEST_F(NimbexProcessTest, CloseFromOutsideEndsTheProgramAndTheNextStartRuns) {
    NimbexInstall install("outside_close");
    for (const char* args : {"", "-autorun"}) {
        NimbexProcess first(install, args);
        ASSERT_NE(first.WaitForMainWindow(), nullptr) << args;
        EnumWindows(&PostCloseIfOwnedBy, (LPARAM)first.Id());
        EXPECT_TRUE(first.WaitForExit(30000)) << args << ": the closed program ends";
    }
    NimbexProcess next(install, "");
    HWND window = next.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 100 && !IsWindowVisible(window); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(next.ExitThroughTrayMenu(window));
}

TEST_F(NimbexProcessTest, AutorunSwitchFormsStartHiddenInTheTray) {
    NimbexInstall install("autorun");
    struct Case { const char* args; bool visible; };
    for (const Case& c : {Case{"-autorun", false}, Case{"-AUTORUN", false}, Case{"/autorun extra", false},
                          Case{"autorun", true}, Case{"", true}}) {
        NimbexProcess nimbex(install, c.args);
        HWND window = nimbex.WaitForMainWindow();
        ASSERT_NE(window, nullptr) << c.args;
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.visible) << c.args;
        EXPECT_TRUE(nimbex.ExitThroughTrayMenu(window)) << c.args;
    }
}

// The start that could not find its files ended with 0, as a success.
TEST_F(NimbexProcessTest, MissingUpdateLibraryShowsTheDependencyBoxAndExitsNonZero) {
    NimbexInstall install("no_update_library");
    install.RemoveFile("AutoUpdate.dll");
    NimbexProcess nimbex(install, "");
    HWND box = WaitForWindowTitled(nimbex.Id(), UiText(u8"错误"), 30000);
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 0;
    ASSERT_TRUE(nimbex.WaitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 2u);
}

TEST_F(NimbexProcessTest, HandOffsEndTheStartWithoutAWindowAndLogWhy) {
    WriteFileBytes(kLogMarkerPath, "");
    remove(kLogFilePath);
    NimbexInstall install("handoffs");

    SetEnvironmentVariableA("NIMBEX_AUTOUPDATE_MODE", "update");
    {
        NimbexProcess nimbex(install, "");
        EXPECT_TRUE(nimbex.WaitForExit(30000));
        EXPECT_EQ(nimbex.WaitForMainWindow(0), nullptr);
    }
    SetEnvironmentVariableA("NIMBEX_AUTOUPDATE_MODE", nullptr);
    {
        NimbexProcess nimbex(install, "-CrashReport");
        EXPECT_TRUE(nimbex.WaitForExit(30000));
        EXPECT_EQ(nimbex.WaitForMainWindow(0), nullptr);
    }
    {
        install.RemoveFile("CrashReport.dll");
        NimbexProcess nimbex(install, "-CrashReport");
        HWND window = nimbex.WaitForMainWindow();
        EXPECT_NE(window, nullptr) << "without the crash-report library the program runs";
        if (window) {
            EXPECT_TRUE(nimbex.ExitThroughTrayMenu(window));
        }
    }

    const std::string log = ReadFileBytes(kLogFilePath);
    EXPECT_NE(log.find(": initinstance in m_lpCmdLine:\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": DoAutoUpdata argc:1 argv:"), std::string::npos) << log;
    // The start that handed over to the crash report, then the one without the library.
    EXPECT_TRUE(InOrder(log, {": initinstance in m_lpCmdLine:-CrashReport\r\n", ": initinstance out report crash\r\n",
                              ": initinstance in m_lpCmdLine:-CrashReport\r\n", ": m_cTray init success\r\n"}))
        << log;
    remove(kLogFilePath);
}

TEST_F(NimbexProcessTest, PendingSkinIsSwappedInAtStartOnlyWhenUsable) {
    NimbexInstall install("skin_swap");
    const std::string skin = install.Dir() + "\\skin\\skin.zip";
    const std::string pending = install.Dir() + "\\skin\\skin_new.zip";
    const std::string good = ReadFileBytes(skin);
    struct Case { const char* label; std::string update; bool applied; };
    for (const Case& c : {Case{"a good archive", good, true}, Case{"random bytes", "\x50\x4b random bytes", false}}) {
        WriteFileBytes(skin, c.applied ? "an old archive" : good);
        WriteFileBytes(pending, c.update);
        NimbexProcess nimbex(install, "");
        HWND window = nimbex.WaitForMainWindow();
        ASSERT_NE(window, nullptr) << c.label << ": the window builds from skin.zip";
        EXPECT_FALSE(FileExists(pending)) << c.label;
        EXPECT_EQ(ReadFileBytes(skin), good) << c.label;
        EXPECT_EQ(FileExists(pending + ".bad"), !c.applied) << c.label;
        EXPECT_TRUE(nimbex.ExitThroughTrayMenu(window)) << c.label;
    }
}

// A broken skin used to leave a process with no window, no tray icon and no
// message that never ended.
TEST_F(NimbexProcessTest, BrokenSkinShowsABoxNamingTheFileAndExitsNonZero) {
    WriteFileBytes(kLogMarkerPath, "");
    NimbexInstall install("broken_skin");
    const std::string skinDir = install.Dir() + "\\skin";
    const std::string skin = skinDir + "\\skin.zip";
    const std::string good = ReadFileBytes(skin);
    struct Case { const char* label; std::function<void()> damage; const char* why; };
    // The last case takes the folder away.
    const Case cases[] = {
        {"a truncated skin.zip", [&] { WriteFileBytes(skin, good.substr(0, good.size() / 2)); }, "cannot open archive"},
        {"an empty skin.zip", [&] { WriteFileBytes(skin, ""); }, "cannot open archive"},
        {"no main.xml", [&] { WriteZipArchive(skin, {{"messagebox.xml", "<Window/>"}}); }, "cannot read main.xml"},
        {"main.xml that is not XML", [&] { WriteZipArchive(skin, {{"main.xml", "not <markup"}}); }, "markup error"},
        {"no skin folder", [&] { MoveFileA(skinDir.c_str(), (skinDir + "_gone").c_str()); }, "cannot open archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.damage();
        remove(kLogFilePath);
        NimbexProcess nimbex(install, "");
        HWND box = WaitForWindowTitled(nimbex.Id(), UiText(u8"错误"), 30000);
        ASSERT_NE(box, nullptr) << "a message box is shown";
        const std::string texts = WindowTextsNaming(box, skin, 5000);
        EXPECT_NE(texts.find(skin), std::string::npos) << texts;
        EXPECT_NE(texts.find(UiText(u8"重新安装")), std::string::npos) << texts;
        EXPECT_EQ(nimbex.WaitForMainWindow(0), nullptr);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        DWORD exitCode = 0;
        ASSERT_TRUE(nimbex.WaitForExit(30000, &exitCode)) << "the start ends once the box is closed";
        EXPECT_NE(exitCode, 0u);
        const std::string log = ReadFileBytes(kLogFilePath);
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
        EXPECT_NE(log.find("main window not created from " + skin), std::string::npos) << log;
    }
    MoveFileA((skinDir + "_gone").c_str(), skinDir.c_str());
    remove(kLogFilePath);
}

// Three starts at the same instant used to give three windows and three tray icons.
TEST_F(NimbexProcessTest, SimultaneousStartsGiveOneWindowAndOneTrayIcon) {
    WriteFileBytes(kLogMarkerPath, "");
    remove(kLogFilePath);
    NimbexInstall install("simultaneous");
    std::vector<std::unique_ptr<NimbexProcess>> starts;
    for (int i = 0; i < 3; ++i) starts.emplace_back(new NimbexProcess(install, "-autorun"));

    auto endedStarts = [&] {
        int ended = 0;
        for (const auto& start : starts) ended += start->WaitForExit(0) ? 1 : 0;
        return ended;
    };
    WaitUntil([&] { return endedStarts() >= 2; }, 30000);
    EXPECT_EQ(endedStarts(), 2) << "two of the three starts hand over and end";
    NimbexProcess* running = nullptr;
    for (const auto& start : starts)
        if (!start->WaitForExit(0)) running = start.get();
    ASSERT_NE(running, nullptr);
    HWND window = running->WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000);
    EXPECT_TRUE(IsWindowVisible(window)) << "the later starts handed over to it";

    const std::string log = ReadFileBytes(kLogFilePath);
    EXPECT_EQ(CountOf(log, ": m_cTray init success\r\n"), 1) << log;
    EXPECT_EQ(CountOf(log, ": Nimbex exist...\r\n"), 2) << log;
    EXPECT_TRUE(running->ExitThroughTrayMenu(window));
    remove(kLogFilePath);
}

// The tray icon follows the first frame now: a second start that came while
// the first copy drew it must wait for the icon and then hand over, never
// hand over to a copy without one nor give up.
TEST_F(NimbexProcessTest, SecondStartDuringTheFirstFrameWaitsForTheTrayIconThenHandsOver) {
    WriteFileBytes(kLogMarkerPath, "");
    remove(kLogFilePath);
    NimbexInstall install("first_frame_handover");
    NimbexProcess first(install, "");
    // The window exists from its creation on; its first frame and icon come after.
    HWND window = first.WaitForMainWindowCreated();
    ASSERT_NE(window, nullptr);
    NimbexProcess second(install, "");
    EXPECT_TRUE(second.WaitForExit(30000)) << "the second start ends by itself";
    EXPECT_EQ(second.WaitForMainWindow(0), nullptr);
    WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000);
    EXPECT_TRUE(IsWindowVisible(window));

    const std::string log = ReadFileBytes(kLogFilePath);
    EXPECT_EQ(CountOf(log, ": m_cTray init success\r\n"), 1) << log;
    EXPECT_TRUE(InOrder(log, {": m_cTray init success\r\n", ": Nimbex exist...\r\n"}))
        << "handed over only once the icon existed:\n" << log;
    EXPECT_EQ(log.find("shows no window"), std::string::npos) << log;
    EXPECT_TRUE(first.ExitThroughTrayMenu(window));
    remove(kLogFilePath);
}

// Stands in for a copy in its exit: the window is gone, and the process holds
// the instance while it lets a DNS change finish; its end gives the instance
// up unreleased.
DWORD WINAPI HoldInstanceAsAnExitingCopy(LPVOID endAfterMs) {
    HANDLE instance = CreateMutexA(nullptr, FALSE, "Local\\NimbexSingleInstance");
    WaitForSingleObject(instance, INFINITE);
    Sleep((DWORD)(UINT_PTR)endAfterMs);
    CloseHandle(instance);
    return 0;
}

// A start during an exit's wait for a DNS change (up to a minute) waited 10 s
// for a window that was gone, and ended with nothing shown.
TEST_F(NimbexProcessTest, AStartDuringAnExitWaitsForItsEndAndShowsTheWindow) {
    NimbexInstall install("start_during_exit");
    HANDLE exiting = CreateThread(nullptr, 0, &HoldInstanceAsAnExitingCopy, (LPVOID)(UINT_PTR)14000, 0, nullptr);
    Sleep(200);
    NimbexProcess next(install, "");
    EXPECT_FALSE(next.WaitForExit(12000)) << "the start waits for the exiting copy";
    EXPECT_EQ(next.WaitForMainWindow(0), nullptr);
    ASSERT_EQ(WaitForSingleObject(exiting, 30000), WAIT_OBJECT_0);
    CloseHandle(exiting);
    HWND window = next.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "then it runs";
    WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(next.ExitThroughTrayMenu(window));
}

}  // namespace
