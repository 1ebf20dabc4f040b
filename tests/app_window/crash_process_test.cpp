#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

#include "nimbex_process.h"
#include "test_support.h"

namespace {

constexpr DWORD kCrashTimeoutMs = 180000;  // report, minidump and Wine's debugger, on a busy machine
constexpr const char* kWineDbgKey = "Software\\Wine\\WineDbg";
// What a restart with the path unquoted would start for "C:\nimbex_tests\crash report\Nimbex.exe".
constexpr const char* kDecoy = "C:\\nimbex_tests\\crash.exe";

// The report's layout for the build under test: the shipped i686 one runs too.
struct ReportLayout {
    const char* codeSegment;
    const char* zero;  // address 0 in the report's width
    const char* di;
    const char* ip;
    const char* imageBase;
};
#ifdef _WIN64
constexpr ReportLayout kLayout = {"0033", "0000000000000000", "RDI", "RIP", "0000000140000000"};
#else
constexpr ReportLayout kLayout = {"0023", "00000000", "EDI", "EIP", "00400000"};
#endif

// Nimbex.exe processes started by parentId that still run.
std::vector<DWORD> RunningChildCopies(DWORD parentId) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == parentId && lstrcmpiA(entry.szExeFile, "Nimbex.exe") == 0)
            ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}


// Nimbex started with NIMBEX_TEST_CRASH=write0 writes to address 0 once its
// window is shown. The stand-ins record their calls in the install folder.
class CrashProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Wine's debugger, which plays the platform's crash handling, would
        // otherwise wait on its crash dialog.
        RegCreateKeyExA(HKEY_CURRENT_USER, kWineDbgKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hWineDbg, nullptr);
        m_bHadDialogSetting = RegQueryValueExA(m_hWineDbg, "ShowCrashDialog", nullptr, nullptr, nullptr, nullptr) ==
                              ERROR_SUCCESS;
        DWORD off = 0;
        RegSetValueExA(m_hWineDbg, "ShowCrashDialog", 0, REG_DWORD, (const BYTE*)&off, sizeof(off));
        SetEnvironmentVariableA("NIMBEX_TEST_CRASH", "write0");
        SetEnvironmentVariableA("NIMBEX_STANDIN_SILENT", "1");
    }
    void TearDown() override {
        if (!m_bHadDialogSetting) RegDeleteValueA(m_hWineDbg, "ShowCrashDialog");
        RegCloseKey(m_hWineDbg);
        SetEnvironmentVariableA("NIMBEX_TEST_CRASH", nullptr);
        SetEnvironmentVariableA("NIMBEX_STANDIN_LOG", nullptr);
        remove(kDecoy);
    }
    static std::string RecordCalls(const NimbexInstall& install) {
        std::string log = install.Dir() + "\\standin_calls.txt";
        SetEnvironmentVariableA("NIMBEX_STANDIN_LOG", log.c_str());
        return log;
    }
    // The stand-in's log once it holds `line`, or what it holds after timeoutMs.
    static std::string WaitForCall(const std::string& log, const std::string& line, DWORD timeoutMs) {
        std::string calls;
        WaitUntil([&] { return (calls = ReadFileBytes(log)).find(line) != std::string::npos; }, timeoutMs,
                  [] { Sleep(50); });
        return calls;
    }

private:
    HKEY m_hWineDbg = nullptr;
    bool m_bHadDialogSetting = false;
};

