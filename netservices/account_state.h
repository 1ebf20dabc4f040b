#pragma once
// Process-wide account values. The provider's DDNS server addresses are
// filled by the start-up worker (or a login that finds the list empty) and
// read by the account queries, through the functions below, which hold a
// lock: the start-up worker and a login may run at once. The fields of the
// last usable rank reply are written by QueryUserRank and read by the window.
#include <string>
#include <vector>

constexpr size_t kServiceTextSize = 20;  // at most 19 characters and the terminator

extern int g_nUserRank;                                // rank code of the reply
extern char g_szServiceStart[kServiceTextSize];
extern char g_szServiceEnd[kServiceTextSize];

// The provider's DDNS server list (dotted addresses, in order) as it stands,
// and its replacement; each under the list's lock.
std::vector<std::string> ProviderServersCopy();
void SetProviderServers(const std::vector<std::string>& servers);

// The start-up fill: marked pending on the UI thread before its worker starts,
// done by the worker once the list is set (whatever it holds). A reader that
// needs the list waits for it: true at once when no fill is pending, false
// when the fill is still running after waitMs.
void MarkProviderServersPending();
void MarkProviderServersDone();
bool WaitForProviderServers(unsigned long waitMs);
