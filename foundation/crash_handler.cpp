/*
 * Installs an unhandled-exception filter that writes a text crash report and a minidump, then
 * starts a reporting copy of the program. InstallCrashHandler fills the global PreparedCrash ahead
 * of time: paths, user name, dbghelp's MiniDumpWriteDump and the address range to scan. It also
 * prepares the gate, so the crash path works from static buffers. CrashHandler passes each crash
 * through CrashReportGate. The writing thread's WriteReport gathers CrashFacts and feeds
 * WriteCrashReport through a FileSink, reading memory through LiveProcess. The dump and the
 * restart follow only when the report file was created, and the filter always lets the search
 * continue.
 */
#include "crash_handler.h"

#include <dbghelp.h>

#include <cstdio>
#include <cstring>

#include "crash_files.h"

namespace {

// GetModuleFileNameA filling the whole buffer is treated as truncation, so paths of 519 characters
// or more are not used.
constexpr DWORD kExePathSize = 519;  // 518 characters at most
constexpr DWORD kUserNameSize = 199;
// Room for one module's version resource. ReadModuleVersion skips any resource larger than this.
constexpr DWORD kVersionScratchSize = 64 * 1024;
constexpr const char kRestartSwitch[] = "-CrashReport";

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// What the handler needs, prepared at installation.
struct PreparedCrash {
    // Each report and dump path is the directory part of szExePath followed by the file name.
    char szExePath[kExePathSize];
    char szAppName[kExePathSize];
    char szReportPath[kExePathSize + 16];
    char szDumpPath[kExePathSize + 16];
    // The same two in the user's folder, for a program folder that cannot be written.
    char szFallbackDir[MAX_PATH + 8];
    char szFallbackReportPath[MAX_PATH + 24];
    char szFallbackDumpPath[MAX_PATH + 24];
    const char* pszDumpPath;   // beside the report that was written
    char szUserName[kUserNameSize];
    char szRestart[kExePathSize + 32];  // writable, as CreateProcess wants it
    bool bRestart;
    // Null when dbghelp.dll or its export could not be resolved; WriteDump then writes nothing.
    MiniDumpWriteDumpFn pfnWriteDump;
    // Lowest application address and one past the highest: the range WriteModuleList walks.
    uint64_t scanStart, scanEnd;
};

// Everything the crash path touches lives in these statics, so writing the report needs no heap
// allocation.
PreparedCrash g_crash;
CrashReportBuffer g_report;
CrashReportGate g_gate;
CrashFacts g_facts;
char g_szOsName[64];
char g_szOsVersion[32];
// Shared by every DescribeFile call. Only the one thread the gate admits uses it.
unsigned char g_versionScratch[kVersionScratchSize];

// Committed pages with any readable protection, and neither the guard nor the no-access flag.
bool IsReadable(const MEMORY_BASIC_INFORMATION& info) {
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return info.State == MEM_COMMIT && (info.Protect & readable) && !(info.Protect & (PAGE_GUARD | PAGE_NOACCESS));
}

// The crashed process itself. Reads check every page first, so they never fault.
class LiveProcess : public CrashProcess {
public:
    bool Read(uint64_t address, void* out, size_t size) const override {
        // Rejects empty reads and ranges whose end would pass the largest pointer value.
        if (size == 0 || address > UINTPTR_MAX - size) return false;
        const uint64_t end = address + size;
        // Walks region by region. VirtualQuery describes the whole region containing page, so the
        // next check starts at that region's end. For example, an 8-byte read at 0x1FFC that
        // crosses into a separate region at 0x2000 queries 0x1FFC, then 0x2000.
        for (uint64_t page = address; page < end;) {
            MEMORY_BASIC_INFORMATION info;
            if (!VirtualQuery((const void*)(uintptr_t)page, &info, sizeof(info)) || !IsReadable(info)) return false;
            const uint64_t next = (uint64_t)(uintptr_t)info.BaseAddress + info.RegionSize;  // no 32-bit wrap
            // A region that does not move past page would loop forever, so it counts as
            // unreadable.
            if (next <= page) return false;
            page = next;
        }
        // The copy runs only after every region the range touches has passed the check.
        memcpy(out, (const void*)(uintptr_t)address, size);
        return true;
    }

