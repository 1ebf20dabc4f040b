#include "hosts_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "diag_log.h"
#include "registry_store.h"

namespace {

constexpr const char* kTcpipParametersKey = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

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

private:
    HANDLE m_hFile;
};

bool WriteWhole(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = (DWORD)std::min<size_t>(bytes.size() - done, 1u << 20), written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// A file that did not exist, written whole; a part-written one is removed.
bool WriteNewFile(const std::string& path, const std::string& bytes) {
    bool written = false;
    {
        FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!file.Valid()) return false;
        written = WriteWhole(file.Get(), bytes);
    }
    if (!written) DeleteFileA(path.c_str());
    return written;
}

std::string BackupPathFor(const std::string& path) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    snprintf(stamp, sizeof(stamp), ".%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    std::string backup = path + stamp + ".bak";
    for (int n = 2; GetFileAttributesA(backup.c_str()) != INVALID_FILE_ATTRIBUTES && n < 100; ++n)
        backup = path + stamp + "-" + std::to_string(n) + ".bak";
    return backup;
}

}  // namespace

std::string SystemHostsPath() {
    std::string folder;
    if (ReadRegistryString(kTcpipParametersKey, "DataBasePath", folder) && !folder.empty()) {
        char expanded[MAX_PATH] = {};
        DWORD length = ExpandEnvironmentStringsA(folder.c_str(), expanded, MAX_PATH);
        if (length > 0 && length <= MAX_PATH) return std::string(expanded) + "\\hosts";
    }
    char system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "C:\\Windows\\System32\\drivers\\etc\\hosts";
    return std::string(system) + "\\drivers\\etc\\hosts";
}

HostsRead ReadHostsFile(const std::string& path, std::string& content) {
    content.clear();
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return HostsRead::Missing;
        WriteLog("hosts file %s cannot be opened: %lu\n", path.c_str(), (unsigned long)error);
        return HostsRead::Unreadable;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) return HostsRead::Unreadable;
    if (size.QuadPart > (LONGLONG)kMaxHostsBytes) return HostsRead::TooLarge;
    content.resize((size_t)size.QuadPart);
    size_t done = 0;
    while (done < content.size()) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), &content[done], (DWORD)(content.size() - done), &got, nullptr)) {
            content.clear();
            return HostsRead::Unreadable;
        }
        if (got == 0) break;
        done += got;
    }
    content.resize(done);
    return HostsRead::Read;
}

HostsFixResult CommentOutStaleHostsLines(const std::string& path, const std::string& domain,
                                         const std::vector<std::string>& keep, std::vector<int>& numbers,
                                         std::string& backupPath) {
    numbers.clear();
    backupPath.clear();
    std::string content;
    if (ReadHostsFile(path, content) != HostsRead::Read) return HostsFixResult::Failed;
    for (const HostsLine& line : FindHostsLines(content, domain))
        if (std::find(keep.begin(), keep.end(), line.address) == keep.end()) numbers.push_back(line.number);
    if (numbers.empty()) return HostsFixResult::NothingToFix;

    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return HostsFixResult::ReadOnly;
    // Opened for writing before the backup, so that a file we may not write
    // leaves no copy behind; truncated only once the copy is there.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        DWORD error = GetLastError();
        WriteLog("hosts file %s cannot be written: %lu\n", path.c_str(), (unsigned long)error);
        return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? HostsFixResult::ReadOnly
                                                                                  : HostsFixResult::Failed;
    }
    const std::string backup = BackupPathFor(path);
    // The copy is written from what was read: the file is open for writing now.
    if (!WriteNewFile(backup, content)) {
        WriteLog("hosts file backup %s failed: %lu\n", backup.c_str(), (unsigned long)GetLastError());
        return HostsFixResult::Failed;
    }
    backupPath = backup;
    const std::string changed = CommentOutHostsLines(content, numbers);
    if (SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !WriteWhole(file.Get(), changed) || !SetEndOfFile(file.Get())) {
        WriteLog("hosts file %s write failed: %lu, backup in %s\n", path.c_str(), (unsigned long)GetLastError(),
                 backup.c_str());
        return HostsFixResult::Failed;
    }
    return HostsFixResult::Fixed;
}
