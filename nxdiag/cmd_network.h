#pragma once
#include <string>
#include <vector>

#include "dns_change.h"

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

// Prints each address on its own line.
void PrintAddressList(const std::vector<std::string>& list);

// Argument values (cmd_arguments.cpp). Each check prints one line on stderr
// when it refuses. A host name has 1 to 253 characters (what: "name",
// "server" for the refusal line); a server for the DNS change commands is a
// dotted IPv4 address.
bool CheckNameArgument(const char* name, const char* what = "name");
bool CheckServerArgument(const char* server);
// A server that goes into a URL: a dotted IPv4 address or a host name.
bool CheckServerNameArgument(const char* server);
// Prints what a DNS change came to (stdout, or stderr for a failure); the exit code.
int ReportDnsChange(DnsChangeResult result);
