#include <gtest/gtest.h>

#include <windows.h>

#include "registry_store.h"
#include "settings.h"
#include "startup_steps.h"
#include "test_support.h"

namespace {

TEST(StartupSteps, AutorunSwitchIsReadFromTheSecondCharacter) {
    struct Case { std::vector<const char*> args; bool hidden; };
    const Case cases[] = {
        {{"Nimbex.exe", "-autorun"}, true},
        {{"Nimbex.exe", "-AUTORUN"}, true},
        {{"Nimbex.exe", "/autorun", "extra"}, true},
        {{"Nimbex.exe", "autorun"}, false},
        {{"Nimbex.exe", "-autorunx"}, false},
        {{"Nimbex.exe", "-autoru"}, false},
        {{"Nimbex.exe", ""}, false},
        {{"Nimbex.exe"}, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(IsAutorunArgument((int)argv.size(), argv.data()), c.hidden)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

TEST(StartupSteps, ResellerUnlessVendorIsExactlyKorvel) {
    const char* key = "SOFTWARE\\NimbexTests\\Vendor";
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, key);
    EXPECT_TRUE(IsOemVendor(key)) << "missing key";
    struct Case { const char* vendor; bool oem; };
    for (const Case& c : {Case{"korvel", false}, Case{"Korvel", true}, Case{"korvel ", true}, Case{"", true}}) {
        WriteRegistryString(key, "vendor", c.vendor);
        EXPECT_EQ(IsOemVendor(key), c.oem) << '"' << c.vendor << '"';
    }
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\NimbexTests");
}

TEST(StartupSteps, PendingSkinReplacesTheOldArchive) {
    const std::string dir = GetProgramDir() + "skin_swap_test\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    DeleteFileA((dir + "skin.zip").c_str());

    WriteFileBytes(dir + "skin_new.zip", "first");
    SwapPendingSkin(dir);
    EXPECT_EQ(ReadFileBytes(dir + "skin.zip"), "first") << "no old archive: simply renamed";
    EXPECT_FALSE(FileExists(dir + "skin_new.zip"));

    WriteFileBytes(dir + "skin_new.zip", "second");
    SwapPendingSkin(dir);
    EXPECT_EQ(ReadFileBytes(dir + "skin.zip"), "second") << "the old archive is replaced";

    SwapPendingSkin(dir);
    EXPECT_EQ(ReadFileBytes(dir + "skin.zip"), "second") << "nothing pending: unchanged";
    DeleteFileA((dir + "skin.zip").c_str());
    RemoveDirectoryA(dir.c_str());
}

TEST(StartupSteps, TitleIsAboutTextVerAndVersion) {
    EXPECT_EQ(ComposeWindowTitle("KorvelNimbex", "1.2.0.5"), "KorvelNimbex Ver 1.2.0.5");
    EXPECT_EQ(ComposeWindowTitle("", "1.0.0.1"), " Ver 1.0.0.1");
    EXPECT_EQ(ComposeWindowTitle("KorvelNimbex", ""), "KorvelNimbex Ver ");
}

TEST(StartupSteps, RunningCopyIsFoundByItsProperty) {
    EXPECT_EQ(FindRunningCopy(), nullptr);
    HWND decoy = CreateWindowA("STATIC", "decoy", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetPropA(decoy, "Nimbex", (HANDLE)2);
    HWND copy = CreateWindowA("STATIC", "copy", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MarkRunningCopy(copy);
    EXPECT_EQ(FindRunningCopy(), copy);
    DestroyWindow(copy);
    DestroyWindow(decoy);
    EXPECT_EQ(FindRunningCopy(), nullptr);
}

}  // namespace