    bool QueryRegion(uint64_t address, CrashRegion* region) const override {
        MEMORY_BASIC_INFORMATION info;
        if (address > UINTPTR_MAX || !VirtualQuery((const void*)(uintptr_t)address, &info, sizeof(info)))
            return false;
        region->base = (uintptr_t)info.BaseAddress;
        region->size = info.RegionSize;
        region->allocationBase = (uintptr_t)info.AllocationBase;
        region->bCommitted = info.State == MEM_COMMIT;
        return true;
    }

    bool ModulePath(uint64_t base, char* path, size_t size) const override {
        // base is used as a module handle. Zero, or a value beyond the pointer range, is refused.
        if (base == 0 || base > UINTPTR_MAX) return false;
        DWORD length = GetModuleFileNameA((HMODULE)(uintptr_t)base, path, (DWORD)size);
        // A length equal to size means the path was cut off, which counts as failure.
        return length > 0 && length < size;
    }

    void DescribeFile(const char* path, CrashModuleFile* file) const override {
        // The version is read from the path before the file is opened, so it is filled even when
        // opening fails.
        ReadModuleVersion(path, &file->version, g_versionScratch, sizeof(g_versionScratch));
        HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return;
        FILETIME written, local;
        // Only the low 32 bits of the size are kept, and the failure marker becomes zero.
        file->nSize = GetFileSize(handle, nullptr);
        if (file->nSize == INVALID_FILE_SIZE) file->nSize = 0;
        // The time counts as known only when all three steps succeed: reading the write time,
        // converting it to local time, and converting that to DOS date and time.
        file->bTimeKnown = GetFileTime(handle, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
                           FileTimeToDosDateTime(&local, &file->wDosDate, &file->wDosTime);
        CloseHandle(handle);
    }
};

class FileSink : public CrashReportSink {
public:
    explicit FileSink(HANDLE file) : m_hFile(file) {}
    void Write(const char* bytes, size_t size) override {
        DWORD written;
        // The result of WriteFile is not examined, and bytes are passed as they are.
        WriteFile(m_hFile, bytes, (DWORD)size, &written, nullptr);
    }

private:
    HANDLE m_hFile;
};

// Created afresh, write-only, not shared, written through.
HANDLE CreateReportFile(const char* path) {
    // CREATE_ALWAYS replaces a report left by an earlier crash. Write-through sends each write to
    // the disk rather than leaving it in the cache.
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
}

void PreparePaths(PreparedCrash& crash) {
    // A failed or filled path becomes "Unknown", which has no backslash. The report paths are then
    // the bare file names, and no restart is prepared.
    DWORD length = GetModuleFileNameA(nullptr, crash.szExePath, kExePathSize);
    if (length == 0 || length >= kExePathSize) lstrcpyA(crash.szExePath, "Unknown");
    const char* slash = strrchr(crash.szExePath, '\\');
    const char* name = slash ? slash + 1 : crash.szExePath;
    lstrcpyA(crash.szAppName, name);
    // Drops the extension: C:\Prog\app.exe gives "app".
    if (char* dot = strrchr(crash.szAppName, '.')) *dot = '\0';
    size_t dirLength = (size_t)(name - crash.szExePath);
    // lstrcpynA copies dirLength characters plus a zero, keeping the trailing backslash.
    // C:\Prog\app.exe gives dirLength 8 ("C:\Prog\").
    lstrcpynA(crash.szReportPath, crash.szExePath, (int)dirLength + 1);
    lstrcpyA(crash.szReportPath + dirLength, kCrashReportFileName);
    lstrcpynA(crash.szDumpPath, crash.szExePath, (int)dirLength + 1);
    lstrcpyA(crash.szDumpPath + dirLength, kCrashDumpFileName);
    // Without a fallback folder, szFallbackDir stays empty, so CreateReportFileWhereWritable never
    // tries it.
    if (CrashFallbackFolder(crash.szFallbackDir, sizeof(crash.szFallbackDir))) {
        wsprintfA(crash.szFallbackReportPath, "%s%s", crash.szFallbackDir, kCrashReportFileName);
        wsprintfA(crash.szFallbackDumpPath, "%s%s", crash.szFallbackDir, kCrashDumpFileName);
    }
    // A restart needs a real path: the "Unknown" path, which has no slash, prepares none.
    crash.bRestart = slash && ComposeRestartCommandLine(crash.szExePath, GetCommandLineA(), crash.szRestart,
                                                        sizeof(crash.szRestart));
}

MiniDumpWriteDumpFn LoadMinidumpWriter() {
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    // sizeof includes the zero, so the check guarantees the appended name and its terminator fit
    // in MAX_PATH. Loading by full system path takes only the system's copy.
    if (length == 0 || length + sizeof("\\dbghelp.dll") > MAX_PATH) return nullptr;
    lstrcatA(path, "\\dbghelp.dll");
    HMODULE dbghelp = LoadLibraryA(path);  // stays loaded for the process's life
    if (!dbghelp) return nullptr;
    return reinterpret_cast<MiniDumpWriteDumpFn>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
}

void PrepareCrash(PreparedCrash& crash) {
    PreparePaths(crash);
    DWORD userLength = kUserNameSize;
    // The name stays "Unknown" when it cannot be read or exceeds kUserNameSize.
    if (!GetUserNameA(crash.szUserName, &userLength)) lstrcpyA(crash.szUserName, "Unknown");
    crash.pfnWriteDump = LoadMinidumpWriter();
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    crash.scanStart = (uintptr_t)system.lpMinimumApplicationAddress;
    // The +1 makes the end exclusive. Held in uint64_t, it cannot wrap even at the top of a 32-bit
    // space.
    crash.scanEnd = (uintptr_t)system.lpMaximumApplicationAddress + (uint64_t)1;
}

void GatherRegisters(const CONTEXT& context, CrashRegisters& r) {
#ifdef _WIN64
    // Aggregate assignment fills CrashRegisters' members in their declaration order, so this list
    // must follow that order.
    r = {context.Rdi, context.Rsi, context.Rax, context.Rbx, context.Rcx, context.Rdx, context.Rip,
         context.Rbp, context.Rsp, context.SegCs, context.EFlags, context.SegSs};
#else
    r = {context.Edi, context.Esi, context.Eax, context.Ebx, context.Ecx, context.Edx, context.Eip,
         context.Ebp, context.Esp, context.SegCs, context.EFlags, context.SegSs};
#endif
}

void GatherSystemInfo(CrashSystemInfo& system) {
    // The facts hold pointers into g_crash and the static OS-name buffers, not copies of the
    // strings.
    system.pszExePath = g_crash.szExePath;
    system.pszUserName = g_crash.szUserName;
    SYSTEMTIME now;
    FILETIME fileTime;
    GetLocalTime(&now);
    system.bTimeKnown = SystemTimeToFileTime(&now, &fileTime) &&
                        FileTimeToDosDateTime(&fileTime, &system.wDosDate, &system.wDosTime);
    WriteOsVersion(g_szOsName, sizeof(g_szOsName), g_szOsVersion, sizeof(g_szOsVersion));
    system.pszOsName = g_szOsName;
    system.pszOsVersion = g_szOsVersion;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    system.nProcessors = info.dwNumberOfProcessors;
    system.nProcessorType = info.dwProcessorType;
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    // On failure the memory figures keep the zeros GatherFacts set.
    if (GlobalMemoryStatusEx(&memory)) {
        system.nMemoryLoad = memory.dwMemoryLoad;
        system.totalPhys = memory.ullTotalPhys;
        system.availPhys = memory.ullAvailPhys;
        system.totalPageFile = memory.ullTotalPageFile;
        system.availPageFile = memory.ullAvailPageFile;
        system.totalVirtual = memory.ullTotalVirtual;
        system.availVirtual = memory.ullAvailVirtual;
    }
}

// The stack base of the crashing thread (the handler runs on it).
uint64_t CurrentStackBase() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"  // mingw's segment-register read trips it falsely
    // The TEB begins with an NT_TIB, whose StackBase is the upper end of this thread's stack.
    // WriteStackDump stops there.
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
#pragma GCC diagnostic pop
    return (uintptr_t)tib->StackBase;
}

void GatherFacts(const EXCEPTION_POINTERS& pointers, CrashFacts& facts) {
    const EXCEPTION_RECORD& record = *pointers.ExceptionRecord;
    // Zeroing first leaves unused parameters and any failed queries at zero.
    facts = {};
    facts.bWide = sizeof(void*) == 8;
    facts.pszAppName = g_crash.szAppName;
    facts.code = record.ExceptionCode;
    facts.address = (uintptr_t)record.ExceptionAddress;
    facts.nParameters = record.NumberParameters;
    // Only the first two exception parameters are kept; WriteAccessViolation reads exactly these
    // two.
    for (DWORD i = 0; i < 2 && i < record.NumberParameters; ++i) facts.parameters[i] = record.ExceptionInformation[i];
    GatherRegisters(*pointers.ContextRecord, facts.registers);
    facts.stackBase = CurrentStackBase();
    facts.scanStart = g_crash.scanStart;
    facts.scanEnd = g_crash.scanEnd;
    GatherSystemInfo(facts.system);
}

// The report file beside the executable, else in the user's folder; the dump
// goes beside it.
HANDLE CreateReportFileWhereWritable() {
    // The dump path is set before each attempt, so the dump follows whichever folder receives the
    // report.
    g_crash.pszDumpPath = g_crash.szDumpPath;
    HANDLE file = CreateReportFile(g_crash.szReportPath);
    // Returns the program-folder handle on success, or its failure when there is no fallback
    // folder to try.
    if (file != INVALID_HANDLE_VALUE || !g_crash.szFallbackDir[0]) return file;
    // The result is not checked: the folder may already exist, and the file creation below shows
    // whether the folder is usable.
    CreateDirectoryA(g_crash.szFallbackDir, nullptr);
    g_crash.pszDumpPath = g_crash.szFallbackDumpPath;
    return CreateReportFile(g_crash.szFallbackReportPath);
}

bool WriteReport(EXCEPTION_POINTERS* pointers) {
    HANDLE file = CreateReportFileWhereWritable();
    if (file == INVALID_HANDLE_VALUE) {
        OutputDebugStringA("Error creating exception report\r\n");
        return false;
    }
    FileSink sink(file);
    // The sink lives in this frame, so the buffer is detached again before returning.
    g_report.Attach(&sink);
    GatherFacts(*pointers, g_facts);
    WriteCrashReport(g_report, g_facts, LiveProcess());
    g_report.Attach(nullptr);
    CloseHandle(file);
    return true;
}

void WriteDump(EXCEPTION_POINTERS* pointers) {
    if (!g_crash.pfnWriteDump) return;
    HANDLE file = CreateReportFile(g_crash.pszDumpPath);
    if (file == INVALID_HANDLE_VALUE) return;
    OutputDebugStringA("writing minidump\r\n");
    // ClientPointers FALSE: the exception pointers belong to this process.
    MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(), pointers, FALSE};
    g_crash.pfnWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr,
                         nullptr);
    CloseHandle(file);
}

