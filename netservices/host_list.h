#pragma once
// Remembered lookups: every successful resolution of a name is written to
// host.ini beside the program (section "DNSNames", "a.b.c.d;" per address);
// a failed one answers from there. The platform's profile functions serialise
// the file access; no lock is taken.
#include <string>

#include "dns_config.h"
#include "host_list_value.h"

// ResolveViaLocalDns, saving a good answer and falling back to the file.
int ResolveDomainCached(const char* name, AddressList& list, bool clear);
// The stored addresses of name (first 255 characters of the value, whole
// entries only); 0 when none.
int ReadHostList(const char* name, AddressList& list, bool clear);
// Replaces the stored value of name with the list. Returns the list's size.
int SaveHostList(const char* name, const AddressList& list);

std::string HostListPath();  // GetProgramDir() + "host.ini"
constexpr const char* kHostListSection = "DNSNames";
