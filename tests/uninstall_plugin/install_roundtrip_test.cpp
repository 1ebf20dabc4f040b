// This build's NimbexSetup.exe (amd64, or the shipped x86-ansi one with the
// 32-bit plug-in) installed and uninstalled for real in the Wine
// prefix: once silently into a folder given by /D=, once into the default
// folder with the uninstall window driven by its control names. Each leaves no
// file, registry value or Run value behind, a running copy included; what is
// still in use at the end goes at the next restart, and the window says so. A
// folder too long for the program is refused.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ansi_text.h"
#include "install_main_wnd.h"
#include "registry_store.h"
#include "screen_reader.h"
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

// Where a crash in a folder that cannot be written leaves its report.
std::string UserCrashFolder() { return CommonFolder(CSIDL_LOCAL_APPDATA) + "\\Nimbex"; }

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

// Starts a program; its process handle, or nullptr.
HANDLE StartProcess(const std::string& commandLine) {
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Starts a program and, unless it is left running, waits for its exit code.
DWORD StartProgram(const std::string& commandLine, bool wait = true) {
    HANDLE process = StartProcess(commandLine);
    if (!process) return 0xFFFFFFFF;
    DWORD code = 0;
    if (wait && WaitForSingleObject(process, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

// The program opens its files by full path within MAX_PATH: the folder, a
// backslash and its longest path below it (21 characters: TandrixStarterDll.dll,
// skin\skin_new.zip.bad) leave 237 characters for the folder.
constexpr size_t kLongestFolder = MAX_PATH - 1 - 1 - 21;
const char kLongFolderRoot[] = "C:\\nx long folder";

// A folder below kLongFolderRoot whose path has exactly `length` characters.
std::string FolderOfLength(size_t length) {
    std::string dir = kLongFolderRoot;
    while (dir.size() < length) dir += (dir.size() % 40 == 0) ? '\\' : 'd';
    if (dir.back() == '\\') dir.back() = 'd';
    return dir;
}

void RemoveFolderChain(std::string dir, const std::string& root) {
    while (dir.size() >= root.size()) {
        RemoveDirectoryA(dir.c_str());
        size_t slash = dir.rfind('\\');
        if (slash == std::string::npos) break;
        dir.resize(slash);
    }
}

// The program's main window once its process runs, or nullptr after timeoutMs.
HWND WaitForMainWindowOf(HANDLE process, DWORD timeoutMs) {
    DWORD id = GetProcessId(process);
    for (DWORD waited = 0; waited <= timeoutMs; waited += 100, Sleep(100)) {
        HWND window = nullptr;
        while ((window = FindWindowExA(nullptr, window, "CKRMainDlg", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == id) return window;
        }
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

// Asked of the control itself: another process's edit keeps its text apart.
BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
    char text[1024] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    *reinterpret_cast<std::string*>(texts) += std::string(text) + "\n";
    return TRUE;
}

// The texts of a window's child windows (a message box's text is one of them).
std::string WindowTextsUnder(HWND window) {
    std::string texts;
    EnumChildWindows(window, &CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Where the system keeps what it removes at the next restart.
const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
std::string PendingRemovals() {
    char value[16384] = {};
    DWORD size = sizeof(value) - 2;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kSessionManagerKey, "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS)
        return "";
    std::string text(value, size);
    for (char& c : text)
        if (c == '\0') c = '\n';
    return text;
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
// The keys go after the folder, so the folder is listed only once they are
// gone: Wine opens a listed folder without delete sharing, and a listing at
// the instant of the uninstaller's RMDir puts the folder off to the restart.
bool UninstallDone(const std::string& dir) {
    std::string run;
    if (KeyExists(kProgramKey) || KeyExists(kUninstallKey) || ReadRegistryString(kRunKey, "Nimbex", run))
        return false;
    std::vector<std::string> left = FolderEntries(dir);
    return left.empty() || (left.size() == 1 && left[0] == "recorded_commands.txt");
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
        CreateDirectoryA(UserCrashFolder().c_str(), nullptr);   // a crash where the folder was read-only
        WriteFileBytes(UserCrashFolder() + "\\ERRORLOG.TXT", "Nimbex caused");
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
        EXPECT_FALSE(FileExists(UserCrashFolder()));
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

namespace {

// Fault mended: the uninstaller asked a running copy to exit and removed the
// files 2.5 s later, while the copy took about 4 s to end: its program and
// folder stayed behind under a finished page that said all was removed. The
// copy runs from the longest folder the installer accepts, which shows that
// the program runs there.
TEST_F(InstallRoundTripTest, UninstallWaitsForARunningCopyInTheLongestAcceptedFolder) {
    const std::string dir = FolderOfLength(kLongestFolder);
    Install(dir, false);
    const int pendingBefore = CountOf(PendingRemovals(), dir);
    SetEnvironmentVariableA("NIMBEX_STANDIN_SILENT", "1");
    HANDLE nimbex = StartProcess("\"" + dir + "\\Nimbex.exe\" -autorun");
    ASSERT_NE(nimbex, nullptr);
    EXPECT_NE(WaitForMainWindowOf(nimbex, 60000), nullptr) << "the program runs from a folder of " << dir.size();

    ASSERT_EQ(StartProgram("\"" + dir + "\\uninst.exe\" /S", false), 0u);
    EXPECT_TRUE(WaitForUninstall(dir)) << FolderEntries(dir).size() << " files left";
    EXPECT_EQ(WaitForSingleObject(nimbex, 0), WAIT_OBJECT_0) << "the running copy ended first";
    ExpectNothingLeft(dir, "");
    EXPECT_EQ(CountOf(PendingRemovals(), dir), pendingBefore)
        << "nothing left for the restart; pending now:\n" << PendingRemovals();
    if (WaitForSingleObject(nimbex, 0) != WAIT_OBJECT_0) TerminateProcess(nimbex, 1);
    CloseHandle(nimbex);
    RemoveFolderChain(dir, kLongFolderRoot);
}

// What is still in use when the files go is removed at the next restart, and
// the finished page says so instead of "removed".
TEST_F(InstallRoundTripTest, AFileStillInUseGoesAtTheRestartAndTheFinishedPageSaysSo) {
    Install(kDefaultDir, true);
    const std::string pendingBefore = PendingRemovals();
    const std::string held = kDefaultDir + "\\Nimbex.exe";
    HANDLE hold = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    POINT uninstall = UninstallControlCentre(kAskPage, "UninstallBtn");
    POINT finish = UninstallControlCentre(kFinishedPage, "UnInstallFinish");

    StartProgram("\"" + kDefaultDir + "\\uninst.exe\"", false);
    HWND window = FindUninstallWindow(60000);
    ASSERT_NE(window, nullptr);
    PostClick(window, uninstall);

    const std::string saying = u8"Nimbex 已卸载。部分文件正在使用中，将在电脑重新启动后删除。";
    CoInitialize(nullptr);
    bool said = false;
    for (int i = 0; i < 600 && !said && IsWindow(window); ++i, Sleep(100))
        for (const AccNode& node : AccTree(window)) said = said || node.name == saying;
    EXPECT_TRUE(said) << AccTreeText(AccTree(window));
    const std::string pending = PendingRemovals();
    EXPECT_NE(pending.find(held), std::string::npos) << pending;
    EXPECT_NE(pending.find(kDefaultDir + "\\\n"), std::string::npos) << "the folder too: " << pending;
    EXPECT_EQ(FolderEntries(kDefaultDir), std::vector<std::string>{"Nimbex.exe"});
    EXPECT_FALSE(KeyExists(kUninstallKey));
    for (int i = 0; i < 300 && IsWindow(window); ++i, Sleep(100)) PostClick(window, finish);
    EXPECT_FALSE(IsWindow(window));
    CoUninitialize();

    CloseHandle(hold);
    DeleteFileA(held.c_str());
    ExpectNothingLeft(kDefaultDir, "");
    RemoveDirectoryA(ProgramFilesDir("\\Korvel").c_str());
    // The prefix is never restarted between tests: take back what was scheduled.
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        if (pendingBefore.empty()) {
            RegDeleteValueA(key, "PendingFileRenameOperations");
        } else {
            std::string value = pendingBefore;
            for (char& c : value)
                if (c == '\n') c = '\0';
            RegSetValueExA(key, "PendingFileRenameOperations", 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(value.data()), (DWORD)value.size());
        }
        RegCloseKey(key);
    }
}

// Fault mended: a 250-character folder was accepted, and the program then
// could not load its libraries there.
TEST_F(InstallRoundTripTest, AFolderTooLongForTheProgramIsRefused) {
    const std::string dir = FolderOfLength(kLongestFolder + 1);
    EXPECT_EQ(StartProgram("\"" + DistFile("NimbexSetup.exe") + "\" /S /D=" + dir), 2u) << "silent: an error";
    EXPECT_FALSE(FileExists(dir + "\\Nimbex.exe"));
    EXPECT_FALSE(KeyExists(kUninstallKey));

    // The folder page says why and stays.
    HANDLE setup = StartProcess("\"" + DistFile("NimbexSetup.exe") + "\" /D=" + dir);
    ASSERT_NE(setup, nullptr);
    HWND page = WaitForDialog();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return WindowTextsUnder(page).find(dir) != std::string::npos; }, 30000,
                          [] { Sleep(100); }))
        << WindowTextsUnder(page);
    PostMessageA(page, WM_COMMAND, IDOK, 0);   // the page's Next
    HWND box = WaitForDialog(page);
    ASSERT_NE(box, nullptr) << "a message";
    EXPECT_NE(WindowTextsUnder(box).find(UiText(u8"安装路径过长")), std::string::npos) << WindowTextsUnder(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return !IsWindow(box); }, 10000, [] { Sleep(100); });
    EXPECT_NE(WindowTextsUnder(page).find(dir), std::string::npos) << "still the folder page: " << WindowTextsUnder(page);
    EXPECT_FALSE(FileExists(dir + "\\Nimbex.exe"));
    TerminateProcess(setup, 1);
    WaitForSingleObject(setup, 10000);
    CloseHandle(setup);
    EXPECT_FALSE(KeyExists(kUninstallKey));
    RemoveFolderChain(dir, kLongFolderRoot);
}

}  // namespace
