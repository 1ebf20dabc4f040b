// The crash report's reading of the crashed process: the 16 code bytes at the
// faulting address, the stack dump from the stack pointer up to the stack
// base, and the module list with each module's image headers. The process's
// memory is one block of the input's bytes at an address the input chooses
// (anything else is unreadable), holding one module at its start, whose file
// has version texts that fill their fields without a terminator.
#include <cstring>
#include <string>

#include "crash_report_text.h"
#include "fuzz_check.h"

namespace {

class InputProcess : public CrashProcess {
public:
    InputProcess(uint64_t base, const std::string& memory, const std::string& path, uint32_t fileFacts)
        : m_base(base), m_memory(memory), m_path(path), m_fileFacts(fileFacts) {}

    bool Read(uint64_t address, void* out, size_t size) const override {
        if (address < m_base || address - m_base > m_memory.size()) return false;
        uint64_t offset = address - m_base;
        if (size > m_memory.size() - offset) return false;
        memcpy(out, m_memory.data() + offset, size);
        return true;
    }
    bool QueryRegion(uint64_t address, CrashRegion* region) const override {
        if (address < m_base || address - m_base >= m_memory.size()) return false;
        *region = {m_base, m_memory.size(), m_base, true};
        return true;
    }
    bool ModulePath(uint64_t base, char* path, size_t size) const override {
        if (base != m_base || m_path.empty() || size == 0) return false;
        snprintf(path, size, "%s", m_path.c_str());
        return true;
    }
    void DescribeFile(const char*, CrashModuleFile* file) const override {
        memset(file, 0, sizeof(*file));
        file->nSize = m_fileFacts;
        file->bTimeKnown = true;
        file->wDosDate = (WORD)(m_fileFacts >> 16);
        file->wDosTime = (WORD)m_fileFacts;
        memset(file->version.szCompany, 'C', sizeof(file->version.szCompany));
        memset(file->version.szProduct, 'P', sizeof(file->version.szProduct));
        memset(file->version.szDescription, 'D', sizeof(file->version.szDescription));
    }

private:
    uint64_t m_base;
    const std::string& m_memory;
    std::string m_path;
    uint32_t m_fileFacts;
};

// The report file: its text must stay lines of printable characters.
class CheckingSink : public CrashReportSink {
public:
    void Write(const char* bytes, size_t size) override {
        for (size_t i = 0; i < size; ++i) {
            unsigned char c = (unsigned char)bytes[i];
            FUZZ_CHECK(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7f));
        }
        m_nWritten += size;
    }
    size_t m_nWritten = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    bool wide = input.ConsumeBool();
    uint64_t base = input.ConsumeIntegral<uint64_t>();
    uint64_t codeAddress = base + input.ConsumeIntegralInRange<int64_t>(-32, 4096);
    uint64_t sp = base + input.ConsumeIntegralInRange<int64_t>(-64, 1 << 16);
    uint64_t stackBase = sp + input.ConsumeIntegralInRange<int64_t>(-64, 1 << 16);
    uint32_t fileFacts = input.ConsumeIntegral<uint32_t>();
    std::string path = input.ConsumeRandomLengthString(600);
    for (char& c : path)
        if ((unsigned char)c < 0x20 || (unsigned char)c >= 0x7f) c = '_';
    std::string memory = input.ConsumeRemainingBytesAsString();

    InputProcess process(base, memory, path, fileFacts);
    CheckingSink sink;
    static CrashReportBuffer buffer;  // as the handler keeps it: prepared before any crash
    buffer.Attach(&sink);
    WriteCodeBytes(buffer, process, codeAddress, wide);
    WriteStackDump(buffer, process, sp, stackBase, wide);
    WriteModuleList(buffer, process, base, base + memory.size(), wide);
    buffer.Flush();
    FUZZ_CHECK(sink.m_nWritten > 0);
    return 0;
}
