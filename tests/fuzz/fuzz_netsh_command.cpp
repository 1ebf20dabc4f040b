// The netsh command lines of a DNS change from a connection name and server
// texts: a line is either refused ("") or holds the name as one quoted
// argument and the server as one dotted IPv4 word, and fits its buffer.
#include <string>

#include "fuzz_check.h"
#include "netsh_command.h"

namespace {

// The line is prefix "name" rest, with nothing of the name outside its quotes.
void CheckLine(const std::string& line, const std::string& name, const char* prefix, const std::string& rest) {
    if (line.empty()) return;
    FUZZ_CHECK(line.size() < 1024);
    FUZZ_CHECK(line == prefix + ("\"" + name + "\"") + rest);
    for (char c : name) FUZZ_CHECK(c != '"' && (unsigned char)c >= 0x20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // As the C functions see them: up to the first zero byte.
    std::string name = input.ConsumeRandomLengthString(1100).c_str();
    std::string server = input.ConsumeRemainingBytesAsString().c_str();
    bool dotted = IsDottedIpv4(server);
    if (dotted) FUZZ_CHECK(server.size() >= 7 && server.size() <= 15);

    std::string first = StaticDnsCommand(name.c_str(), server.c_str());
    std::string second = SecondDnsCommand(name.c_str(), server.c_str());
    if (!first.empty() || !second.empty()) FUZZ_CHECK(dotted);
    CheckLine(first, name, "netsh.exe interface ip set dns ", " static " + server);
    CheckLine(second, name, "netsh.exe interface ip add dns ", " " + server + " index=2");
    CheckLine(DhcpDnsCommand(name.c_str()), name, "netsh.exe interface ip set dns ", " dhcp");
    return 0;
}
