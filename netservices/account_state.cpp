#include "account_state.h"

std::vector<std::string> g_vecProviderServers;
int g_nUserRank = 0;
char g_szServiceStart[kServiceTextSize] = {};
char g_szServiceEnd[kServiceTextSize] = {};
