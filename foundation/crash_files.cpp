/*
 * Finds the folders a crash report may be written to, and picks the one holding the most recently
 * written report. CrashFallbackFolder builds the per-user path into a caller buffer without
 * touching the heap. CrashFilesFolder compares the last write time of the report file in the
 * program folder and in that fallback folder.
 */
#include "crash_files.h"

#include <windows.h>

#include "crash_report_text.h"
#include "settings.h"

namespace {

constexpr char kFallbackFolderName[] = "Nimbex\\";

// The last write of ERRORLOG.TXT in folder; false when there is none.
bool ReportWritten(const std::string& folder, FILETIME* written) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (folder.empty() || !GetFileAttributesExA((folder + kCrashReportFileName).c_str(), GetFileExInfoStandard, &data))
        return false;
    *written = data.ftLastWriteTime;
    return true;
}

}  // namespace

bool CrashFallbackFolder(char* out, size_t size) {
    char base[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", base, MAX_PATH);
    // An unset or over-long LOCALAPPDATA falls back to the temporary folder path.
    if (length == 0 || length >= MAX_PATH) length = GetTempPathA(MAX_PATH, base);
    if (length == 0 || length >= MAX_PATH) return false;
    if (base[length - 1] != '\\') base[length++] = '\\';
    // sizeof counts the terminating zero. For example, a base of length 20 plus the 8 bytes of
    // "Nimbex\" needs size of at least 28.
    if (length + sizeof(kFallbackFolderName) > size) return false;
    lstrcpynA(out, base, (int)length + 1);
    lstrcpyA(out + length, kFallbackFolderName);
    return true;
}

std::string CrashFilesFolder() {
    char fallback[MAX_PATH] = {};
    const std::string candidates[] = {GetProgramDir(),
                                      CrashFallbackFolder(fallback, sizeof(fallback)) ? fallback : ""};
    std::string newest;
    FILETIME newestTime = {};
    for (const std::string& folder : candidates) {
        FILETIME written;
        // On equal times the program folder, listed first, wins. An empty fallback candidate is
        // skipped because ReportWritten refuses empty folders.
        if (ReportWritten(folder, &written) && (newest.empty() || CompareFileTime(&written, &newestTime) > 0)) {
            newest = folder;
            newestTime = written;
        }
    }
    return newest;
}
