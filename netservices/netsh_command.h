#pragma once
// The netsh command lines of a DNS change, on plain text: what a connection
// name and a server text must be to go on a command line as one argument
// each, and the lines themselves.
#include <string>

// A dotted-decimal IPv4 address and nothing else: four decimal parts of 0 to
// 255, at most three digits each, no sign, no blank.
bool IsDottedIpv4(const std::string& text);

// The command lines, exactly as run; "" when one would not fit in 1023
// characters, when the connection name is empty or holds a double quote or a
// control character, or when a server text is not a dotted IPv4 address.
std::string StaticDnsCommand(const char* name, const char* first);
std::string SecondDnsCommand(const char* name, const char* second);
std::string DhcpDnsCommand(const char* name);
constexpr const char* kFlushDnsCommand = "ipconfig /flushdns";