TEST_F(CrashProcessTest, CrashLeavesReportAndDumpAndRestartsInReportMode) {
    // A blank in the folder, and beside it what an unquoted restart would start.
    NimbexInstall install("crash report");
    WriteFileBytes(kDecoy, "not a program");
    const std::string log = RecordCalls(install);
    {
        NimbexProcess nimbex(install, "");
        ASSERT_TRUE(nimbex.WaitForExit(kCrashTimeoutMs));
    }

    const std::string report = ReadFileBytes(install.Dir() + "\\ERRORLOG.TXT");
    const std::string exe = install.Dir() + "\\Nimbex.exe";
    EXPECT_EQ(report.rfind(std::string("Nimbex caused an Access Violation (0xc0000005) \r\nin module Nimbex.exe at ") +
                               kLayout.codeSegment + ":",
                           0),
              0u)
        << report.substr(0, 400);
    for (const std::string& line : std::vector<std::string>{
             "\r\nError occurred at ", "\r\n" + exe + ", run by ", "\r\nOperating system:  ",
             std::string(" MBytes user address space free.\r\n\r\n\r\nWrite to location ") + kLayout.zero +
                 " caused an access violation.\r\n\r\nContext:\r\n" + kLayout.di + ":    0x",
             std::string("\r\n") + kLayout.ip + ":    0x",
             std::string("\r\n\r\nBytes at CS:") + kLayout.ip + ":\r\n", "\r\n\r\nStack:\r\n0x",
             "\r\n" + exe + "\r\nImage Base: 0x" + kLayout.imageBase + "  Image Size: 0x",
             "   Company:    Korvel\r\n   Product:    Nimbex\r\n", "\\kernel32.dll\r\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line;
    }
    // The registers' values have the width of the build's addresses.
    const std::string ipLabel = std::string("\r\n") + kLayout.ip + ":    0x";
    size_t ip = report.find(ipLabel);
    ASSERT_NE(ip, std::string::npos);
    ip += ipLabel.size();
    EXPECT_EQ(report.find(' ', ip) - ip, std::string(kLayout.zero).size()) << report.substr(ip, 40);
    const std::string end = "\r\n\r\n===== [end of ERRORLOG.TXT] =====\r\n";
    ASSERT_GT(report.size(), end.size());
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
    EXPECT_EQ(ReadFileBytes(install.Dir() + "\\CRASH.DMP").substr(0, 4), "MDMP");

    // The new copy hands its command line after the program name to the
    // crash-report library, which reports and quits.
    const std::string reported = "bShouldReportCrashAndQuit(\"-CrashReport\") report ERRORLOG.TXT CRASH.DMP\n";
    std::string calls = WaitForCall(log, reported, 60000);
    EXPECT_EQ(calls.rfind(reported), calls.size() - reported.size()) << calls;
    EXPECT_EQ(CountOf(calls, "bShouldReportCrashAndQuit"), 2) << calls;
}

// Fault mended: a crash in a program folder that cannot be written left no
// trace (no report, no dump, no report-mode start). Both now go to the user's
// own folder, where the report-mode start finds them.
TEST_F(CrashProcessTest, CrashInAFolderThatCannotBeWrittenReportsFromTheUsersFolder) {
    NimbexInstall install("read only", true);
    const std::string probe = install.Dir() + "\\probe.txt";
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        DeleteFileA(probe.c_str());
    }
    ASSERT_EQ(file, INVALID_HANDLE_VALUE) << "the folder refuses new files";
    char local[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("LOCALAPPDATA", local, MAX_PATH), 0u);
    const std::string fallback = std::string(local) + "\\Nimbex\\";
    const std::string report = fallback + "ERRORLOG.TXT", dump = fallback + "CRASH.DMP";
    DeleteFileA(report.c_str());
    DeleteFileA(dump.c_str());
    const std::string log = "C:\\nimbex_tests\\read only calls.txt";
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("NIMBEX_STANDIN_LOG", log.c_str());
    {
        NimbexProcess nimbex(install, "");
        ASSERT_TRUE(nimbex.WaitForExit(kCrashTimeoutMs));
    }

    EXPECT_FALSE(FileExists(install.Dir() + "\\ERRORLOG.TXT"));
    EXPECT_EQ(ReadFileBytes(report).rfind("Nimbex caused an Access Violation", 0), 0u) << ReadFileBytes(report).substr(0, 200);
    EXPECT_EQ(ReadFileBytes(dump).substr(0, 4), "MDMP");
    const std::string reported =
        "bShouldReportCrashAndQuit(\"-CrashReport\") report " + report + " " + dump + "\n";
    const std::string calls = WaitForCall(log, reported, 60000);
    EXPECT_NE(calls.find(reported), std::string::npos) << calls;
    DeleteFileA(report.c_str());
    DeleteFileA(dump.c_str());
    RemoveDirectoryA(fallback.c_str());
    DeleteFileA(log.c_str());
}

TEST_F(CrashProcessTest, RestartedCopyThatCrashesAgainDoesNotRestart) {
    // Without the crash-report library a report-mode start runs normally; a
    // crash then once restarted the program without end.
    NimbexInstall install("crash again");
    install.RemoveFile("CrashReport.dll");
    const std::string log = RecordCalls(install);
    NimbexProcess nimbex(install, "-CrashReport");
    ASSERT_TRUE(nimbex.WaitForExit(kCrashTimeoutMs));

    EXPECT_EQ(ReadFileBytes(install.Dir() + "\\ERRORLOG.TXT").rfind("Nimbex caused an Access Violation", 0), 0u)
        << "the second crash is reported too";
    EXPECT_TRUE(RunningChildCopies(nimbex.Id()).empty());
    EXPECT_EQ(CountOf(ReadFileBytes(log), "GetAuDllIdentity"), 1) << "one start only";
}

}  // namespace
