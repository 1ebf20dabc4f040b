#pragma once
// The value text of a remembered lookup in host.ini: "a.b.c.d;" per address.
// Pure: plain strings in and out.
#include <string>
#include <vector>

// The addresses, each followed by ";".
std::string JoinHostListValue(const std::vector<std::string>& list);
// Appends the pieces between ";" to list; empty pieces are dropped.
void SplitHostListValue(const std::string& value, std::vector<std::string>& list);