void StartReportingCopy() {
    if (!g_crash.bRestart) return;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    // DETACHED_PROCESS gives the copy no console. Both handles are closed at once, and the copy is
    // not waited for.
    if (!CreateProcessA(nullptr, g_crash.szRestart, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process))
        return;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace

void InstallCrashHandler() {
    // The handler must be fully prepared before it is registered, since a crash may follow
    // immediately.
    PrepareCrash(g_crash);
    g_gate.Prepare();
    SetUnhandledExceptionFilter(&CrashHandler);
}

LONG WINAPI CrashHandler(EXCEPTION_POINTERS* pointers) {
    // Every entry other than kWrite passes the exception on untouched: a reentered writer, a
    // waiter or one that gave up writes nothing.
    if (g_gate.Enter() != CrashReportGate::kWrite) return EXCEPTION_CONTINUE_SEARCH;
    // The dump and the restart depend on the report file having been created.
    if (WriteReport(pointers)) {
        WriteDump(pointers);
        StartReportingCopy();
    }
    // Releases waiting threads even when the report could not be written.
    g_gate.Finish();
    return EXCEPTION_CONTINUE_SEARCH;
}

void WriteOsVersion(char* name, size_t nameSize, char* version, size_t versionSize) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    // On failure every field is zero, which gives "unknown Windows version" and "0.0.0".
    if (!GetVersionExA(&info)) info = {};
    DWORD build = info.dwBuildNumber & 0xFFFF;
    lstrcpynA(name, OsVersionName(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, build), (int)nameSize);
    char text[40];
    wsprintfA(text, "%u.%u.%u", info.dwMajorVersion, info.dwMinorVersion, build);
    lstrcpynA(version, text, (int)versionSize);
}

