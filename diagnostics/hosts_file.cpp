/*
 * Locates, reads and edits the system hosts file. ReadHostsFile reads it in shared mode through
 * ReadOpenFile, with a size cap. CommentOutHostsLinesRead opens it for writing while letting
 * others only read, and rereads it to confirm the requested lines are still there. It then writes
 * a timestamped backup from what it read and rewrites the file with those lines commented out. If
 * that write fails part way, it tries to put the old bytes back. FileHandle closes every handle
 * these paths open.
 */
#include "hosts_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "diag_log.h"
#include "registry_store.h"

namespace {

constexpr const char* kTcpipParametersKey = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

// Owns one Win32 file handle and closes it when it goes out of scope; Close lets a caller release
// it early.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_hFile(handle) {}
    ~FileHandle() {
        if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_hFile; }
    bool Valid() const { return m_hFile != INVALID_HANDLE_VALUE; }
    void Close() {
        if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_hFile;
};

// Writes bytes at the start of file and ends the file there; written says how
// many reached it before a failure.
bool Rewrite(HANDLE file, const std::string& bytes, size_t& written) {
    written = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    while (written < bytes.size()) {
        // Writes at most 1048576 bytes per call so the count fits a DWORD; a call that writes
        // nothing is a failure, not a retry.
        DWORD chunk = (DWORD)std::min<size_t>(bytes.size() - written, 1u << 20), done = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) return false;
        written += done;
    }
    // Truncating at the write position drops the old tail when the new content is shorter.
    return SetEndOfFile(file) != FALSE;
}

HostsRead ReadOpenFile(HANDLE file, std::string& content) {
    content.clear();
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) return HostsRead::Unreadable;
    // Checked before allocating, so an oversized file is never read into memory.
    if (size.QuadPart > (LONGLONG)kMaxHostsBytes) return HostsRead::TooLarge;
    content.resize((size_t)size.QuadPart);
    size_t done = 0;
    while (done < content.size()) {
        DWORD got = 0;
        if (!ReadFile(file, &content[done], (DWORD)(content.size() - done), &got, nullptr)) {
            content.clear();
            return HostsRead::Unreadable;
        }
        // A file that shrank after its size was taken ends the loop early, and the resize below
        // keeps only the bytes read.
        if (got == 0) break;
        done += got;
    }
    content.resize(done);
    return HostsRead::Read;
}

// How many backup names one second offers: "<stamp>.bak", then "<stamp>-2.bak"
// up to "<stamp>-99.bak".
constexpr int kBackupNames = 99;

// bytes written whole under the first backup name of this second that is
// free; a part-written copy is removed. backup is empty when none was made.
bool WriteBackup(const std::string& path, const std::string& bytes, std::string& backup) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    snprintf(stamp, sizeof(stamp), ".%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    for (int n = 1; n <= kBackupNames; ++n) {
        backup = path + stamp + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".bak";
        FileHandle file(CreateFileA(backup.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!file.Valid()) {
            const DWORD error = GetLastError();
            // CREATE_NEW refuses an existing name, so a taken name moves on to the next counter;
            // any other error stops the backup.
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            WriteLog("hosts file backup %s cannot be created: %lu\n", backup.c_str(), (unsigned long)error);
            backup.clear();
            return false;
        }
        size_t written = 0;
        if (Rewrite(file.Get(), bytes, written)) return true;
        WriteLog("hosts file backup %s write failed: %lu\n", backup.c_str(), (unsigned long)GetLastError());
        // The handle is closed before deleting, because it was opened with no sharing and would
        // block the delete.
        file.Close();
        DeleteFileA(backup.c_str());
        backup.clear();
        return false;
    }
    WriteLog("hosts file backup: every name of this second is taken (%s)\n", backup.c_str());
    backup.clear();
    return false;
}

