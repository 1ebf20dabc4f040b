/*
 * Tests the crash report's text writers against a fake process and a recording sink. FakeProcess
 * serves bytes, memory regions, module paths and module file facts from maps, and counts region
 * queries. RecordingSink keeps each write of the buffer separate, so tests can see when the buffer
 * wrote out. Written attaches a sink, runs one writer and flushes. The tests cover buffer
 * write-out, names, DOS times, registers, code bytes, stack dumps, the module scan and whole
 * reports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "crash_report_text.h"

namespace {

// A process made of the bytes, regions and module files a test puts into it.
// Addresses without a region read as one free region up to the next one, as
// the platform's memory query describes them.
class FakeProcess : public CrashProcess {
public:
    // Bytes are stored one per address, so any single byte can later be made unreadable with
    // Forget.
    void Put(uint64_t address, const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) m_bytes[address + i] = static_cast<const uint8_t*>(data)[i];
    }
    // Each word takes four bytes, stored lowest byte first as the platform lays them out.
    void PutWords(uint64_t address, const std::vector<uint32_t>& words) {
        Put(address, words.data(), words.size() * 4);
    }
    void Forget(uint64_t address) { m_bytes.erase(address); }
    // Regions are keyed by base, so a later region with the same base replaces the earlier one.
    void AddRegion(uint64_t base, uint64_t size, uint64_t allocationBase, bool committed = true) {
        m_regions[base] = {base, size, allocationBase, committed};
    }
    // A module of a 64-bit process: its headers at base, its file and region.
    void AddModule(uint64_t base, uint32_t imageSize, const std::string& path, const CrashModuleFile& file) {
        // An e_lfanew of 0x80 places the NT headers at base + 0x80, where they are put below.
        IMAGE_DOS_HEADER dos = {};
        dos.e_magic = IMAGE_DOS_SIGNATURE;
        dos.e_lfanew = 0x80;
        IMAGE_NT_HEADERS64 nt = {};
        nt.Signature = IMAGE_NT_SIGNATURE;
        nt.FileHeader.TimeDateStamp = 0x5F3E2A10;
        nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
        nt.OptionalHeader.ImageBase = base;
        nt.OptionalHeader.SizeOfImage = imageSize;
        nt.OptionalHeader.CheckSum = 0x0001C0DE;
        Put(base, &dos, sizeof(dos));
        Put(base + 0x80, &nt, sizeof(nt));
        // The header page and the rest of the image become two regions sharing one allocation
        // base. The second region's size assumes imageSize is above 0x1000.
        AddRegion(base, 0x1000, base);
        AddRegion(base + 0x1000, imageSize - 0x1000, base);
        m_modules[base] = path;
        m_files[path] = file;
    }
    // Gives a base a path without headers or a region, to stand for a named mapping that is not an
    // image.
    void AddPath(uint64_t base, const std::string& path) { m_modules[base] = path; }
    // Queries at addresses from `from` up to, but not including, `to` fail.
    void FailQueriesIn(uint64_t from, uint64_t to) { m_failFrom = from, m_failTo = to; }
    int Queries() const { return m_nQueries; }

    // Fails as soon as any byte in the range was never put or was forgotten. Bytes before that one
    // may already be in out.
    bool Read(uint64_t address, void* out, size_t size) const override {
        for (size_t i = 0; i < size; ++i) {
            auto found = m_bytes.find(address + i);
            if (found == m_bytes.end()) return false;
            static_cast<uint8_t*>(out)[i] = found->second;
        }
        return true;
    }
    bool QueryRegion(uint64_t address, CrashRegion* region) const override {
        // Every query is counted, failed ones included, so tests can bound how many queries a scan
        // makes.
        ++m_nQueries;
        if (address >= m_failFrom && address < m_failTo) return false;
        // upper_bound finds the first region above the address; the region before it holds the
        // address if the address lies below that region's end. Otherwise a free region runs from
        // the address's 4 KB page to the next region or kTop. For example, 0x5123 with the next
        // region at 0x10000 gives base 0x5000 and size 0xB000.
        auto next = m_regions.upper_bound(address);
        if (next != m_regions.begin()) {
            auto at = std::prev(next);
            if (address < at->second.base + at->second.size) {
                *region = at->second;
                return true;
            }
        }
        uint64_t page = address & ~0xFFFull;
        *region = {page, (next == m_regions.end() ? kTop : next->first) - page, 0, false};
        return true;
    }
    bool ModulePath(uint64_t base, char* path, size_t size) const override {
        auto found = m_modules.find(base);
        // A path that would not fit with its terminator fails, as it would with too small a
        // buffer.
        if (found == m_modules.end() || found->second.size() >= size) return false;
        strcpy(path, found->second.c_str());
        return true;
    }
    void DescribeFile(const char* path, CrashModuleFile* file) const override {
        auto found = m_files.find(path);
        // An unknown path leaves file as the caller set it.
        if (found != m_files.end()) *file = found->second;
    }

    static constexpr uint64_t kTop = 0x800000000000ull;  // a 64-bit user address space

private:
    std::map<uint64_t, uint8_t> m_bytes;
    std::map<uint64_t, CrashRegion> m_regions;
    std::map<uint64_t, std::string> m_modules;
    std::map<std::string, CrashModuleFile> m_files;
    uint64_t m_failFrom = 0, m_failTo = 0;
    mutable int m_nQueries = 0;
};

// Keeps each write of the buffer apart.
class RecordingSink : public CrashReportSink {
public:
    // Each call becomes its own element, so the count shows how many times the buffer wrote out.
    void Write(const char* bytes, size_t size) override { writes.emplace_back(bytes, size); }
    std::string Text() const {
        std::string all;
        for (const std::string& w : writes) all += w;
        return all;
    }
    std::vector<std::string> writes;
};

// The text one part of the report writes.
template <typename Write>
std::string Written(Write write) {
    RecordingSink sink;
    // One static buffer serves every call. Attach points it at this call's sink, and Flush empties
    // it before returning, so no text carries over to the next call.
    static CrashReportBuffer buffer;
    buffer.Attach(&sink);
    write(buffer);
    buffer.Flush();
    return sink.Text();
}

// The padding of a short stack line: nine blanks per missing word.
std::string Blanks(int missingWords) { return std::string(9 * missingWords, ' '); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CrashReportBuffer, WritesOutBeforeAPieceOnceMoreThanSevenKilobytesWait) {
    RecordingSink sink;
    static CrashReportBuffer buffer;
    buffer.Attach(&sink);
    const std::string piece(1000, 'x');
    // Before the ninth piece, 8000 bytes are pending, which is more than 7168, so they go out
    // first. The same happens before the seventeenth piece. The last 4000 bytes wait for Flush.
    for (int i = 0; i < 20; ++i) buffer.Print("%s", piece.c_str());
    EXPECT_EQ(sink.writes.size(), 2u);
    for (const std::string& w : sink.writes) EXPECT_EQ(w.size(), 8000u) << "written once 7168 bytes were passed";
    buffer.Flush();
    EXPECT_EQ(sink.Text(), std::string(20000, 'x'));
    buffer.Flush();
    EXPECT_EQ(sink.writes.size(), 3u) << "nothing pending, nothing written";
}

TEST(CrashReportBuffer, WritesOutWhenExactlySevenKilobytesWait) {
    // The next piece may be as long as the formatter allows; 7168 pending
    // bytes leave it room with a margin, so the write-out comes first.
    RecordingSink sink;
    static CrashReportBuffer buffer;
    buffer.Attach(&sink);
    const std::string piece(1000, 'y');
    // Seven pieces of 1000 plus 168 leave exactly 7168 bytes pending and nothing written. The next
    // Print writes those 7168 out first, and Flush then writes its 1000.
    for (int i = 0; i < 7; ++i) buffer.Print("%s", piece.c_str());
    buffer.Print("%s", std::string(168, 'y').c_str());
    EXPECT_TRUE(sink.writes.empty());
    buffer.Print("%s", piece.c_str());
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0].size(), 7168u);
    buffer.Flush();
    EXPECT_EQ(sink.Text(), std::string(8168, 'y'));
}

TEST(CrashReportNames, ExceptionNames) {
    EXPECT_STREQ(ExceptionName(0xC0000005), "an Access Violation");
    EXPECT_STREQ(ExceptionName(0x40010005), "a Control-C");
    EXPECT_STREQ(ExceptionName(0xC000008C), "a Array Bounds Exceeded");
    EXPECT_STREQ(ExceptionName(0xC00000FD), "a Stack Overflow");
    EXPECT_STREQ(ExceptionName(0xE06D7363), "a Microsoft C++ Exception");
    // Codes missing from the table, zero included, get the unknown name. Each name carries its own
    // article.
    EXPECT_STREQ(ExceptionName(0xC0000409), "an Unknown exception type");
    EXPECT_STREQ(ExceptionName(0), "an Unknown exception type");
}

TEST(CrashReportNames, OperatingSystemNames) {
    struct Case { DWORD platform, major, minor, build; const char* name; };
    // Platform 1 is named by build within its version, for example 4.0 from 950 to 1080 and 4.10
    // from 1998 to 2222. Platform 2 is named by version up to 5.2. Platform 3 is CE at any
    // version. Every other value gets the unknown name.
    const Case cases[] = {
        {1, 4, 0, 949, "unknown Windows version"},   {1, 4, 0, 950, "Windows 95"},
        {1, 4, 3, 951, "Windows 95 SP1"},            {1, 4, 0, 1080, "Windows 95 SP1"},
        {1, 4, 0, 1081, "Windows 95 OSR2"},          {1, 4, 10, 1997, "unknown Windows version"},
        {1, 4, 10, 1998, "Windows 98"},              {1, 4, 10, 1999, "Windows 98 SP1"},
        {1, 4, 10, 2182, "Windows 98 SP1"},          {1, 4, 10, 2222, "Windows 98 SE"},
        {1, 4, 90, 3000, "Windows ME"},              {1, 5, 0, 950, "unknown Windows version"},
        {2, 3, 51, 1057, "Windows NT 3.51"},         {2, 4, 0, 1381, "Windows NT 4"},
        {2, 5, 0, 2195, "Windows 2000"},             {2, 5, 1, 2600, "Windows XP"},
        {2, 5, 2, 3790, "Windows 2003 Server"},      {2, 6, 1, 7601, "unknown Windows version"},
        {2, 10, 0, 19045, "unknown Windows version"}, {3, 7, 0, 0, "Windows CE"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(OsVersionName(c.platform, c.major, c.minor, c.build), c.name)
            << c.platform << " " << c.major << "." << c.minor << "." << c.build;
}

TEST(CrashReportNames, DosTimeShowsEvenSeconds) {
    char text[32];
    // The seconds field counts two-second units, so the stored 8 shows as 16. Minutes and seconds
    // have two digits, while month and day are unpadded.
    FormatDosTime(WORD((2026 - 1980) << 9 | 12 << 5 | 3), WORD(16 << 11 | 7 << 5 | 8), text);
    EXPECT_STREQ(text, "12/3/2026 16:07:16");
}

// Values in CrashRegisters' order. The 0x140001234 has bits above 32, which the 32-bit form drops
// to 0x40001234.
const CrashRegisters kRegisters = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x140001234, 0x88, 0x99, 0x33, 0x10246, 0x2b};

TEST(CrashReportRegisters, NamedAndSizedAsTheirPlatform) {
    CrashFacts facts = {};
    facts.registers = kRegisters;
    // The 32-bit form prints eight hex digits and E names. The 64-bit form prints sixteen digits
    // and R names, but keeps SegCs, EFlags and SegSs at eight digits.
    facts.bWide = false;
    EXPECT_EQ(Written([&](CrashReportBuffer& out) { WriteRegisters(out, facts); }),
              "\r\nContext:\r\n"
              "EDI:    0x00000011  ESI: 0x00000022  EAX:   0x00000033\r\n"
              "EBX:    0x00000044  ECX: 0x00000055  EDX:   0x00000066\r\n"
              "EIP:    0x40001234  EBP: 0x00000088  SegCs: 0x00000033\r\n"
              "EFlags: 0x00010246  ESP: 0x00000099  SegSs: 0x0000002b\r\n");
    facts.bWide = true;
    EXPECT_EQ(Written([&](CrashReportBuffer& out) { WriteRegisters(out, facts); }),
              "\r\nContext:\r\n"
              "RDI:    0x0000000000000011  RSI: 0x0000000000000022  RAX:   0x0000000000000033\r\n"
              "RBX:    0x0000000000000044  RCX: 0x0000000000000055  RDX:   0x0000000000000066\r\n"
              "RIP:    0x0000000140001234  RBP: 0x0000000000000088  SegCs: 0x00000033\r\n"
              "EFlags: 0x00010246  RSP: 0x0000000000000099  SegSs: 0x0000002b\r\n");
}

TEST(CrashReportCodeBytes, UnreadableBytesShowAsQuestionMarks) {
    FakeProcess process;
    std::vector<uint8_t> code;
    for (int i = 0; i < 16; ++i) code.push_back(uint8_t(0xC0 + i));
    process.Put(0x401000, code.data(), code.size());
    process.Forget(0x401001);
    process.Forget(0x40100F);
    EXPECT_EQ(Written([&](CrashReportBuffer& out) { WriteCodeBytes(out, process, 0x401000, false); }),
              "\r\nBytes at CS:EIP:\r\n"
              "c0 ?? c2 c3 c4 c5 c6 c7 c8 c9 ca cb cc cd ce ?? ");
    // The last page of the code: the dump goes on past it as unreadable bytes.
    EXPECT_EQ(Written([&](CrashReportBuffer& out) { WriteCodeBytes(out, process, 0x40100C, true); }),
              "\r\nBytes at CS:RIP:\r\ncc cd ce ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ");
}

TEST(CrashReportStack, ShallowStackEndsAtItsBaseWithAPaddedLine) {
    FakeProcess process;
    // Characters: lowest byte first; 0x20 and 0x7E shown, 0x1F and 0x7F as dots;
    // a '%' in the stack is shown as it stands.
    process.PutWords(0x12FF00, {0x64636261, 0x00000000, 0x7E20417F, 0x1F4B4F4F, 0x25257325, 0xDEADBEEF});
    // The six words from 0x12FF00 reach the base 0x12FF18. They make one full line of four words,
    // then a line of two words padded by 18 blanks, each line followed by its bytes as characters.
    EXPECT_EQ(Written([&](CrashReportBuffer& out) { WriteStackDump(out, process, 0x12FF00, 0x12FF18, false); }),
              "\r\n\r\nStack:\r\n"
              "0x0012ff00: 64636261 00000000 7e20417f 1f4b4f4f abcd.....A ~OOK.\r\n"
              "0x0012ff10: 25257325 deadbeef " + Blanks(2) + "%s%%....\r\n"
              "\r\n");
}

TEST(CrashReportStack, DeepStackStopsTwelveKilobytesAboveTheStackPointer) {
    FakeProcess process;
    const uint64_t sp = 0x7FFE0000ull;
    // 16 KB of words are readable, but the dump stops 0x3000 bytes above sp. That gives 0x300
    // lines of 16 characters, the last at 0x7ffe2ff0, even though the base lies far higher.
    process.PutWords(sp, std::vector<uint32_t>(0x4000 / 4, 0x41414141));
    std::string dump =
        Written([&](CrashReportBuffer& out) { WriteStackDump(out, process, sp, sp + 0x100000, true); });
    EXPECT_EQ(Count(dump, "AAAAAAAAAAAAAAAA\r\n"), 0x3000u / 16);
    EXPECT_NE(dump.find("\r\n0x000000007ffe2ff0: 41414141"), std::string::npos);
    EXPECT_EQ(dump.find("0x000000007ffe3000"), std::string::npos);
    // A dump that stops early still ends with the same blank line as a dump that reaches its base.
    EXPECT_EQ(dump.substr(dump.size() - 4), "\r\n\r\n");
}

TEST(CrashReportStack, UnreadableWordEndsTheDumpWithItsMessage) {
    FakeProcess process;
    process.PutWords(0x12FF00, {1, 2, 3, 4, 5, 6, 7, 8});
    // The sixth word, at 0x12FF14, cannot be read. Its line stops after the fifth word without
    // characters, and the message closes the dump.
    process.Forget(0x12FF00 + 5 * 4);
    EXPECT_EQ(Written([&](CrashReportBuffer& out) { WriteStackDump(out, process, 0x12FF00, 0x130000, false); }),
              "\r\n\r\nStack:\r\n"
              "0x0012ff00: 00000001 00000002 00000003 00000004 ................\r\n"
              "0x0012ff10: 00000005 \r\n"
              "Exception encountered during stack dump.\r\n");
    EXPECT_EQ(Written([&](CrashReportBuffer& out) { WriteStackDump(out, process, 0x12FF00, 0x12FF00, false); }),
              "\r\n\r\nStack:\r\n\r\n") << "a stack pointer at the base dumps nothing";
}

CrashModuleFile ModuleFile(const char* company, DWORD size) {
    CrashModuleFile file = {};
    file.nSize = size;
    file.bTimeKnown = true;
    file.wDosDate = WORD((2024 - 1980) << 9 | 2 << 5 | 29);
    file.wDosTime = WORD(9 << 11 | 30 << 5 | 1);
    strcpy(file.version.szCompany, company);
    strcpy(file.version.szProduct, "Nimbex");
    strcpy(file.version.szDescription, "Nimbex");
    const WORD version[4] = {1, 2, 0, 517};
    memcpy(file.version.fileVersion, version, sizeof(version));
    memcpy(file.version.productVersion, version, sizeof(version));
    return file;
}

TEST(CrashReportModules, ScanCoversA64BitSpaceAndNumbersOnlyModules) {
    FakeProcess process;
    process.AddRegion(0x10000, 0x10000, 0x10000);  // committed, no module
    process.AddModule(0x140000000ull, 0x6000, "C:\\Nimbex\\Nimbex.exe", ModuleFile(std::string(300, 'K').c_str(), 123456));
    process.AddRegion(0x200000000ull, 0x1000, 0x200000000ull);  // a file name but no "MZ"
    process.AddPath(0x200000000ull, "C:\\data.bin");
    process.AddRegion(0x2FFFF0000ull, 0x10000, 0x2FFFF0000ull, false);  // reserved
    const uint64_t high = 0x7FFB12340000ull;
    process.AddModule(high, 0x2000, "C:\\windows\\system32\\kernel32.dll", CrashModuleFile{});
    process.FailQueriesIn(0x300000000ull, 0x300040000ull);  // four steps of 64 KB
    // The scan runs from 64 KB to the top of a 64-bit user space. It numbers only bases that hold
    // image headers, so the plain region, data.bin and the reserved region are passed over,
    // leaving two modules.
    std::string list = Written([&](CrashReportBuffer& out) {
        WriteModuleList(out, process, 0x10000, FakeProcess::kTop, true);
    });

    // The 300-character company name shows cut to 197 characters.
    EXPECT_EQ(list.substr(0, list.find("Module 2")),
              "Module 1\r\n"
              "C:\\Nimbex\\Nimbex.exe\r\n"
              "Image Base: 0x0000000140000000  Image Size: 0x00006000\r\n"
              "Checksum:   0x0001c0de  Time Stamp: 0x5f3e2a10\r\n"
              "File Size:  123456    " "  File Time:  2/29/2024 09:30:02\r\n"
              "Version Information:\r\n"
              "   Company:    " + std::string(197, 'K') + "\r\n"
              "   Product:    Nimbex\r\n"
              "   FileDesc:   Nimbex\r\n"
              "   FileVer:    1.2.0.517\r\n"
              "   ProdVer:    1.2.0.517\r\n"
              "\r\n");
    EXPECT_NE(list.find("Module 2\r\nC:\\windows\\system32\\kernel32.dll\r\n"
                        "Image Base: 0x00007ffb12340000  Image Size: 0x00002000\r\n"),
              std::string::npos) << "a module above 4 GB is listed";
    // kernel32 has empty file facts, so its size shows 0 and its time stays blank.
    EXPECT_NE(list.find("File Size:  0         " "  File Time:  \r\n"), std::string::npos) << "an unreadable file";
    EXPECT_EQ(Count(list, "Module "), 2u);
    // Jumping from one region's end to the next keeps the query count under 40 across the whole
    // space.
    EXPECT_LT(process.Queries(), 40) << "the scan steps over regions, not pages";
}

TEST(CrashReportModules, ScanEndsAtTheTopOfTheAddressSpace) {
    FakeProcess process;
    // Every query fails, so the scan moves in 64 KB steps from 0x28000 below the top. It queries
    // at -0x28000, -0x18000 and -0x8000, and the fourth step would wrap past UINT64_MAX.
    process.FailQueriesIn(0, UINT64_MAX);
    EXPECT_EQ(Written([&](CrashReportBuffer& out) {
                  WriteModuleList(out, process, UINT64_MAX - 0x28000, UINT64_MAX, true);
              }),
              "");
    EXPECT_EQ(process.Queries(), 3) << "64 KB steps that would wrap end the scan";
}

// A 64-bit process that wrote to address 0 from its main module.
CrashFacts WriteToZeroFacts() {
    CrashFacts facts = {};
    facts.bWide = true;
    facts.pszAppName = "Nimbex";
    facts.code = 0xC0000005;
    facts.address = 0x140001234;
    // A first parameter of 1 makes the report say "Write to location", and the second parameter is
    // that location. The later test shows 0 as a read.
    facts.nParameters = 2;
    facts.parameters[0] = 1;
    facts.parameters[1] = 0;
    facts.registers = kRegisters;
    // sp sits 8 bytes below the stack base, so the stack dump holds exactly two words.
    facts.registers.sp = 0x22FE00;
    facts.stackBase = 0x22FE08;
    facts.scanStart = 0x10000;
    facts.scanEnd = FakeProcess::kTop;
    CrashSystemInfo& system = facts.system;
    system.pszExePath = "C:\\Nimbex\\Nimbex.exe";
    system.pszUserName = "wang";
    system.bTimeKnown = true;
    system.wDosDate = WORD((2026 - 1980) << 9 | 12 << 5 | 12);
    system.wDosTime = WORD(16 << 11 | 27 << 5 | 8);
    system.pszOsName = "Windows XP";
    system.pszOsVersion = "5.1.2600";
    system.nProcessors = 2;
    system.nProcessorType = 8664;
    system.nMemoryLoad = 37;
    // Byte sizes show in MBytes rounded up: 4 GB plus one byte shows 4097, and a one-byte paging
    // file shows 1. kTop less 128 KB shows 134217728.
    system.totalPhys = 16ull << 30;
    system.availPhys = (4ull << 30) + 1;
    system.totalPageFile = 1;
    system.availPageFile = 0;
    system.totalVirtual = FakeProcess::kTop - 0x20000;
    system.availVirtual = 1048576;
    return facts;
}

TEST(CrashReport, WholeReportOfAWriteToAddressZero) {
    FakeProcess process;
    // The module holds the fault address 0x140001234, so the first line names its file rather than
    // Unknown.
    process.AddModule(0x140000000ull, 0x6000, "C:\\Nimbex\\Nimbex.exe", ModuleFile("Korvel", 2048));
    process.PutWords(0x22FE00, {0x6E69614D, 0});
    RecordingSink sink;
    static CrashReportBuffer buffer;
    buffer.Attach(&sink);
    WriteCrashReport(buffer, WriteToZeroFacts(), process);

    // The first write-out comes after the system information, while the rest waits for the end.
    ASSERT_EQ(sink.writes.size(), 2u) << "written out after the system information and at the end";
    EXPECT_EQ(sink.writes[0],
              "Nimbex caused an Access Violation (0xc0000005) \r\n"
              "in module Nimbex.exe at 0033:0000000140001234.\r\n\r\n"
              "Error occurred at 12/12/2026 16:27:16.\r\n"
              "C:\\Nimbex\\Nimbex.exe, run by wang.\r\n"
              "Operating system:  Windows XP (5.1.2600).\r\n"
              "2 processor(s), type 8664.\r\n"
              "37% memory in use.\r\n"
              "16384 MBytes physical memory.\r\n"
              "4097 MBytes physical memory free.\r\n"
              "1 MBytes paging file.\r\n"
              "0 MBytes paging file free.\r\n"
              "134217728 MBytes user address space.\r\n"
              "1 MBytes user address space free.\r\n");
    const std::string& rest = sink.writes[1];
    // The fault line comes right after the system information, with the address in 16 digits for a
    // 64-bit process.
    EXPECT_EQ(rest.substr(0, rest.find("Context:")),
              "\r\n\r\nWrite to location 0000000000000000 caused an access violation.\r\n\r\n");
    EXPECT_NE(rest.find("\r\nStack:\r\n0x000000000022fe00: 6e69614d 00000000 " + Blanks(2) +
                        "Main....\r\n\r\nModule 1\r\nC:\\Nimbex\\Nimbex.exe\r\n"),
              std::string::npos) << rest;
    const std::string end = "ProdVer:    1.2.0.517\r\n\r\n\r\n===== [end of ERRORLOG.TXT] =====\r\n";
    EXPECT_EQ(rest.substr(rest.size() - end.size()), end);
}

TEST(CrashReport, ReadFromAnUnknownModule) {
    FakeProcess process;
    CrashFacts facts = WriteToZeroFacts();
    // The same facts as a 32-bit process with no modules: the module is Unknown, addresses have
    // eight digits, and parameter 0 makes it a read.
    facts.bWide = false;
    facts.parameters[0] = 0;
    facts.parameters[1] = 0xBAADF00D;
    std::string report = Written([&](CrashReportBuffer& out) { WriteCrashReport(out, facts, process); });
    EXPECT_EQ(report.substr(0, report.find("\r\n\r\n")),
              "Nimbex caused an Access Violation (0xc0000005) \r\nin module Unknown at 0033:40001234.");
    EXPECT_NE(report.find("\r\nRead from location baadf00d caused an access violation.\r\n"), std::string::npos);

    // Any other code takes its name from the table, and the access line is left out.
    facts.code = 0xC0000094;
    report = Written([&](CrashReportBuffer& out) { WriteCrashReport(out, facts, process); });
    EXPECT_EQ(report.find("access violation."), std::string::npos) << "only an access violation has that line";
    EXPECT_NE(report.find("caused an Integer Divide by Zero (0xc0000094)"), std::string::npos);
}

}  // namespace
