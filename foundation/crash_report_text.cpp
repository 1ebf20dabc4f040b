#include "crash_report_text.h"

#include <cstdarg>

namespace {

constexpr size_t kFlushThreshold = 7168;     // below it, one 1024-character piece and its zero still fit
constexpr uint64_t kStackDumpLimit = 0x3000;  // 12 KB above the stack pointer
// The step WriteModuleList takes past an address that cannot be queried.
constexpr uint64_t kScanStepOnFailure = 0x10000;
constexpr uint64_t kMegabyte = 1048576;

// Hexadecimal digits of an address: eight, or sixteen for a 64-bit process.
struct HexText {
    // Takes the low count nibbles, highest first. For example, 0x1A2B with wide false gives
    // "00001a2b", and bits above the eighth digit are dropped.
    HexText(uint64_t value, bool wide) {
        static const char digits[] = "0123456789abcdef";
        int count = wide ? 16 : 8;
        for (int i = 0; i < count; ++i) text[i] = digits[(value >> (4 * (count - 1 - i))) & 0xF];
        text[count] = '\0';
    }
    char text[17];
};

DWORD Megabytes(uint64_t bytes) {
    // Rounds up: 1 byte gives 1, and 1048577 bytes give 2.
    return (DWORD)((bytes + kMegabyte - 1) / kMegabyte);
}

// The file name part of a path (after its last backslash).
const char* FileNamePart(const char* path) {
    // A path without a backslash is returned whole.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\') name = p + 1;
    return name;
}

// text cut to at most `limit` characters, in out (limit + 1 bytes).
const char* Cut(const char* text, char* out, size_t limit) {
    size_t i = 0;
    // Stops at the limit or at the text's zero, whichever comes first, and always terminates out.
    for (; i < limit && text[i]; ++i) out[i] = text[i];
    out[i] = '\0';
    return out;
}

void WriteAccessViolation(CrashReportBuffer& out, const CrashFacts& facts) {
    // Any nonzero first parameter prints as a write, zero as a read. Fewer than two parameters
    // print nothing.
    if (facts.code != EXCEPTION_ACCESS_VIOLATION || facts.nParameters < 2) return;
    out.Print("%s location %s caused an access violation.\r\n",
              facts.parameters[0] ? "Write to" : "Read from", HexText(facts.parameters[1], facts.bWide).text);
}

// One register as the report shows it: its label padded for the column, and
// whether it has the width of an address.
struct RegisterCell {
    const char* label32;
    const char* label64;
    uint64_t CrashRegisters::*value;
    // false keeps eight digits even in a 64-bit report, as used for the segment and flag
    // registers.
    bool addressWide;
};

// Four report lines of three columns each. The labels carry their own padding so the columns line
// up.
const RegisterCell kRegisterLines[4][3] = {
    {{"EDI:   ", "RDI:   ", &CrashRegisters::di, true}, {"ESI:", "RSI:", &CrashRegisters::si, true},
     {"EAX:  ", "RAX:  ", &CrashRegisters::ax, true}},
    {{"EBX:   ", "RBX:   ", &CrashRegisters::bx, true}, {"ECX:", "RCX:", &CrashRegisters::cx, true},
     {"EDX:  ", "RDX:  ", &CrashRegisters::dx, true}},
    {{"EIP:   ", "RIP:   ", &CrashRegisters::ip, true}, {"EBP:", "RBP:", &CrashRegisters::bp, true},
     {"SegCs:", "SegCs:", &CrashRegisters::segCs, false}},
    {{"EFlags:", "EFlags:", &CrashRegisters::eflags, false}, {"ESP:", "RSP:", &CrashRegisters::sp, true},
     {"SegSs:", "SegSs:", &CrashRegisters::segSs, false}},
};

// The four words of a stack line as characters, lowest byte first.
void WriteStackCharacters(CrashReportBuffer& out, const DWORD* words, int count) {
    char text[17];
    int n = 0;
    for (int w = 0; w < count; ++w) {
        for (int b = 0; b < 4; ++b) {
            // Bytes are taken lowest first: the word 0x64636261 prints "abcd".
            char c = (char)((words[w] >> (8 * b)) & 0xFF);
            // Anything outside printable ASCII shows as '.'.
            text[n++] = (c >= 0x20 && c <= 0x7E) ? c : '.';
        }
    }
    text[n] = '\0';
    out.Print("%s", text);
}

struct ImageHeaders {
    uint64_t imageBase;
    DWORD imageSize, checksum, timeStamp;
};

// The module's own headers in memory; zeros where they cannot be read.
ImageHeaders ReadImageHeaders(const CrashProcess& process, uint64_t base) {
    ImageHeaders image = {};
    IMAGE_DOS_HEADER dos;
    if (!process.Read(base, &dos, sizeof(dos))) return image;
    // e_lfanew is the offset from the module base to the NT headers.
    uint64_t nt = base + (DWORD)dos.e_lfanew;
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    WORD magic = 0;
    if (!process.Read(nt, &signature, sizeof(signature)) || signature != IMAGE_NT_SIGNATURE) return image;
    uint64_t fileHeader = nt + sizeof(signature);
    // The optional header follows the file header. Its first word, the magic, selects the 64- or
    // 32-bit layout read below.
    uint64_t optional = fileHeader + sizeof(IMAGE_FILE_HEADER);
    if (!process.Read(fileHeader, &file, sizeof(file)) || !process.Read(optional, &magic, sizeof(magic)))
        return image;
    // The time stamp is kept even if the optional header cannot be read afterwards.
    image.timeStamp = file.TimeDateStamp;
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        IMAGE_OPTIONAL_HEADER64 header;
        if (!process.Read(optional, &header, sizeof(header))) return image;
        image.imageBase = header.ImageBase;
        image.imageSize = header.SizeOfImage;
        image.checksum = header.CheckSum;
    } else {
        IMAGE_OPTIONAL_HEADER32 header;
        if (!process.Read(optional, &header, sizeof(header))) return image;
        image.imageBase = header.ImageBase;
        image.imageSize = header.SizeOfImage;
        image.checksum = header.CheckSum;
    }
    return image;
}

