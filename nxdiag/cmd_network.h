#pragma once
#include <string>
#include <vector>

// The network commands of nxdiag, one file each (cmd_<name>.cpp): their
// handlers and argument texts for the command table.

int RunDnsConfig(int argc, char** argv);
int RunQuery(int argc, char** argv);
int RunNsLookup(int argc, char** argv);
int RunResolve(int argc, char** argv);
int RunPing(int argc, char** argv);
int RunSwitchDns(int argc, char** argv);
int RunRestoreDns(int argc, char** argv);
int RunFlush(int argc, char** argv);
int RunNatFlag(int argc, char** argv);

extern const char kQueryUsage[];
extern const char kNsLookupUsage[];
extern const char kResolveUsage[];
extern const char kPingUsage[];
extern const char kSwitchDnsUsage[];
extern const char kRestoreDnsUsage[];
extern const char kNatFlagUsage[];

// Prints each address on its own line; 0 when there is one, else 1.
int PrintAddressList(const std::vector<std::string>& list);
