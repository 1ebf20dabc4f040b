#pragma once
// The text of ERRORLOG.TXT, built from plain facts about a crash. The handler
// (crash_handler.cpp) gathers the facts and answers for the process through
// CrashProcess; a fixture can answer instead. Nothing here allocates: the
// report is written while the heap may be what broke.
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr const char* kCrashReportFileName = "ERRORLOG.TXT";
constexpr const char* kCrashDumpFileName = "CRASH.DMP";

// Where the report text goes when the buffer is written out: the report file.
class CrashReportSink {
public:
    virtual void Write(const char* bytes, size_t size) = 0;

protected:
    ~CrashReportSink() = default;
};

// 8 KB of pending report text. Each piece is formatted with wvsprintf (at most
// 1024 characters); before a piece, 7 KB or more pending are written out.
class CrashReportBuffer {
public:
    void Attach(CrashReportSink* sink);
    void Print(const char* format, ...);
    void Flush();

private:
    CrashReportSink* m_pSink = nullptr;
    char m_szText[8192];
    size_t m_nPending = 0;
};

// A module's version resource: strings of its first translation, cut to 519
// characters, and the file and product versions as four 16-bit parts.
struct ModuleVersion {
    char szCompany[520];
    char szProduct[520];
    char szDescription[520];
    WORD fileVersion[4];
    WORD productVersion[4];
};

// The file behind a module, as the module list shows it.
struct CrashModuleFile {
    DWORD nSize;            // 0 when the file cannot be opened
    bool bTimeKnown;        // last-write time, local, in DOS form
    WORD wDosDate;
    WORD wDosTime;
    ModuleVersion version;  // empty and zero when the file has none
};

struct CrashRegion {
    uint64_t base;
    uint64_t size;            // 0: nothing to learn here
    uint64_t allocationBase;
    bool bCommitted;
};

// The crashed process as the report reads it.
class CrashProcess {
public:
    // Copies size bytes at address; false when any of them cannot be read.
    virtual bool Read(uint64_t address, void* out, size_t size) const = 0;
    virtual bool QueryRegion(uint64_t address, CrashRegion* region) const = 0;
    // The file a module was loaded from; false when base is no module's.
    virtual bool ModulePath(uint64_t base, char* path, size_t size) const = 0;
    virtual void DescribeFile(const char* path, CrashModuleFile* file) const = 0;

protected:
    ~CrashProcess() = default;
};

// The registers the report shows, named as the platform names them: the
// 32-bit names and eight digits, or for a 64-bit process (CrashFacts::bWide)
// the 64-bit names and sixteen.
struct CrashRegisters {
    uint64_t di, si, ax, bx, cx, dx, ip, bp, sp;
    uint64_t segCs, eflags, segSs;
};

struct CrashSystemInfo {
    const char* pszExePath;
    const char* pszUserName;
    bool bTimeKnown;  // local time of the crash, in DOS form
    WORD wDosDate;
    WORD wDosTime;
    const char* pszOsName;
    const char* pszOsVersion;
    DWORD nProcessors;
    DWORD nProcessorType;
    DWORD nMemoryLoad;  // percent
    uint64_t totalPhys, availPhys, totalPageFile, availPageFile, totalVirtual, availVirtual;
};

struct CrashFacts {
    bool bWide;  // a 64-bit process: 64-bit register names, addresses of sixteen digits
    const char* pszAppName;
    DWORD code;
    uint64_t address;  // of the faulting instruction
    DWORD nParameters;
    uint64_t parameters[2];
    CrashRegisters registers;
    uint64_t stackBase;                     // the thread's stack ends below it
    uint64_t scanStart, scanEnd;            // the user address space, for the module list
    CrashSystemInfo system;
};

// The whole report, from the header to the end line. The buffer is written
// out after the system information and at the end.
void WriteCrashReport(CrashReportBuffer& out, const CrashFacts& facts, const CrashProcess& process);

// The parts of the report, in the order WriteCrashReport writes them.
void WriteReportHeader(CrashReportBuffer& out, const CrashFacts& facts, const CrashProcess& process);
void WriteSystemInfo(CrashReportBuffer& out, const CrashSystemInfo& system);
void WriteRegisters(CrashReportBuffer& out, const CrashFacts& facts);
// The 16 bytes at the faulting instruction, "??" for each unreadable one.
void WriteCodeBytes(CrashReportBuffer& out, const CrashProcess& process, uint64_t address, bool wide);
// The 32-bit words from sp up to the stack base or 12 KB, whichever is lower.
void WriteStackDump(CrashReportBuffer& out, const CrashProcess& process, uint64_t sp,
                    uint64_t stackBase, bool wide);
void WriteModuleList(CrashReportBuffer& out, const CrashProcess& process, uint64_t start,
                     uint64_t end, bool wide);

// "an Access Violation" and the rest of the platform's exception names;
// "an Unknown exception type" for codes without one.
const char* ExceptionName(DWORD code);
// The name of an operating system version; "unknown Windows version" when
// the table has none. build is the low 16 bits of the build number.
const char* OsVersionName(DWORD platformId, DWORD major, DWORD minor, DWORD build);
// "month/day/year hh:mm:ss" from a DOS date and time (seconds are even).
void FormatDosTime(WORD dosDate, WORD dosTime, char out[32]);
