// KRSetupSkinDll.dll as the uninstaller script uses it: loaded by path, its two
// exports found by their plain names and called from this thread while another
// thread plays the user. Each case loads a fresh copy of the library (the
// plug-in's state lives for the whole process) from a folder of its own.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "install_main_wnd.h"
#include "krsetup_skin.h"
#include "plugin_log.h"
#include "test_support.h"
#include "uninstall_driver.h"

namespace {

// Sentinel put into the result before each call; a result still equal to it afterwards shows that
// the export never wrote through the pointer, which the silent-mode case expects.
constexpr DWORD kUntouched = 0xA5A5A5A5;
// Used as InitWithin's limit, so a case that gets no answer fails on a nullptr instead of holding
// up the whole run.
constexpr DWORD kPatience = 60000;   // for an answer that a fault would withhold for ever

// Threads of this process that were started at an entry point inside the
// module: the plug-in's UI thread while it lives.
int ThreadsStartedIn(HMODULE module) {
    // The function is declared here and looked up in ntdll by name at run time; if the lookup
    // fails, query stays null and no thread is counted.
    typedef LONG(WINAPI * QueryThreadFn)(HANDLE, int, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryThreadFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    // Information class that asks for the address a thread was started at, written into start as
    // one pointer.
    const int kThreadQuerySetWin32StartAddress = 9;
    auto base = reinterpret_cast<const BYTE*>(module);
    // The module's extent comes from its own PE headers: e_lfanew leads to the NT headers, and
    // SizeOfImage gives the end. With base 0x10000000 and SizeOfImage 0x50000, a start in
    // [0x10000000, 0x10050000) counts.
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const BYTE* end = base + nt->OptionalHeader.SizeOfImage;
    int count = 0;
    // The snapshot holds the threads of every process, so the owner check below keeps only this
    // process's threads.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
        // A thread that ended after the snapshot, or that cannot be opened, is skipped and not
        // counted.
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        const BYTE* start = nullptr;
        // A nonzero status leaves the start address unknown, so that thread is not counted.
        if (query && query(thread, kThreadQuerySetWin32StartAddress, &start, sizeof(start), nullptr) == 0 &&
            start >= base && start < end)
            ++count;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return count;
}

// One copy of the library with (or without) the skin folder beside it.
class PluginCopy {
public:
    // Each copy gets its own folder and a numbered file name. The second copy in process 1234 is
    // <temp>nx_krsetup_1234_2\KRSetupSkinDll_2.dll, so LoadLibrary maps a distinct module with
    // fresh state.
    explicit PluginCopy(bool withSkin) {
        // Counts the copies made in this process across all cases; the count, not the test, names
        // the folder and the file.
        static int s_count = 0;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_dir = std::string(temp) + "nx_krsetup_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++s_count);
        CreateDirectoryA(m_dir.c_str(), nullptr);
        m_dll = m_dir + "\\KRSetupSkinDll_" + std::to_string(s_count) + ".dll";
        // Copy failures are not checked here; a missing file shows up as LoadLibrary failing and
        // Loaded() returning false.
        CopyFileA(DistFile("KRSetupSkinDll.dll").c_str(), m_dll.c_str(), FALSE);
        // Without this the plug-in finds no skin\skin.zip beside itself, which is the case the
        // no-skin test covers.
        if (withSkin) {
            CreateDirectoryA((m_dir + "\\skin").c_str(), nullptr);
            CopyFileA(DistFile("skin\\skin.zip").c_str(), (m_dir + "\\skin\\skin.zip").c_str(), FALSE);
        }
        m_module = LoadLibraryA(m_dll.c_str());
        if (m_module) {
            // Both exports are looked up by their undecorated names, as the script does; either
            // one stays null if it is missing, and Loaded() then reports false.
            init = reinterpret_cast<InitKRSkinEngineFn>(
                reinterpret_cast<void*>(GetProcAddress(m_module, "InitKRSkinEngine")));
            send = reinterpret_cast<KRSendMessageFn>(
                reinterpret_cast<void*>(GetProcAddress(m_module, "KRSendMessage")));
        }
    }
    // m_module is null after Unload, or after InitWithin gave up, so a library is not freed twice
    // or while a thread still runs in it.
    ~PluginCopy() {
        if (m_module) FreeLibrary(m_module);
        // The skin file and folder are removed whether or not this copy made them; removing a
        // missing one simply fails.
        DeleteFileA(m_dll.c_str());
        DeleteFileA((m_dir + "\\skin\\skin.zip").c_str());
        RemoveDirectoryA((m_dir + "\\skin").c_str());
        RemoveDirectoryA(m_dir.c_str());
    }
    bool Loaded() const { return init && send; }
    int RunningThreads() const { return ThreadsStartedIn(m_module); }
    struct InitCall {
        InitKRSkinEngineFn init;
        const char *commandLine, *installDir;
        DWORD* result;
        const char* answer;
    };
    // The thread entry (stdcall on i686, which a lambda cannot be).
    static DWORD WINAPI RunInit(LPVOID param) {
        InitCall* c = static_cast<InitCall*>(param);
        // The answer is stored in the shared block, and InitWithin reads it only after the thread
        // has ended.
        c->answer = c->init(c->commandLine, c->installDir, c->result);
        return 0;
    }
    // InitKRSkinEngine on a thread of its own: nullptr when it has not
    // answered within the time (a window that went without a decision leaves
    // it waiting for ever); the library and the call then stay where they are.
    const char* InitWithin(DWORD timeoutMs, const char* commandLine, const char* installDir, DWORD* result) {
        // Heap-allocated so that a thread still running after a timeout keeps valid memory; it is
        // deleted only on the answered path.
        InitCall* call = new InitCall{init, commandLine, installDir, result, nullptr};
        // A thread that cannot start gives nullptr, just as a timeout does.
        HANDLE thread = CreateThread(nullptr, 0, &RunInit, call, 0, nullptr);
        if (!thread) return nullptr;
        // Waiting on the thread itself means that answered implies the export has returned and
        // call->answer is set.
        bool answered = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
        CloseHandle(thread);
        if (!answered) {
            // Forgetting the handle keeps Unload and the destructor from freeing code that the
            // stuck thread is still executing.
            m_module = nullptr;   // still running inside it
            return nullptr;
        }
        const char* answer = call->answer;
        delete call;
        return answer;
    }
    // Unloads as the script does once it is done; false when the library
    // could not go (it would still be running code).
    bool Unload() {
        // m_module is cleared whether or not FreeLibrary succeeded, so the destructor never frees
        // it again.
        bool ok = FreeLibrary(m_module) != FALSE;
        m_module = nullptr;
        return ok;
    }

    // Public so that a case can call the exports directly on the test thread when no window should
    // block, as the silent-mode case does.
    InitKRSkinEngineFn init = nullptr;
    KRSendMessageFn send = nullptr;

private:
    std::string m_dir, m_dll;
    HMODULE m_module = nullptr;
};

// A timeout of 0 looks once without waiting.
HWND ShownWindow() { return FindUninstallWindow(0); }


class PluginExportsTest : public ::testing::Test {
protected:
    // Centres are read once per suite from the skin; a name the skin lacks yields {-1, -1}.
    static void SetUpTestSuite() {
        s_uninstall = UninstallControlCentre(kAskPage, "UninstallBtn");
        s_cancel = UninstallControlCentre(kAskPage, "CancelBtn");
        s_close = UninstallControlCentre(kAskPage, "CloseBtn");
        s_finish = UninstallControlCentre(kFinishedPage, "UnInstallFinish");
    }
    static POINT s_uninstall, s_cancel, s_close, s_finish;
};
// The definitions of the static members, which the class only declares.
POINT PluginExportsTest::s_uninstall, PluginExportsTest::s_cancel, PluginExportsTest::s_close,
    PluginExportsTest::s_finish;

TEST_F(PluginExportsTest, SilentModeAnswersAtOnceWithoutAWindow) {
    PluginCopy plugin(true);
    ASSERT_TRUE(plugin.Loaded());
    // A 303-character folder, expected back cut to its first 263 characters; an empty or null
    // folder both give the default folder.
    const std::string longDir = "C:\\" + std::string(300, 'x');
    struct Case { const char* installDir; std::string answer; };
    const Case cases[] = {
        {"D:\\Apps\\Nimbex", "D:\\Apps\\Nimbex"},
        {"", "C:\\Program Files\\Korvel\\Nimbex"},
        {nullptr, "C:\\Program Files\\Korvel\\Nimbex"},
        {longDir.c_str(), longDir.substr(0, 263)},
    };
    for (const Case& c : cases) {
        DWORD result = kUntouched;
        // /S on the command line selects silent mode; all the cases share one loaded copy, so each
        // call also shows that the previous one left nothing that changes the next.
        const char* answer = plugin.init("\"C:\\Nimbex\\uninst.exe\" /S _?=C:\\Nimbex", c.installDir, &result);
        ASSERT_NE(answer, nullptr);
        // A const char* compared with a std::string uses the string's operator==, so contents are
        // compared, not pointers.
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(result, kUntouched);
        EXPECT_EQ(ShownWindow(), nullptr);
    }
    EXPECT_EQ(plugin.send("INSTALLFINISH", 0), 0) << "no window, nothing to wait for";
}

TEST_F(PluginExportsTest, MessagesBeforeTheWindowDoNothing) {
    PluginCopy plugin(true);
    ASSERT_TRUE(plugin.Loaded());
    EXPECT_EQ(plugin.send("INSTALLPROGRESS", 50), 0);
    EXPECT_EQ(plugin.send("INSTALLFINISH", 0), 0);
    EXPECT_EQ(ShownWindow(), nullptr);
}

// Fault mended: "close" came back while the UI thread could still run the
// library's code, and the script unloads the library on that answer.
TEST_F(PluginExportsTest, GivingUpOnTheAskPageAnswersCloseOnceTheWindowIsGone) {
    enum How { kClick, kAltF4 };
    struct Case { How how; POINT* at; };
    // The ask page is left three ways: its two buttons clicked at their skin centres, and Alt+F4.
    const Case cases[] = {{kClick, &s_cancel}, {kClick, &s_close}, {kAltF4, nullptr}};
    for (const Case& c : cases) {
        PluginCopy plugin(true);
        ASSERT_TRUE(plugin.Loaded());
        // Plays the user while this thread blocks inside the export; if no window appears within
        // 30 s, it does nothing and InitWithin times out.
        std::thread user([&] {
            HWND window = FindUninstallWindow(30000);
            if (!window) return;
            if (c.how == kClick) PostClick(window, *c.at);
            else PostAltF4(window);
        });
        DWORD result = kUntouched;
        const char* answer = plugin.InitWithin(kPatience, "\"C:\\Nimbex\\uninst.exe\"", "C:\\Nimbex", &result);
        // Joined before any ASSERT can return early, because destroying a joinable std::thread
        // terminates the process.
        user.join();
        ASSERT_NE(answer, nullptr) << "no answer: the window went without a decision";
        // Zero threads started in the module must remain by the moment the answer arrives.
        EXPECT_EQ(plugin.RunningThreads(), 0) << "the UI thread still runs the library's code";
        EXPECT_STREQ(answer, "close");
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(ShownWindow(), nullptr) << "the window ended with its thread";
        EXPECT_TRUE(plugin.Unload());
    }
}

TEST_F(PluginExportsTest, UninstallRunsToTheFinishedPageAndReturnsWhenItIsClosed) {
    // Logging goes under C:\kresllog; the marker is created and any older log is deleted, so the
    // lines read at the end come from this case.
    CreateDirectoryA("C:\\kresllog", nullptr);
    WriteFileBytes(kPluginLogMarkerPath, "");
    DeleteFileA(kPluginLogPath);
    PluginCopy plugin(true);
    ASSERT_TRUE(plugin.Loaded());

    // Holds the user thread back from clicking the finish button until just before INSTALLFINISH
    // is sent.
    std::atomic<bool> finishing{false};
    std::thread user([&] {
        HWND window = FindUninstallWindow(30000);
        if (!window) return;
        PostClick(window, s_uninstall);
        while (!finishing) Sleep(20);
        // The finished page follows the script's message; click until it is there.
        for (int i = 0; i < 300 && IsWindow(window); ++i) {
            PostClick(window, s_finish);
            Sleep(100);
        }
    });
    DWORD result = kUntouched;
    // An empty install folder, so the expected answer below is the default folder.
    const char* answer = plugin.InitWithin(kPatience, "\"C:\\Nimbex\\uninst.exe\"", "", &result);
    // The user thread is released and joined before FAIL returns, because a joinable std::thread
    // must not be destroyed.
    if (!answer) {
        finishing = true;
        user.join();
        FAIL() << "no answer after the uninstall button";
    }
    EXPECT_STREQ(answer, "C:\\Program Files\\Korvel\\Nimbex");
    EXPECT_EQ(result, 0u);
    // The export has returned after the uninstall click, while the progress page stays up on the
    // plug-in's one UI thread.
    EXPECT_NE(ShownWindow(), nullptr) << "the progress page shows";
    EXPECT_EQ(plugin.RunningThreads(), 1);
    EXPECT_EQ(plugin.send("INSTALLPROGRESS", 40), 0);
    // An unknown message still returns 0; the expected log shows it received but with no window
    // handling after it.
    EXPECT_EQ(plugin.send("SOMETHINGELSE", 1), 0);
    // Must be set before INSTALLFINISH is sent: that send returns only once the UI thread has
    // ended, which needs the finish click that this flag lets through.
    finishing = true;
    EXPECT_EQ(plugin.send("INSTALLFINISH", 0), 0);
    // After INSTALLFINISH returns, no thread is left running in the module, so it can be unloaded.
    EXPECT_EQ(plugin.RunningThreads(), 0);
    user.join();
    EXPECT_EQ(ShownWindow(), nullptr);
    EXPECT_TRUE(plugin.Unload());

    std::string log = ReadFileBytes(kPluginLogPath);
    DeleteFileA(kPluginLogMarkerPath);
    DeleteFileA(kPluginLogPath);
    RemoveDirectoryA("C:\\kresllog");
    const char* expected[] = {
        "] DllMain begin",
        "] InitKRSkinEngine install Path[",
        "skin][skin.zip]",
        "] InitKRSkinEngine create window handle[",
        "] CInstallMainWnd::OnClick begin, [UninstallBtn]",
        "] KRSendMessage begin [INSTALLPROGRESS]",
        "] CInstallMainWnd::HandleCustomMessage receive WM_INSTALLPROGRESS",
        "] KRSendMessage begin [SOMETHINGELSE]",
        "] KRSendMessage begin [INSTALLFINISH]",
        "] CInstallMainWnd::HandleCustomMessage receive WM_INSTALLFINISH",
        "] CInstallMainWnd::OnClick begin, [UnInstallFinish]",
    };
    // Each fragment is searched for from the end of the previous match, so the fragments must
    // appear in this order, with other lines allowed between them. After a miss, the search goes
    // on from the same place.
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << log;
        if (found != std::string::npos) at = found + strlen(line);
    }
    // The log's first line begins with the prefix the next test pins down.
    EXPECT_EQ(log.compare(0, 7, "[DEBUG "), 0) << log;
}

TEST_F(PluginExportsTest, WithoutTheSkinArchiveTheUninstallGoesOnWithoutAWindow) {
    PluginCopy plugin(false);
    ASSERT_TRUE(plugin.Loaded());
    DWORD result = kUntouched;
    const char* answer = plugin.InitWithin(kPatience, "\"C:\\Nimbex\\uninst.exe\"", "C:\\Nimbex", &result);
    ASSERT_NE(answer, nullptr) << "no window must not mean no answer";
    EXPECT_EQ(plugin.RunningThreads(), 0);
    EXPECT_STREQ(answer, "C:\\Nimbex");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(ShownWindow(), nullptr);
    EXPECT_EQ(plugin.send("INSTALLPROGRESS", 10), 0);
    EXPECT_EQ(plugin.send("INSTALLFINISH", 0), 0);
    EXPECT_TRUE(plugin.Unload());
}

TEST(PluginLogPrefix, PadsEachTimeFieldWithBlanks) {
    struct Case { WORD h, m, s, ms; const char* prefix; };
    const Case cases[] = {
        {14, 5, 9, 120, "[DEBUG 14: 5: 9 120] "},
        {0, 0, 0, 0, "[DEBUG   :  :   0] "},
        {23, 59, 59, 999, "[DEBUG 23:59:59 999] "},
    };
    // For example, 14:05:09.120 gives "14: 5: 9 120". Zero hours, minutes and seconds come out as
    // two blanks each, while zero milliseconds still show as a 0 right-aligned in three places.
    for (const Case& c : cases) {
        SYSTEMTIME t = {};
        t.wHour = c.h, t.wMinute = c.m, t.wSecond = c.s, t.wMilliseconds = c.ms;
        EXPECT_EQ(FormatPluginLogPrefix(t), c.prefix);
    }
}

}  // namespace