void WriteVersionBlock(CrashReportBuffer& out, const ModuleVersion& version) {
    // Each version string is cut to 197 characters before printing.
    char cut[198];
    out.Print("Version Information:\r\n");
    out.Print("   Company:    %s\r\n", Cut(version.szCompany, cut, 197));
    out.Print("   Product:    %s\r\n", Cut(version.szProduct, cut, 197));
    out.Print("   FileDesc:   %s\r\n", Cut(version.szDescription, cut, 197));
    const WORD* f = version.fileVersion;
    const WORD* p = version.productVersion;
    out.Print("   FileVer:    %d.%d.%d.%d\r\n", f[0], f[1], f[2], f[3]);
    out.Print("   ProdVer:    %d.%d.%d.%d\r\n", p[0], p[1], p[2], p[3]);
    out.Print("\r\n");
}

// The block of one module; false when base holds none (no file name, no "MZ").
bool WriteModuleBlock(CrashReportBuffer& out, const CrashProcess& process, uint64_t base, int number,
                      bool wide) {
    char path[520];
    char mz[2];
    // ModulePath is checked first, so an allocation base that is not a loaded module yields no
    // block.
    if (!process.ModulePath(base, path, sizeof(path))) return false;
    if (!process.Read(base, mz, sizeof(mz)) || mz[0] != 'M' || mz[1] != 'Z') return false;
    ImageHeaders image = ReadImageHeaders(process, base);
    CrashModuleFile file = {};
    process.DescribeFile(path, &file);
    char time[32] = "";
    // With an unknown time the field prints empty.
    if (file.bTimeKnown) FormatDosTime(file.wDosDate, file.wDosTime, time);

    out.Print("Module %d\r\n", number);
    out.Print("%s\r\n", path);
    out.Print("Image Base: 0x%s  Image Size: 0x%08x\r\n", HexText(image.imageBase, wide).text, image.imageSize);
    out.Print("Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", image.checksum, image.timeStamp);
    out.Print("File Size:  %-10d  File Time:  %s\r\n", file.nSize, time);
    WriteVersionBlock(out, file.version);
    return true;
}

}  // namespace

