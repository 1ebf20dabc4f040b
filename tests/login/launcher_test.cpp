// The remote-assistance launcher and the loader it shares with the tunnel.
#include <gtest/gtest.h>

#include <string>

#include "ansi_text.h"
#include "login/standin_fixture.h"
#include "login_tunnel.h"
#include "tandrix_launcher.h"

namespace {

// The last message box's text and caption, captured by RecordBox. SetUp clears only the text, so a
// caption check is meaningful only right after a call that showed a box.
std::string g_strBoxText, g_strBoxCaption;

// Replaces the launcher's message box. It converts the text from the ANSI code page to UTF-8 so
// tests can compare it with u8 literals, keeps the caption as given, and answers IDOK so no dialog
// waits for a user.
int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    g_strBoxText = AnsiToUtf8(text);
    g_strBoxCaption = caption;
    return IDOK;
}

class LauncherTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        g_strBoxText.clear();
        // Installed after the base SetUp so every launcher call in a test is recorded. TearDown
        // puts the real box back with nullptr before the base teardown runs.
        SetLauncherMessageBoxForTest(&RecordBox);
    }
    void TearDown() override {
        SetLauncherMessageBoxForTest(nullptr);
        StandinTest::TearDown();
    }
};

TEST_F(LauncherTest, MissingLibraryOrEntryIsTold) {
    TandrixLauncher("18");
    EXPECT_EQ(g_strBoxText, u8"未找到文件TandrixStarterDll.dll");
    EXPECT_EQ(g_strBoxCaption, "Nimbex");
    // Installs a library under the starter's file name that lacks the starter's entry point, so
    // loading succeeds and the failure moves to the entry lookup.
    Install("AutoUpdate.dll", kTandrixStarterName);  // a library without the entry
    TandrixLauncher("18");
    EXPECT_EQ(g_strBoxText, u8"获取函数入口失败");
}

TEST_F(LauncherTest, StarterGetsTheVendorNumberOnItsOwnThread) {
    Install("TandrixStarterDll.dll");
    std::string vendor = "27";
    ASSERT_TRUE(StartTandrixLauncher(vendor));
    vendor = "changed";  // the launcher works on its own copy
    // The starter runs on its own thread, so this polls up to 100 times at 50 ms, about five
    // seconds, for its first recorded call.
    for (int i = 0; i < 100 && Calls().empty(); ++i) Sleep(50);
    EXPECT_EQ(Calls(), std::vector<std::string>{"StartTandrixClient 27"});
    EXPECT_EQ(g_strBoxText, "");
}

TEST_F(LauncherTest, LoaderFindsByNameAndOrdinalBesideTheProgram) {
    EXPECT_FALSE(CLibrary::FromProgramDir("DLL_STUN.dll").IsLoaded());
    EXPECT_EQ(CLibrary::FromProgramDir("DLL_STUN.dll").Find<void (*)()>(21), nullptr);
    Install("DLL_STUN.dll");
    CLibrary stun = CLibrary::FromProgramDir("DLL_STUN.dll");
    ASSERT_TRUE(stun.IsLoaded());
    EXPECT_EQ(stun.Find<void (*)()>(21), stun.Find<void (*)()>("TunnelStart"));
    EXPECT_EQ(stun.Find<void (*)()>(14), stun.Find<void (*)()>("TunnelState"));
    EXPECT_EQ(stun.Find<void (*)()>(15), stun.Find<void (*)()>("TunnelStop"));
    EXPECT_NE(stun.Find<void (*)()>(15), nullptr);
    EXPECT_EQ(stun.Find<void (*)()>("NoSuchExport"), nullptr);
    CLibrary moved = std::move(stun);
    EXPECT_FALSE(stun.IsLoaded());
    EXPECT_TRUE(moved.IsLoaded());

    CLibrary kernel = CLibrary::FromSystemDir("kernel32.dll");
    EXPECT_NE(kernel.Find<void (*)()>("GetTickCount"), nullptr);
    // A system-directory load must not fall back to the program folder, where the test library was
    // installed.
    EXPECT_FALSE(CLibrary::FromSystemDir("DLL_STUN.dll").IsLoaded()) << "never from the program folder";
}

}  // namespace
