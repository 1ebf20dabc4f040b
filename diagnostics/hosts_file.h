#pragma once
// The system's hosts file on disk: where the resolver reads it, reading it
// with a size bound, and commenting out the lines that pin a domain after a
// backup beside it. Blocking file calls; any thread.
#include <string>
#include <vector>

#include "hosts_lines.h"

// The "DataBasePath" of the TCP/IP parameters (environment variables
// expanded) plus "\hosts"; without it, the system folder's drivers\etc\hosts.
std::string SystemHostsPath();

enum class HostsRead { Read, Missing, TooLarge, Unreadable };

// The whole file, up to kMaxHostsBytes (a larger one is TooLarge and content
// stays empty).
HostsRead ReadHostsFile(const std::string& path, std::string& content);
constexpr unsigned long kMaxHostsBytes = 32ul * 1024 * 1024;

enum class HostsFixResult {
    Fixed,         // the lines are commented out; backupPath names the copy
    NothingToFix,  // no line gives the domain an address outside keep
    ReadOnly,      // no rights to write the file (or it is marked read-only): nothing changed
    Failed,        // missing, unreadable, no backup could be made, or the write failed
};

// Comments out every line that gives domain an address not in keep, after
// copying the file to "<path>.<yyyymmdd-hhmmss>.bak" (a new name each time).
// numbers receives the lines commented out (or that would have been).
HostsFixResult CommentOutStaleHostsLines(const std::string& path, const std::string& domain,
                                         const std::vector<std::string>& keep, std::vector<int>& numbers,
                                         std::string& backupPath);
