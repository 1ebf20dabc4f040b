#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "crash_files.h"
#include "crash_handler.h"
#include "settings.h"
#include "test_support.h"

namespace {

TEST(CrashRestart, QuotedPathAndNeverFromACrashReportStart) {
    // The restart once held the path unquoted: under "C:\Program Files\..." the
    // platform may start C:\Program.exe instead.
    struct Case { const char* exe; const char* own; const char* restart; };
    const Case cases[] = {
        {"C:\\Program Files\\Nimbex\\Nimbex.exe", "\"C:\\Program Files\\Nimbex\\Nimbex.exe\"",
         "\"C:\\Program Files\\Nimbex\\Nimbex.exe\" -CrashReport"},
        {"C:\\Nimbex\\Nimbex.exe", "C:\\Nimbex\\Nimbex.exe -autorun", "\"C:\\Nimbex\\Nimbex.exe\" -CrashReport"},
        // A restarted copy that crashes again (it runs normally without the
        // crash-report library) must not restart without end.
        {"C:\\Nimbex\\Nimbex.exe", "\"C:\\Nimbex\\Nimbex.exe\" -CrashReport", nullptr},
        {"C:\\Nimbex\\Nimbex.exe", "Nimbex.exe -CrashReport -autorun", nullptr},
    };
    for (const Case& c : cases) {
        char line[600] = "untouched";
        bool restart = ComposeRestartCommandLine(c.exe, c.own, line, sizeof(line));
        EXPECT_EQ(restart, c.restart != nullptr) << c.own;
        if (c.restart) {
            EXPECT_STREQ(line, c.restart) << c.own;
        }
    }
    char small[24];
    EXPECT_FALSE(ComposeRestartCommandLine("C:\\Nimbex\\Nimbex.exe", "", small, sizeof(small)));
}

struct GateRun {
    CrashReportGate gate;
    volatile LONG waiterDone = 0;
    CrashReportGate::Entry waiterEntry = CrashReportGate::kWrite;
};

DWORD WINAPI CrashMeanwhile(void* param) {
    auto* run = static_cast<GateRun*>(param);
    run->waiterEntry = run->gate.Enter();
    InterlockedExchange(&run->waiterDone, 1);
    return 0;
}

TEST(CrashReportGate, OneWriterOthersWaitAndACrashInsideReturnsAtOnce) {
    // The one-shot flag was once tested and cleared apart, and a second
    // crashing thread returned at once, so the platform ended the process in
    // the middle of the first report.
    static GateRun run;
    ASSERT_TRUE(run.gate.Prepare());
    ASSERT_EQ(run.gate.Enter(), CrashReportGate::kWrite);
    HANDLE other = CreateThread(nullptr, 0, &CrashMeanwhile, &run, 0, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(WaitForSingleObject(other, 300), (DWORD)WAIT_TIMEOUT) << "the other thread waits for the report";
    EXPECT_EQ(run.waiterDone, 0);
    EXPECT_EQ(run.gate.Enter(), CrashReportGate::kReentered) << "a crash while writing does not wait for itself";
    run.gate.Finish();
    EXPECT_EQ(WaitForSingleObject(other, 30000), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(run.waiterEntry, CrashReportGate::kWaited);
    CloseHandle(other);
}

TEST(CrashReportGate, AWriterThatNeverFinishesIsWaitedForOnlySoLong) {
    // A second crashing thread once waited without bound: with the writer
    // stuck on a lock the second one held, the process hung hidden.
    static GateRun run;
    ASSERT_TRUE(run.gate.Prepare(200));
    ASSERT_EQ(run.gate.Enter(), CrashReportGate::kWrite);  // and never finishes
    HANDLE other = CreateThread(nullptr, 0, &CrashMeanwhile, &run, 0, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(WaitForSingleObject(other, 30000), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(run.waiterEntry, CrashReportGate::kGaveUp);
    CloseHandle(other);
}

TEST(ModuleVersion, ReadFromTheShippedProgram) {
    static unsigned char scratch[64 * 1024];
    ModuleVersion version;
    ASSERT_TRUE(ReadModuleVersion(DistFile("Nimbex.exe").c_str(), &version, scratch, sizeof(scratch)));
    EXPECT_STREQ(version.szCompany, "Korvel");
    EXPECT_STREQ(version.szProduct, "Nimbex");
    EXPECT_STREQ(version.szDescription, "Nimbex");
    char fileVersion[32], productVersion[32];
    const WORD* f = version.fileVersion;
    const WORD* p = version.productVersion;
    wsprintfA(fileVersion, "%d.%d.%d.%d", f[0], f[1], f[2], f[3]);
    wsprintfA(productVersion, "%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
    EXPECT_STREQ(fileVersion, NIMBEX_VERSION_TEXT);
    EXPECT_STREQ(productVersion, NIMBEX_VERSION_TEXT);
    EXPECT_FALSE(ReadModuleVersion(DistFile("Language.ini").c_str(), &version, scratch, sizeof(scratch)));
    EXPECT_STREQ(version.szCompany, "");
    EXPECT_FALSE(ReadModuleVersion(DistFile("Nimbex.exe").c_str(), &version, scratch, 64))
        << "a resource larger than the buffer is not read";
}

// The user's folder for the crash files: local application data, else the
// temporary folder; and of the two folders, the one with the newer report.
class CrashFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char value[MAX_PATH] = {};
        if (GetEnvironmentVariableA("LOCALAPPDATA", value, MAX_PATH)) m_strLocal = value;
        CreateDirectoryA("C:\\nimbex_tests", nullptr);
        CreateDirectoryA(m_strRoot.c_str(), nullptr);
        SetEnvironmentVariableA("LOCALAPPDATA", m_strRoot.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("LOCALAPPDATA", m_strLocal.empty() ? nullptr : m_strLocal.c_str());
        for (const std::string& report : {GetProgramDir() + "ERRORLOG.TXT", m_strRoot + "\\Nimbex\\ERRORLOG.TXT"})
            DeleteFileA(report.c_str());
        RemoveDirectoryA((m_strRoot + "\\Nimbex").c_str());
        RemoveDirectoryA(m_strRoot.c_str());
    }
    // A report in folder, written `age` minutes ago.
    static void WriteReportAged(const std::string& folder, int age) {
        CreateDirectoryA(folder.c_str(), nullptr);
        const std::string path = folder + "ERRORLOG.TXT";
        WriteFileBytes(path, "Nimbex caused");
        HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER when = {{now.dwLowDateTime, now.dwHighDateTime}};
        when.QuadPart -= (ULONGLONG)age * 60 * 10000000;
        FILETIME written = {when.LowPart, when.HighPart};
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    }
    std::string m_strLocal, m_strRoot = "C:\\nimbex_tests\\crash files test";
};

TEST_F(CrashFilesTest, FallbackFolderIsTheUsersOwnOrTheTemporaryOne) {
    char folder[MAX_PATH] = {};
    ASSERT_TRUE(CrashFallbackFolder(folder, sizeof(folder)));
    EXPECT_EQ(std::string(folder), m_strRoot + "\\Nimbex\\");
    char small[12];
    EXPECT_FALSE(CrashFallbackFolder(small, sizeof(small))) << "too small a buffer";

    SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    ASSERT_TRUE(CrashFallbackFolder(folder, sizeof(folder)));
    EXPECT_EQ(std::string(folder), std::string(temp) + "Nimbex\\");
}

TEST_F(CrashFilesTest, ReportModeLooksWhereTheNewerReportIs) {
    const std::string fallback = m_strRoot + "\\Nimbex\\";
    EXPECT_EQ(CrashFilesFolder(), "") << "no report anywhere";
    WriteReportAged(fallback, 10);
    EXPECT_EQ(CrashFilesFolder(), fallback);
    WriteReportAged(GetProgramDir(), 20);   // an old report beside a folder that became read-only
    EXPECT_EQ(CrashFilesFolder(), fallback);
    WriteReportAged(GetProgramDir(), 1);
    EXPECT_EQ(CrashFilesFolder(), GetProgramDir());
}

}  // namespace
