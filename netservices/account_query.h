#pragma once
// The provider's account service: what kind of service a DDNS domain has.
// Runs on the calling worker's thread; each server asked may take up to
// twice the HTTP client's 8-second time-out.
#include <string>

// Asks the servers of the provider server list (ProviderServersCopy) in order for the rank of userName
// (the domain) and, for a paid account, for its NAT domain list. Every usable
// rank reply is published in g_nUserRank, g_szServiceStart, g_szServiceEnd
// before its code is examined. Returns
//    2  a NAT account: natDomain receives its first NAT domain;
//    1  a paid account whose NAT list does not name this user;
//    0  a free account;
//   -1  any other rank code, or no server gave a usable answer.
// natDomain is written only for the result 2.
int QueryUserRank(const std::string& userName, std::string& natDomain);
