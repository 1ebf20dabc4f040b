/*
 * Small helpers for tests run under Wine: mapping Unix paths to the Z: drive, reading the
 * environment, whole-file I/O, writing zip archives through minizip, bounded polling and substring
 * checks. Failures show only as returned values: a missing file reads as "", and a write that
 * cannot open does nothing.
 */
#include "test_support.h"

#include <windows.h>

#include <zip.h>

#include <cstdio>
#include <cstdlib>

std::string WinPathFromUnix(const std::string& unixPath) {
    // Expects an absolute path: "/tmp/x" becomes "Z:\tmp\x".
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string EnvText(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

std::string ReadFileBytes(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    // A missing or unreadable file gives "", the same as an empty one.
    if (!f) return std::string();
    std::string bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, n);
    fclose(f);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // When the file cannot be opened, nothing is written and no error is reported.
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// With NIMBEX_DIST unset, this gives "Z:\" followed by the name.
std::string DistFile(const std::string& name) {
    return WinPathFromUnix(EnvText("NIMBEX_DIST") + "/" + name);
}

void WriteZipArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return;
    for (const auto& entry : entries) {
        // Zeroed info: each entry gets no date and no attributes.
        zip_fileinfo info = {};
        // The results of the zip calls are not checked, so a failed entry is silently left out or
        // left partial.
        zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, entry.second.data(), (unsigned)entry.second.size());
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::function<void()>& step) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right across GetTickCount's wrap. On timeout, done is asked
        // once more, so a success at the last moment still counts.
        if (GetTickCount() - start >= timeoutMs) return done();
        step();
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    return WaitUntil(done, timeoutMs, [] { Sleep(10); });
}

int CountOf(const std::string& text, const std::string& part) {
    if (part.empty()) return 0;
    int count = 0;
    // The search resumes after each match: "aaa" holds "aa" once. An empty part gives 0 instead of
    // looping forever.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const std::string& part : parts) {
        const size_t at = text.find(part, from);
        if (at == std::string::npos) return false;
        // The next part must start after the end of this one, so parts cannot overlap. An empty
        // list of parts is true.
        from = at + part.size();
    }
    return true;
}
