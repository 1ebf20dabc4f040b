/*
 * Runs Nimbex.exe as a separate process from a throwaway copy of the shipped files. NimbexInstall
 * builds C:\nimbex_tests\<name> from the NIMBEX_DIST folder, can lock it against new files with
 * the Unix immutable flag, and deletes it in its destructor. NimbexProcess starts the exe with
 * that folder as its working directory and kills it on destruction if it is still running.
 * Declaring the install before the process ends the process before its folder is deleted. Windows
 * of the child are found by polling EnumWindows with a WindowSearch, filtered by process id and
 * then by class name or by visible title.
 */
#include "nimbex_process.h"

#include "test_support.h"

namespace {

// Command id that ExitThroughTrayMenu posts as WM_COMMAND to the main window.
constexpr UINT kTrayExitCommand = 32774;

// Recursive copy that overwrites existing files and reports no errors; a missing source leaves
// only the empty target folder.
void CopyTree(const std::string& from, const std::string& to) {
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + "\\" + name, to + "\\" + name);
        else
            CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Files go first, then the emptied folder; RemoveDirectoryA removes only empty folders, so a file
// that cannot be deleted keeps its folder in place.
void DeleteTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

// The folder's Unix "immutable" flag, set or cleared through Wine's own way of
// running a Unix program. The tests run as root, for whom neither the
// read-only attribute (Wine ignores it on folders) nor Unix permissions stop a
// write; the flag stops everyone from creating files in the folder.
bool SetImmutable(const std::string& dir, bool on) {
    using SpawnFn = LONG(WINAPI*)(char* const* argv, int wait);
    using UnixNameFn = char*(CDECL*)(const WCHAR* dosName);
    // If either export is absent, the check below returns false and nothing changes.
    auto spawn = reinterpret_cast<SpawnFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
    auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    WCHAR wide[MAX_PATH] = {};
    if (!spawn || !unixName || !MultiByteToWideChar(CP_ACP, 0, dir.c_str(), -1, wide, MAX_PATH)) return false;
    char* path = unixName(wide);
    if (!path) return false;
    char program[] = "chattr";
    char flag[] = "+i";
    // Both directions use the same argv; only the sign changes, +i to set and -i to clear.
    if (!on) flag[0] = '-';
    char* argv[] = {program, flag, path, nullptr};
    // The wait argument is TRUE so the flag is in place before the caller continues; only exit
    // status 0 counts as success.
    LONG status = spawn(argv, TRUE);
    // The Unix name is freed with HeapFree once argv no longer needs it.
    HeapFree(GetProcessHeap(), 0, path);
    return status == 0;
}

// One EnumWindows pass: processId, together with either className or title, selects the window,
// and found carries the match back.
struct WindowSearch {
    DWORD processId;
    const char* className;
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    // Windows of other processes are skipped; returning TRUE keeps the enumeration going.
    if (owner != search->processId) return TRUE;
    char text[256] = {};
    if (search->className) {
        GetClassNameA(hwnd, text, sizeof(text));
        if (lstrcmpA(text, search->className) != 0) return TRUE;
    } else {
        // A dialog gets its title while it initialises and its texts after that; it shows
        // itself only once it is whole.
        GetWindowTextA(hwnd, text, sizeof(text));
        if (lstrcmpA(text, search->title) != 0 || !IsWindowVisible(hwnd)) return TRUE;
    }
    search->found = hwnd;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
}

HWND WaitForWindow(WindowSearch search, DWORD timeoutMs, DWORD stepMs = 100) {
    // Only the sleeps are counted, so enumeration time adds to the real wait; with 30000 ms in
    // steps of 100 ms that is up to 301 looks.
    for (DWORD waited = 0; waited <= timeoutMs; waited += stepMs) {
        search.found = nullptr;
        EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(stepMs);
    }
    return nullptr;
}

}  // namespace

NimbexInstall::NimbexInstall(const std::string& name, bool readOnly)
    : m_strDir("C:\\nimbex_tests\\" + name), m_bReadOnly(readOnly) {
    CreateDirectoryA("C:\\nimbex_tests", nullptr);
    // On a folder that does not exist yet, chattr fails and the result is ignored.
    if (readOnly) SetImmutable(m_strDir, false);   // left by a run that did not end
    DeleteTree(m_strDir);
    CopyTree(WinPathFromUnix(EnvText("NIMBEX_DIST")), m_strDir);
    // Locked only after the copy, so the shipped files are in place but no new file can be
    // created.
    if (readOnly) SetImmutable(m_strDir, true);
}

NimbexInstall::~NimbexInstall() {
    // Unlocked first, because the immutable flag would also stop DeleteTree from removing the
    // files.
    if (m_bReadOnly) SetImmutable(m_strDir, false);
    DeleteTree(m_strDir);
}

void NimbexInstall::RemoveFile(const char* name) const {
    DeleteFileA((m_strDir + "\\" + name).c_str());
}

NimbexProcess::NimbexProcess(const NimbexInstall& install, const std::string& args) {
    std::string exe = install.Dir() + "\\Nimbex.exe";
    // The exe path is repeated as the first word of the command line; CreateProcessA may write
    // into that buffer, which is why it is a mutable string.
    std::string commandLine = exe + (args.empty() ? "" : " " + args);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    // On failure m_info is zeroed, so Started() is false and the destructor does nothing.
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        install.Dir().c_str(), &startup, &m_info))
        m_info = {};
}

NimbexProcess::~NimbexProcess() {
    if (!m_info.hProcess) return;
    // A process that is still running is killed with exit code 99 and given up to 5 s to end
    // before the handles are closed.
    if (!WaitForExit(0)) TerminateProcess(m_info.hProcess, 99);
    WaitForExit(5000);
    CloseHandle(m_info.hProcess);
    CloseHandle(m_info.hThread);
}

HWND NimbexProcess::WaitForMainWindow(DWORD timeoutMs) const {
    HWND window = WaitForWindow({m_info.dwProcessId, "CKRMainDlg", nullptr, nullptr}, timeoutMs);
    // Start-up shows or hides the window after creating it: wait for its message loop.
    if (window) WaitForInputIdle(m_info.hProcess, timeoutMs);
    return window;
}

HWND NimbexProcess::WaitForMainWindowCreated(DWORD timeoutMs) const {
    // Polls every 10 ms instead of 100 so the window is caught soon after it exists.
    return WaitForWindow({m_info.dwProcessId, "CKRMainDlg", nullptr, nullptr}, timeoutMs, 10);
}

bool NimbexProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
    // False both for a process that never started and for one still running after timeoutMs.
    if (!m_info.hProcess || WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    if (exitCode) GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

bool NimbexProcess::ExitThroughTrayMenu(HWND mainWindow) const {
    PostMessageA(mainWindow, WM_COMMAND, kTrayExitCommand, 0);
    // The process gets up to 30 s to end after the posted command.
    return WaitForExit(30000);
}

HWND WaitForWindowTitled(DWORD processId, const std::string& title, DWORD timeoutMs) {
    // The title must match exactly and the window must be visible.
    return WaitForWindow({processId, nullptr, title.c_str(), nullptr}, timeoutMs);
}
