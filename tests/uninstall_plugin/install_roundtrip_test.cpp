// This build's NimbexSetup.exe (amd64, or the shipped x86-ansi one with the
// 32-bit plug-in) installed and uninstalled for real in the Wine
// prefix: once silently into a folder given by /D=, once into the default
// folder with the uninstall window driven by its control names. Each leaves no
// file, registry value or Run value behind.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "install_main_wnd.h"
#include "registry_store.h"
#include "test_support.h"
#include "uninstall_driver.h"

namespace {

const char kProgramKey[] = "SOFTWARE\\Korvel\\Nimbex";
const char kVendorKey[] = "SOFTWARE\\Korvel";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nimbex";
// The installer's default folder: the program files folder of this build's
// architecture ("Program Files (x86)" for the 32-bit one on a 64-bit system).
std::string ProgramFilesDir(const char* below) {
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path);
    return std::string(path) + below;
}
const std::string kDefaultDir = ProgramFilesDir("\\Korvel\\Nimbex");

std::string CommonFolder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
    return path;
}

// The shortcuts for every user: the desktop's and the start menu folder.
std::vector<std::string> Shortcuts() {
    return {CommonFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Nimbex.lnk",
            CommonFolder(CSIDL_COMMON_PROGRAMS) + "\\Nimbex\\Nimbex.lnk"};
}

