#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>

#include "diag_log.h"
#include "registry_store.h"
#include "settings.h"
#include "program_key.h"
#include "startup_steps.h"
#include "test_support.h"
#include "ui_defs.h"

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

class PendingSkin : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryA(m_dir.c_str(), nullptr);
        WriteZipArchive(m_dir + "good.zip", {{"main.xml", "<Window><VerticalLayout/></Window>"},
                                             {"messagebox.xml", "<Window><VerticalLayout/></Window>"}});
        m_good = ReadFileBytes(m_dir + "good.zip");
        ASSERT_GT(m_good.size(), 100u);
    }
    void TearDown() override {
        for (const char* name : {"good.zip", "skin.zip", "skin_new.zip", "skin_new.zip.bad"}) {
            RemoveDirectoryA((m_dir + name).c_str());
            DeleteFileA((m_dir + name).c_str());
        }
        RemoveDirectoryA(m_dir.c_str());
        remove(kLogMarkerPath);
        ResetLogSwitchForTest();
    }
    const std::string m_dir = GetProgramDir() + "skin_swap_test\\";
    const std::string m_pending = m_dir + "skin_new.zip";
    std::string m_good;
};

TEST_F(PendingSkin, AUsableArchiveReplacesTheOldOne) {
    WriteFileBytes(m_pending, m_good);
    SwapPendingSkin(m_dir);
    EXPECT_EQ(ReadFileBytes(m_dir + "skin.zip"), m_good) << "no old archive: simply renamed";
    EXPECT_FALSE(FileExists(m_pending));

    WriteFileBytes(m_dir + "skin.zip", "an old archive");
    WriteFileBytes(m_pending, m_good);
    SwapPendingSkin(m_dir);
    EXPECT_EQ(ReadFileBytes(m_dir + "skin.zip"), m_good) << "the old archive is replaced";
    EXPECT_FALSE(FileExists(m_pending + ".bad"));

    SwapPendingSkin(m_dir);
    EXPECT_EQ(ReadFileBytes(m_dir + "skin.zip"), m_good) << "nothing pending: unchanged";
}

