#pragma once
// nxdiag account DOMAIN [SERVER...]: the account query against the given
// servers, or against the provider's DDNS servers resolved through host.ini.
int RunAccount(int argc, char** argv);
extern const char kAccountUsage[];
// "free account", "paid account", "NAT account" or "query failed" for a QueryUserRank result.
const char* AccountResultMeaning(int result);
