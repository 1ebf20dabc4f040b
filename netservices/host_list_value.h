#pragma once
// The value text of a remembered lookup in host.ini: "a.b.c.d;" per address.
// Pure: plain strings in and out.
#include <string>
#include <vector>

// The addresses, each followed by ";".
std::string JoinHostListValue(const std::vector<std::string>& list);
// Appends the pieces between ";" to list. Only whole entries are taken: a
// piece that is neither a dotted IPv4 address nor a host name is dropped, and
// so is the last piece of a value cut short (cut: the reader's buffer was
// full), which may be the head of an address.
void SplitHostListValue(const std::string& value, std::vector<std::string>& list, bool cut = false);

// A dotted IPv4 address, or a host name: labels of letters, digits and "-"
// (not at either end), 1 to 63 characters each, 253 in all, the last one not
// all digits.
bool IsAddressOrHostName(const std::string& text);
