#include <gtest/gtest.h>

#include <cstdio>

#include "ansi_text.h"
#include "diag_log.h"
#include "nimbex_process.h"
#include "test_support.h"

namespace {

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
    for (int i = 0; i < 100 && !IsWindowVisible(window); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowVisible(window)) << "the running copy shows its window";

    EXPECT_TRUE(first.ExitThroughTrayMenu(window));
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

TEST_F(NimbexProcessTest, MissingUpdateLibraryShowsTheDependencyBoxAndExitsWithZero) {
    NimbexInstall install("no_update_library");
    install.RemoveFile("AutoUpdate.dll");
    NimbexProcess nimbex(install, "");
    HWND box = WaitForWindowTitled(nimbex.Id(), UiText(u8"错误"), 30000);
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 99;
    ASSERT_TRUE(nimbex.WaitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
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
    EXPECT_NE(log.find(": initinstance in m_lpCmdLine:-CrashReport\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": initinstance out report crash\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": m_cTray init success\r\n"), std::string::npos) << log;
    remove(kLogFilePath);
}

TEST_F(NimbexProcessTest, PendingSkinIsSwappedInAtStart) {
    NimbexInstall install("skin_swap");
    const std::string skin = install.Dir() + "\\skin\\skin.zip";
    ASSERT_TRUE(CopyFileA(skin.c_str(), (install.Dir() + "\\skin\\skin_new.zip").c_str(), FALSE));
    WriteFileBytes(skin, "an old archive");
    NimbexProcess nimbex(install, "");
    HWND window = nimbex.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "the new archive builds the window";
    EXPECT_FALSE(FileExists(install.Dir() + "\\skin\\skin_new.zip"));
    EXPECT_TRUE(nimbex.ExitThroughTrayMenu(window));
}

}  // namespace