bool KeyExists(const char* path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Starts a program and, unless it is left running, waits for its exit code.
DWORD StartProgram(const std::string& commandLine, bool wait = true) {
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFFFFFF;
    DWORD code = 0;
    if (wait && WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

// The files left in a folder (names only); empty when the folder is gone.
std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Everything the installer and the program write is gone; what the test
// itself put into the folder (the record of the nxdiag double) may remain.
bool UninstallDone(const std::string& dir) {
    std::vector<std::string> left = FolderEntries(dir);
    bool filesGone = left.empty() || (left.size() == 1 && left[0] == "recorded_commands.txt");
    std::string run;
    return filesGone && !KeyExists(kProgramKey) && !KeyExists(kUninstallKey) &&
           !ReadRegistryString(kRunKey, "Nimbex", run);
}

class InstallRoundTripTest : public ::testing::Test {
protected:
    // Other tests of the prefix leave program values behind: start from none.
    void SetUp() override {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProgramKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProgramKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kVendorKey);   // only when empty
        DeleteRegistryValue(kRunKey, "Nimbex");
        ASSERT_FALSE(KeyExists(kProgramKey));
        vendorKeyBefore = KeyExists(kVendorKey);
    }

    void Install(const std::string& dir, bool defaultDir) {
        std::string line = "\"" + DistFile("NimbexSetup.exe") + "\" /S";
        if (!defaultDir) line += " /D=" + dir;   // last and unquoted, spaces and all
        ASSERT_EQ(StartProgram(line), 0u);
        for (const char* file : {"Nimbex.exe", "nxdiag.exe", "KRSetupSkinDll.dll", "Language.ini", "uninst.exe",
                                 "skin\\skin.zip"})
            EXPECT_TRUE(FileExists(dir + "\\" + file)) << file;
        EXPECT_FALSE(FileExists(dir + "\\skinview.exe")) << "a developer tool does not ship";
        std::string value;
        EXPECT_TRUE(ReadRegistryString(kProgramKey, "vendor", value));
        EXPECT_EQ(value, "korvel");
        EXPECT_TRUE(ReadRegistryString(kRunKey, "Nimbex", value));
        EXPECT_EQ(value, "\"" + dir + "\\Nimbex.exe\" -autorun");
        EXPECT_TRUE(KeyExists(kUninstallKey));
        for (const std::string& link : Shortcuts()) EXPECT_TRUE(FileExists(link)) << link;
    }

    // What a run of the program leaves: saved DNS servers, the adapter's key,
    // the switch under the fixed key, the host list, a skin update set aside.
    // nxdiag becomes a recording double, so a restore shows as its command line.
    void UseAsTheProgramWould(const std::string& dir) {
        WriteRegistryString(kProgramKey, "NotFirstStart", "1");
        WriteRegistryString(kProgramKey, "FirstDNS", "127.0.0.53");
        WriteRegistryString(kProgramKey, "SecondDNS", "127.0.0.54");
        WriteRegistryString(kProgramKey, "FlushDNS", "1");
        WriteRegistryString("SOFTWARE\\Korvel\\Nimbex\\VpnClient", "DeviceID", "tap0901");
        WriteFileBytes(dir + "\\host.ini", "[DNSNames]\r\n");
        WriteFileBytes(dir + "\\skin\\skin_new.zip.bad", "not a zip");
        ASSERT_TRUE(CopyFileA(WinPathFromUnix(NIMBEX_RECORDING_DOUBLE).c_str(), (dir + "\\nxdiag.exe").c_str(), FALSE));
    }

    // Polls while the uninstaller (which runs from a copy of itself) works.
    bool WaitForUninstall(const std::string& dir, bool* windowSeen = nullptr) {
        for (int i = 0; i < 1200; ++i) {
            if (windowSeen && FindUninstallWindow(0)) *windowSeen = true;
            if (UninstallDone(dir)) return true;
            Sleep(50);
        }
        return false;
    }

    void ExpectNothingLeft(const std::string& dir, const std::string& restored) {
        std::string record = ReadFileBytes(dir + "\\recorded_commands.txt");
        if (restored.empty())
            EXPECT_EQ(record, "") << "nothing restored";
        else
            EXPECT_NE(record.find(restored), std::string::npos) << record;
        DeleteFileA((dir + "\\recorded_commands.txt").c_str());
        RemoveDirectoryA(dir.c_str());
        EXPECT_TRUE(FolderEntries(dir).empty());
        EXPECT_FALSE(FileExists(dir));
        EXPECT_FALSE(KeyExists(kProgramKey));
        EXPECT_FALSE(KeyExists(kUninstallKey));
        if (!vendorKeyBefore) {
            EXPECT_FALSE(KeyExists(kVendorKey));
        }
        std::string run;
        EXPECT_FALSE(ReadRegistryString(kRunKey, "Nimbex", run));
        for (const std::string& link : Shortcuts()) EXPECT_FALSE(FileExists(link)) << link;
        EXPECT_FALSE(FileExists(CommonFolder(CSIDL_COMMON_PROGRAMS) + "\\Nimbex"));
    }

    bool vendorKeyBefore = false;
};

TEST_F(InstallRoundTripTest, SilentInstallIntoAChosenFolderAndSilentUninstall) {
    const std::string dir = "C:\\nx setup test\\Nimbex";
    Install(dir, false);
    UseAsTheProgramWould(dir);
    ASSERT_EQ(StartProgram("\"" + dir + "\\uninst.exe\" /S", false), 0u);
    bool windowSeen = false;
    EXPECT_TRUE(WaitForUninstall(dir, &windowSeen));
    EXPECT_FALSE(windowSeen) << "silent means no window";
    ExpectNothingLeft(dir, "");
    RemoveDirectoryA("C:\\nx setup test");
}

TEST_F(InstallRoundTripTest, WindowedUninstallDrivenByControlNames) {
    Install(kDefaultDir, true);
    UseAsTheProgramWould(kDefaultDir);
    POINT uninstall = UninstallControlCentre(kAskPage, "UninstallBtn");
    POINT finish = UninstallControlCentre(kFinishedPage, "UnInstallFinish");

    StartProgram("\"" + kDefaultDir + "\\uninst.exe\"", false);
    HWND window = FindUninstallWindow(60000);
    ASSERT_NE(window, nullptr) << "the uninstall window shows";
    PostClick(window, uninstall);

    // The offer to bring back the DNS servers, owned by the uninstall window.
    HWND question = nullptr;
    for (int i = 0; i < 600 && !question; ++i, Sleep(50)) question = FindWindowA("#32770", "Nimbex");
    ASSERT_NE(question, nullptr) << "the DNS restore is offered";
    EXPECT_EQ(GetWindow(question, GW_OWNER), window);
    PostMessageA(question, WM_COMMAND, IDYES, 0);

    EXPECT_TRUE(WaitForUninstall(kDefaultDir));
    EXPECT_TRUE(IsWindow(window)) << "the finished page waits for the user";
    for (int i = 0; i < 300 && IsWindow(window); ++i, Sleep(100)) PostClick(window, finish);
    EXPECT_FALSE(IsWindow(window));
    ExpectNothingLeft(kDefaultDir, "restore-dns 127.0.0.53 127.0.0.54");
    // The uninstaller leaves the vendor's folder when the record kept it from being empty.
    RemoveDirectoryA(ProgramFilesDir("\\Korvel").c_str());
}

}  // namespace

namespace {

// The uninstaller's own dialogs: its question box, then its main window.
HWND WaitForDialog(HWND other = nullptr) {
    for (int i = 0; i < 600; ++i, Sleep(50)) {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr)
            if (dialog != other && IsWindowVisible(dialog)) return dialog;
    }
    return nullptr;
}

TEST_F(InstallRoundTripTest, WithoutItsSkinTheUninstallerAsksPlainlyAndShowsItsOwnProgress) {
    Install(kDefaultDir, true);
    ASSERT_TRUE(DeleteFileA((kDefaultDir + "\\skin\\skin.zip").c_str()));

    StartProgram("\"" + kDefaultDir + "\\uninst.exe\"", false);
    HWND question = WaitForDialog();
    ASSERT_NE(question, nullptr) << "the uninstaller asks before it removes anything";
    EXPECT_EQ(FindUninstallWindow(0), nullptr);
    EXPECT_TRUE(FileExists(kDefaultDir + "\\Nimbex.exe"));
    PostMessageA(question, WM_COMMAND, IDYES, 0);

    EXPECT_TRUE(WaitForUninstall(kDefaultDir));
    HWND progress = WaitForDialog(question);
    ASSERT_NE(progress, nullptr) << "its own progress page";
    for (int i = 0; i < 100 && IsWindow(progress); ++i, Sleep(100)) PostMessageA(progress, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindow(progress));
    ExpectNothingLeft(kDefaultDir, "");
}

}  // namespace