bool ReadModuleVersion(const char* path, ModuleVersion* version, void* scratch, DWORD scratchSize) {
    *version = {};
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0 || size > scratchSize || !GetFileVersionInfoA(path, 0, size, scratch)) return false;
    // Only the first translation entry is used to build the string queries.
    struct Translation { WORD language, codePage; }* translation = nullptr;
    UINT length = 0;
    if (VerQueryValueA(scratch, "\\VarFileInfo\\Translation", (void**)&translation, &length) &&
        length >= sizeof(*translation)) {
        const struct { const char* key; char* out; } strings[] = {
            {"CompanyName", version->szCompany},
            {"ProductName", version->szProduct},
            {"FileDescription", version->szDescription},
        };
        for (const auto& s : strings) {
            char query[64];
            // For example, language 0x0409 with code page 0x04b0 gives
            // "\StringFileInfo\040904b0\CompanyName".
            wsprintfA(query, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, s.key);
            char* value = nullptr;
            if (VerQueryValueA(scratch, query, (void**)&value, &length) && value)
                lstrcpynA(s.out, value, sizeof(version->szCompany));
        }
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    // "\" queries the fixed file info. It is used only when the returned length covers the whole
    // structure.
    if (VerQueryValueA(scratch, "\\", (void**)&fixed, &length) && length >= sizeof(*fixed)) {
        const DWORD parts[4] = {fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
                                fixed->dwProductVersionLS};
        for (int i = 0; i < 2; ++i) {
            // Each DWORD splits into two words: dwFileVersionMS 0x00020005 with LS 0x00010003
            // gives 2.5.1.3.
            version->fileVersion[2 * i] = HIWORD(parts[i]);
            version->fileVersion[2 * i + 1] = LOWORD(parts[i]);
            version->productVersion[2 * i] = HIWORD(parts[2 + i]);
            version->productVersion[2 * i + 1] = LOWORD(parts[2 + i]);
        }
    }
    // true once the resource has been read, even when neither lookup found anything.
    return true;
}

