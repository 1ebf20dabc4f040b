#pragma once
// Process-wide account values. The provider's DDNS server addresses are
// filled by the main window at start-up and read by the account queries; the
// fields of the last usable rank reply are written by QueryUserRank and read
// by the window. Plain values shared between threads, no lock.
#include <string>
#include <vector>

constexpr size_t kServiceTextSize = 20;  // at most 19 characters and the terminator

extern std::vector<std::string> g_vecProviderServers;  // dotted addresses, in order
extern int g_nUserRank;                                // rank code of the reply
extern char g_szServiceStart[kServiceTextSize];
extern char g_szServiceEnd[kServiceTextSize];