// A corrupt skin_new.zip used to replace the good skin.zip, and every start
// after that showed no window at all.
TEST_F(PendingSkin, AnUnusableUpdateIsSetAsideAndTheSkinKept) {
    WriteFileBytes(kLogMarkerPath, "");
    ResetLogSwitchForTest();
    remove(kLogFilePath);
    RouteUiTraceToLog();
    const std::string pending = m_pending;
    const std::string good = m_good;
    struct Case { const char* label; std::function<void()> make; const char* why; };
    // Each case finds the previous one's .bad file, which it must replace.
    const Case cases[] = {
        {"a folder of that name", [&] { CreateDirectoryA(pending.c_str(), nullptr);
                                         WriteFileBytes(pending + "\\main.xml", "<Window/>"); }, ""},
        {"random bytes", [&] { WriteFileBytes(pending, "\x13\x9c random bytes, no archive"); }, "cannot open archive"},
        {"an empty file", [&] { WriteFileBytes(pending, ""); }, "cannot open archive"},
        {"a truncated archive", [&] { WriteFileBytes(pending, good.substr(0, good.size() / 2)); },
         "cannot open archive"},
        {"no main.xml", [&] { WriteZipArchive(pending, {{"messagebox.xml", "<Window/>"}}); },
         "cannot read main.xml"},
        {"main.xml that is not XML", [&] { WriteZipArchive(pending, {{"main.xml", "<Window><Label </Window>"}}); },
         "markup error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFileBytes(m_dir + "skin.zip", good);
        c.make();
        const std::string rejected = ReadFileBytes(pending);
        remove(kLogFilePath);
        SwapPendingSkin(m_dir);
        EXPECT_EQ(ReadFileBytes(m_dir + "skin.zip"), good) << "skin.zip unchanged";
        EXPECT_FALSE(FileExists(pending));
        EXPECT_TRUE(FileExists(pending + ".bad"));
        EXPECT_EQ(ReadFileBytes(pending + ".bad"), rejected);
        const std::string log = ReadFileBytes(kLogFilePath);
        EXPECT_NE(log.find("skin_new.zip is no usable skin, skin.zip kept"), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
    }
    UiSetTraceSink(nullptr);
    remove(kLogFilePath);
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

struct MutexHolder {
    HANDLE taken, release;
    bool abandon = false;   // end without releasing it, as a process that ends does
};

// A thread entry (stdcall on i686, which a lambda cannot be): takes the
// instance mutex like another start, holds it until released.
DWORD WINAPI HoldInstanceMutex(LPVOID param) {
    auto* h = static_cast<MutexHolder*>(param);
    // Taken by a wait: when the mutex exists already, creating it owns nothing.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\NimbexSingleInstance");
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(h->taken);
    WaitForSingleObject(h->release, INFINITE);
    if (!h->abandon) ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}

// An exit destroys the window, then lets a DNS change finish for up to a
// minute while the process still holds the instance. A start in that time gave
// up after 10 s and ended without a window; it waits for the exiting copy now.
TEST(StartupSteps, AStartWaitsOutAnExitingCopyThatHasNoWindowAnyMore) {
    struct Case { bool taken; bool window; DWORD waitedMs; StartRole role; const char* label; };
    const Case cases[] = {
        {true, false, 0, StartRole::Run, "first start"},
        {false, true, 0, StartRole::HandOver, "a running copy answers"},
        {true, true, 0, StartRole::HandOver, "a copy of a build without the mutex"},
        {false, false, 11000, StartRole::Wait, "holder without window, 11 s in"},
        {false, false, kExitDnsChangeWaitMs + 1000, StartRole::Wait, "holder ending its exit's DNS wait"},
        {false, false, kRunningCopyWaitMs, StartRole::GiveUp, "holder neither shows a window nor ends"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideStartRole(c.taken, c.window, c.waitedMs, kRunningCopyWaitMs), c.role) << c.label;

    // The exiting copy's end gives the instance up unreleased: the waiting start runs.
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    MutexHolder holder = {taken, release, true};
    HANDLE thread = CreateThread(nullptr, 0, &HoldInstanceMutex, &holder, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
    HWND running = nullptr;
    EXPECT_EQ(ClaimSingleInstance(300, running), StartRole::GiveUp) << "held";
    SetEvent(release);
    EXPECT_EQ(ClaimSingleInstance(10000, running), StartRole::Run) << "its holder ended";
    WaitForSingleObject(thread, 10000);
    // This thread holds the instance now; the next test needs it free.
    HANDLE instance = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, "Local\\NimbexSingleInstance");
    EXPECT_TRUE(ReleaseMutex(instance));
    CloseHandle(instance);
    for (HANDLE h : {thread, taken, release}) CloseHandle(h);
}

// A start that handed over just as the running copy began to exit: the copy's
// window goes at once, and the start must not end on that hand-over.
TEST(StartupSteps, AHandOverCountsOnlyWhenTheRunningWindowStays) {
    HWND stays = CreateWindowA("STATIC", "stays", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(RunningCopyStays(stays, 300));
    DestroyWindow(stays);

    // Only a window's own thread destroys it: the copy that exits is a thread.
    struct ExitingCopy {
        static DWORD WINAPI Run(LPVOID param) {
            auto* copy = static_cast<ExitingCopy*>(param);
            copy->window = CreateWindowA("STATIC", "exiting", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            SetEvent(copy->created);
            WaitForSingleObject(copy->exit, INFINITE);
            DestroyWindow(copy->window);
            return 0;
        }
        HANDLE created, exit;
        HWND window;
    } copy = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr};
    HANDLE thread = CreateThread(nullptr, 0, &ExitingCopy::Run, &copy, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(copy.created, 10000), WAIT_OBJECT_0);
    SetEvent(copy.exit);
    EXPECT_FALSE(RunningCopyStays(copy.window, 5000));
    WaitForSingleObject(thread, 10000);
    for (HANDLE h : {thread, copy.created, copy.exit}) CloseHandle(h);
}

// Two starts at the same instant both looked for a window before either had one.
TEST(StartupSteps, TheInstanceMutexDecidesBeforeTheWindowSearch) {
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    MutexHolder holder = {taken, release};
    // Another start holds the mutex, on a thread of its own.
    HANDLE thread = CreateThread(nullptr, 0, &HoldInstanceMutex, &holder, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);

    HWND running = nullptr;
    EXPECT_EQ(ClaimSingleInstance(300, running), StartRole::GiveUp) << "held, and no window in time";
    HWND copy = CreateWindowA("STATIC", "copy", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MarkRunningCopy(copy);
    EXPECT_EQ(ClaimSingleInstance(300, running), StartRole::HandOver);
    EXPECT_EQ(running, copy);
    DestroyWindow(copy);

    SetEvent(release);
    WaitForSingleObject(thread, 10000);
    EXPECT_EQ(ClaimSingleInstance(300, running), StartRole::Run) << "released: this start runs";
    EXPECT_EQ(running, nullptr);
    for (HANDLE h : {thread, taken, release}) CloseHandle(h);
}

}  // namespace
