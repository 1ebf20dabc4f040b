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

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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
        std::string calls = ReadFileBytes(log);
        for (DWORD waited = 0; calls.find(line) == std::string::npos && waited < timeoutMs; waited += 200) {
            Sleep(200);
            calls = ReadFileBytes(log);
        }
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
    EXPECT_EQ(report.rfind("Nimbex caused an Access Violation (0xc0000005) \r\nin module Nimbex.exe at 0033:", 0), 0u)
        << report.substr(0, 400);
    for (const std::string& line : std::vector<std::string>{
             "\r\nError occurred at ", "\r\n" + exe + ", run by ", "\r\nOperating system:  ",
             " MBytes user address space free.\r\n\r\n\r\n"
             "Write to location 0000000000000000 caused an access violation.\r\n\r\nContext:\r\nRDI:    0x",
             "\r\nRIP:    0x", "\r\n\r\nBytes at CS:RIP:\r\n", "\r\n\r\nStack:\r\n0x",
             "\r\n" + exe + "\r\nImage Base: 0x0000000140000000  Image Size: 0x",
             "   Company:    Korvel\r\n   Product:    Nimbex\r\n", "\\kernel32.dll\r\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line;
    }
    const std::string end = "\r\n\r\n===== [end of ERRORLOG.TXT] =====\r\n";
    ASSERT_GT(report.size(), end.size());
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
    EXPECT_EQ(ReadFileBytes(install.Dir() + "\\CRASH.DMP").substr(0, 4), "MDMP");

    // The new copy hands its command line after the program name to the
    // crash-report library, which reports and quits.
    const std::string reported = "bShouldReportCrashAndQuit(\"-CrashReport\") report ERRORLOG.TXT CRASH.DMP\n";
    std::string calls = WaitForCall(log, reported, 60000);
    EXPECT_EQ(calls.rfind(reported), calls.size() - reported.size()) << calls;
    EXPECT_EQ(Count(calls, "bShouldReportCrashAndQuit"), 2u) << calls;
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
    EXPECT_EQ(Count(ReadFileBytes(log), "GetAuDllIdentity"), 1u) << "one start only";
}

}  // namespace