bool ComposeRestartCommandLine(const char* exePath, const char* ownCommandLine, char* out, size_t size) {
    // The switch anywhere in the command line counts, not only as a separate argument.
    if (ownCommandLine && strstr(ownCommandLine, kRestartSwitch)) return false;
    int length = snprintf(out, size, "\"%s\" %s", exePath, kRestartSwitch);
    // snprintf returns the length it needed, so a value not below size means the line was cut.
    return length > 0 && (size_t)length < size;
}

bool CrashReportGate::Prepare(DWORD waitMs) {
    m_nWaitMs = waitMs;
    // The event is manual-reset, so once Finish sets it every waiting thread, and any later one,
    // passes at once. A second Prepare keeps the existing event.
    if (!m_hFinished) m_hFinished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return m_hFinished != nullptr;
}

CrashReportGate::Entry CrashReportGate::Enter() {
    const LONG self = (LONG)GetCurrentThreadId();
    // Claims the writer slot only while it is empty. Nothing clears it, so every later crash from
    // another thread takes the waiting path.
    const LONG writer = InterlockedCompareExchange(&m_nWriterThread, self, 0);
    if (writer == 0) return kWrite;
    if (writer == self) return kReentered;
    // A writer stuck on the loader or heap lock this thread held would keep
    // both, and the hidden process with its tray icon, forever.
    if (m_hFinished && WaitForSingleObject(m_hFinished, m_nWaitMs) != WAIT_OBJECT_0) return kGaveUp;
    // Without an event (Prepare failed), no wait happens and the result is kWaited.
    return kWaited;
}

void CrashReportGate::Finish() {
    if (m_hFinished) SetEvent(m_hFinished);
}