void CrashReportBuffer::Attach(CrashReportSink* sink) {
    // Any unflushed text is discarded, not written to the new sink.
    m_pSink = sink;
    m_nPending = 0;
}

void CrashReportBuffer::Print(const char* format, ...) {
    // Flushing before formatting means each piece starts below the threshold, with room for one
    // whole piece.
    if (m_nPending >= kFlushThreshold) Flush();
    va_list args;
    va_start(args, format);
    // wvsprintfA produces at most 1024 characters per call. A zero or negative result adds
    // nothing.
    int written = wvsprintfA(m_szText + m_nPending, format, args);
    va_end(args);
    if (written > 0) m_nPending += (size_t)written;
}

void CrashReportBuffer::Flush() {
    // Without a sink the pending text is simply dropped.
    if (m_pSink && m_nPending) m_pSink->Write(m_szText, m_nPending);
    m_nPending = 0;
}

const char* ExceptionName(DWORD code) {
    static const struct { DWORD code; const char* name; } kNames[] = {
        {0x40010005, "a Control-C"},
        {0x40010008, "a Control-Break"},
        {0x80000002, "a Datatype Misalignment"},
        {0x80000003, "a Breakpoint"},
        {0xC0000005, "an Access Violation"},
        {0xC0000006, "an In Page Error"},
        {0xC0000017, "a No Memory"},
        {0xC000001D, "an Illegal Instruction"},
        {0xC0000025, "a Noncontinuable Exception"},
        {0xC0000026, "an Invalid Disposition"},
        {0xC000008C, "a Array Bounds Exceeded"},
        {0xC000008D, "a Float Denormal Operand"},
        {0xC000008E, "a Float Divide by Zero"},
        {0xC000008F, "a Float Inexact Result"},
        {0xC0000090, "a Float Invalid Operation"},
        {0xC0000091, "a Float Overflow"},
        {0xC0000092, "a Float Stack Check"},
        {0xC0000093, "a Float Underflow"},
        {0xC0000094, "an Integer Divide by Zero"},
        {0xC0000095, "an Integer Overflow"},
        {0xC0000096, "a Privileged Instruction"},
        {0xC00000FD, "a Stack Overflow"},
        {0xC0000142, "a DLL Initialization Failed"},
        {0xE06D7363, "a Microsoft C++ Exception"},
    };
    for (const auto& entry : kNames)
        if (entry.code == code) return entry.name;
    return "an Unknown exception type";
}

const char* OsVersionName(DWORD platformId, DWORD major, DWORD minor, DWORD build) {
    // On the 9x family the build picks the release: 4.10 with build 2222 is above 2182 and gives
    // "Windows 98 SE".
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        if (minor < 10) {
            if (build == 950) return "Windows 95";
            if (build > 950 && build <= 1080) return "Windows 95 SP1";
            if (build > 1080) return "Windows 95 OSR2";
        } else if (minor == 10) {
            if (build == 1998) return "Windows 98";
            if (build > 1998 && build <= 2182) return "Windows 98 SP1";
            if (build > 2182) return "Windows 98 SE";
        } else if (minor == 90) {
            return "Windows ME";
        }
    } else if (platformId == VER_PLATFORM_WIN32_NT) {
        // Only these NT versions are named; any other major and minor pair falls through to
        // "unknown Windows version".
        static const struct { DWORD major, minor; const char* name; } kNt[] = {
            {3, 51, "Windows NT 3.51"}, {4, 0, "Windows NT 4"},         {5, 0, "Windows 2000"},
            {5, 1, "Windows XP"},       {5, 2, "Windows 2003 Server"},
        };
        for (const auto& entry : kNt)
            if (entry.major == major && entry.minor == minor) return entry.name;
    } else if (platformId == 3) {  // VER_PLATFORM_WIN32_CE
        return "Windows CE";
    }
    return "unknown Windows version";
}