// Why the file could not be opened for writing: first whether it still holds
// the lines at all, then what kept it from us.
HostsFixResult NotOpened(const std::string& path, const std::string& domain, const std::vector<HostsLine>& lines,
                         DWORD error) {
    WriteLog("hosts file %s cannot be written: %lu\n", path.c_str(), (unsigned long)error);
    std::string content;
    switch (ReadHostsFile(path, content)) {
    case HostsRead::Read: break;
    case HostsRead::Unreadable: return HostsFixResult::Unreadable;
    // A missing or oversized file no longer holds the lines as they were read, so it counts as
    // changed.
    default: return HostsFixResult::Changed;
    }
    if (!HostsLinesStillThere(content, domain, lines)) return HostsFixResult::Changed;
    // Only when the lines are still there does the open error decide the result.
    switch (error) {
    case ERROR_ACCESS_DENIED: return HostsFixResult::ReadOnly;
    case ERROR_SHARING_VIOLATION: return HostsFixResult::InUse;
    default: return HostsFixResult::Unreadable;
    }
}

}  // namespace

std::string SystemHostsPath() {
    std::string folder;
    if (ReadRegistryString(kTcpipParametersKey, "DataBasePath", folder) && !folder.empty()) {
        char expanded[MAX_PATH] = {};
        DWORD length = ExpandEnvironmentStringsA(folder.c_str(), expanded, MAX_PATH);
        // ExpandEnvironmentStringsA returns the size needed including the terminator, so a value
        // above MAX_PATH means the expansion did not fit and the system folder is used instead.
        if (length > 0 && length <= MAX_PATH) return std::string(expanded) + "\\hosts";
    }
    char system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "C:\\Windows\\System32\\drivers\\etc\\hosts";
    return std::string(system) + "\\drivers\\etc\\hosts";
}

HostsRead ReadHostsFile(const std::string& path, std::string& content) {
    content.clear();
    // Read and write sharing are allowed so this read does not get in the way of other programs
    // using the file.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return HostsRead::Missing;
        WriteLog("hosts file %s cannot be opened: %lu\n", path.c_str(), (unsigned long)error);
        return HostsRead::Unreadable;
    }
    return ReadOpenFile(file.Get(), content);
}

HostsFixResult CommentOutHostsLinesRead(const std::string& path, const std::string& domain,
                                        const std::vector<HostsLine>& lines, std::string& backupPath) {
    backupPath.clear();
    // With no lines there is nothing to do, and the file is not opened.
    if (lines.empty()) return HostsFixResult::NothingToFix;
    // Others may go on reading, but no one writes until we are done: what is
    // compared below is what gets written.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return NotOpened(path, domain, lines, GetLastError());
    std::string content;
    switch (ReadOpenFile(file.Get(), content)) {
    case HostsRead::Read: break;
    // A file that grew past the size cap cannot hold the same content, so it counts as changed.
    case HostsRead::TooLarge: return HostsFixResult::Changed;
    default: return HostsFixResult::Unreadable;
    }
    if (!HostsLinesStillThere(content, domain, lines)) {
        WriteLog("hosts file %s changed since it was read: nothing changed\n", path.c_str());
        return HostsFixResult::Changed;
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Checked after the reread, so a file that changed is reported as Changed first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return HostsFixResult::ReadOnly;
    // The copy is written from what was read: the file is ours until the end.
    if (!WriteBackup(path, content, backupPath)) return HostsFixResult::NoBackup;
    std::vector<int> numbers;
    // Only the line numbers are passed on; the lines' text was already matched against the content
    // above.
    for (const HostsLine& line : lines) numbers.push_back(line.number);
    size_t written = 0;
    if (!Rewrite(file.Get(), CommentOutHostsLines(content, numbers), written)) {
        WriteLog("hosts file %s write failed: %lu, backup in %s\n", path.c_str(), (unsigned long)GetLastError(),
                 backupPath.c_str());
        // Part of it may have gone out: the file as it was, where we can.
        if (written > 0 && !Rewrite(file.Get(), content, written))
            WriteLog("hosts file %s could not be put back: %lu\n", path.c_str(), (unsigned long)GetLastError());
        return HostsFixResult::WriteFailed;
    }
    return HostsFixResult::Fixed;
}
