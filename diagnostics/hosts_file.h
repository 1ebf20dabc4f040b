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
    NothingToFix,  // no line was given
    Changed,       // the file no longer holds those lines where they were read (or is gone): nothing changed
    ReadOnly,      // no rights to write the file (or it is marked read-only): nothing changed
    InUse,         // another program holds the file open for writing: nothing changed
    Unreadable,    // the file cannot be read now: nothing changed
    NoBackup,      // no copy could be made beside the file: nothing changed
    WriteFailed,   // the copy is made (backupPath) but the file could not be written
};

// Comments out exactly lines, as FindHostsLines gave them for domain from an
// earlier reading of the file, after copying the file to
// "<path>.<yyyymmdd-hhmmss>.bak" (or "...-<n>.bak", a new name each time).
// The file is held open against other writers from the comparison to the
// end, so what is written is what was compared; when any of lines is no
// longer at its number with the same text, nothing is changed (Changed): read
// the file again and ask again.
HostsFixResult CommentOutHostsLinesRead(const std::string& path, const std::string& domain,
                                        const std::vector<HostsLine>& lines, std::string& backupPath);