void FormatDosTime(WORD dosDate, WORD dosTime, char out[32]) {
    // DOS date bits are day 0-4, month 5-8 and years since 1980 in 9-15. Time bits are hours
    // 11-15, minutes 5-10 and two-second units in 0-4. The date prints as month/day/year.
    wsprintfA(out, "%d/%d/%d %02d:%02d:%02d", (dosDate >> 5) & 0x0F, dosDate & 0x1F, 1980 + (dosDate >> 9),
              dosTime >> 11, (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
}

void WriteReportHeader(CrashReportBuffer& out, const CrashFacts& facts, const CrashProcess& process) {
    char path[520];
    const char* module = "Unknown";
    CrashRegion region;
    // The module is found through the allocation base of the region containing the faulting
    // address. It stays "Unknown" when either step fails.
    if (process.QueryRegion(facts.address, &region) &&
        process.ModulePath(region.allocationBase, path, sizeof(path)))
        module = FileNamePart(path);
    out.Print("%s caused %s (0x%08x) \r\nin module %s at %04x:%s.\r\n\r\n", facts.pszAppName,
              ExceptionName(facts.code), facts.code, module, (DWORD)facts.registers.segCs,
              HexText(facts.address, facts.bWide).text);
}

void WriteSystemInfo(CrashReportBuffer& out, const CrashSystemInfo& system) {
    char time[32] = "";
    if (system.bTimeKnown) FormatDosTime(system.wDosDate, system.wDosTime, time);
    out.Print("Error occurred at %s.\r\n", time);
    out.Print("%s, run by %s.\r\n", system.pszExePath, system.pszUserName);
    out.Print("Operating system:  %s (%s).\r\n", system.pszOsName, system.pszOsVersion);
    out.Print("%d processor(s), type %d.\r\n", system.nProcessors, system.nProcessorType);
    out.Print("%d%% memory in use.\r\n", system.nMemoryLoad);
    out.Print("%u MBytes physical memory.\r\n", Megabytes(system.totalPhys));
    out.Print("%u MBytes physical memory free.\r\n", Megabytes(system.availPhys));
    out.Print("%u MBytes paging file.\r\n", Megabytes(system.totalPageFile));
    out.Print("%u MBytes paging file free.\r\n", Megabytes(system.availPageFile));
    out.Print("%u MBytes user address space.\r\n", Megabytes(system.totalVirtual));
    out.Print("%u MBytes user address space free.\r\n", Megabytes(system.availVirtual));
}

void WriteRegisters(CrashReportBuffer& out, const CrashFacts& facts) {
    out.Print("\r\n");
    out.Print("Context:\r\n");
    for (const auto& line : kRegisterLines) {
        const char* labels[3];
        // HexText has no default constructor, so the array starts from explicit zero values.
        HexText values[3] = {{0, false}, {0, false}, {0, false}};
        for (int i = 0; i < 3; ++i) {
            labels[i] = facts.bWide ? line[i].label64 : line[i].label32;
            // A value prints sixteen digits only in a 64-bit report and only for address-width
            // registers.
            values[i] = HexText(facts.registers.*line[i].value, facts.bWide && line[i].addressWide);
        }
        out.Print("%s 0x%s  %s 0x%s  %s 0x%s\r\n", labels[0], values[0].text, labels[1], values[1].text,
                  labels[2], values[2].text);
    }
}

void WriteCodeBytes(CrashReportBuffer& out, const CrashProcess& process, uint64_t address, bool wide) {
    out.Print(wide ? "\r\nBytes at CS:RIP:\r\n" : "\r\nBytes at CS:EIP:\r\n");
    for (int i = 0; i < 16; ++i) {
        unsigned char byte;
        // Each byte is read on its own, so an unreadable page loses only the bytes on it.
        if (process.Read(address + i, &byte, 1))
            out.Print("%02x ", byte);
        else
            out.Print("?? ");
    }
}

void WriteStackDump(CrashReportBuffer& out, const CrashProcess& process, uint64_t sp, uint64_t stackBase,
                    bool wide) {
    out.Print("\r\n\r\nStack:\r\n");
    // A stack pointer at or above the base gives zero words and an empty dump.
    uint64_t depth = stackBase > sp ? stackBase - sp : 0;
    // At most 0x3000 bytes, 3072 words. A depth of 0x24 gives 9 words: two full lines and one line
    // holding one word.
    uint64_t count = (depth < kStackDumpLimit ? depth : kStackDumpLimit) / 4;
    DWORD line[4];
    for (uint64_t i = 0; i < count; ++i) {
        int column = (int)(i % 4);
        uint64_t address = sp + 4 * i;
        if (column == 0) out.Print("0x%s: ", HexText(address, wide).text);
        // A failed read closes any partial line before the message and ends the dump.
        if (!process.Read(address, &line[column], sizeof(DWORD))) {
            if (column) out.Print("\r\n");
            out.Print("Exception encountered during stack dump.\r\n");
            return;
        }
        out.Print("%08x ", line[column]);
        if (column == 3 || i + 1 == count) {
            // Each missing word is padded with nine spaces, the width of "%08x ", so the
            // characters stay in their column.
            for (int missing = 3 - column; missing > 0; --missing) out.Print("         ");
            WriteStackCharacters(out, line, column + 1);
            out.Print("\r\n");
        }
    }
    out.Print("\r\n");
}

void WriteModuleList(CrashReportBuffer& out, const CrashProcess& process, uint64_t start, uint64_t end,
                     bool wide) {
    // A module spans several regions. Printing only when the allocation base rises past lastBase
    // lists each module once, in address order.
    uint64_t lastBase = 0;
    int number = 0;
    for (uint64_t address = start; address < end;) {
        CrashRegion region;
        uint64_t next = address + kScanStepOnFailure;
        if (process.QueryRegion(address, &region) && region.size != 0) {
            if (region.bCommitted && region.allocationBase > lastBase) {
                lastBase = region.allocationBase;
                if (WriteModuleBlock(out, process, lastBase, number + 1, wide)) ++number;
            }
            // The next address is the region's end when that moves forward; otherwise it is the
            // fixed 64 KB step.
            if (region.base + region.size > address) next = region.base + region.size;
        }
        if (next <= address) break;  // the top of a 64-bit space
        address = next;
    }
}

void WriteCrashReport(CrashReportBuffer& out, const CrashFacts& facts, const CrashProcess& process) {
    WriteReportHeader(out, facts, process);
    WriteSystemInfo(out, facts.system);
    // Sends everything gathered so far, none of which reads process memory, before the sections
    // that probe memory.
    out.Flush();
    out.Print("\r\n\r\n");
    WriteAccessViolation(out, facts);
    WriteRegisters(out, facts);
    WriteCodeBytes(out, process, facts.address, facts.bWide);
    WriteStackDump(out, process, facts.registers.sp, facts.stackBase, facts.bWide);
    WriteModuleList(out, process, facts.scanStart, facts.scanEnd, facts.bWide);
    // The closing marker shows that the report was written to its end.
    out.Print("\r\n===== [end of %s] =====\r\n", kCrashReportFileName);
    out.Flush();
}
