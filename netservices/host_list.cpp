/*
 * Keeps a per-name copy of resolved addresses in host.ini through the platform's profile
 * functions. ResolveDomainCached tries ResolveViaLocalDns, writes a non-empty answer back over the
 * stored value, and reads the stored value only when that resolution finds nothing.
 */
#include "host_list.h"

#include <windows.h>

#include "dns_lookup.h"
#include "settings.h"

std::string HostListPath() {
    return GetProgramDir() + "host.ini";
}

int ReadHostList(const char* name, AddressList& list, bool clear) {
    if (clear) list.clear();
    if (!name || !name[0]) return 0;
    char value[256] = {};
    // When the value does not fit, GetPrivateProfileStringA returns the buffer size minus one (255
    // here), which marks it as cut so that the partial last entry is dropped.
    DWORD length = GetPrivateProfileStringA(kHostListSection, name, "", value, sizeof(value),
                                            HostListPath().c_str());
    if (!value[0]) return 0;
    SplitHostListValue(value, list, length >= sizeof(value) - 1);
    return (int)list.size();
}

int SaveHostList(const char* name, const AddressList& list) {
    if (name && name[0])
        WritePrivateProfileStringA(kHostListSection, name, JoinHostListValue(list).c_str(),
                                   HostListPath().c_str());
    return (int)list.size();
}

int ResolveDomainCached(const char* name, AddressList& list, bool clear) {
    int count = ResolveViaLocalDns(name, list, clear);
    // Passes clear on to the file read, so a failed resolution with clear false appends the stored
    // entries to what the list already had.
    if (count > 0) {
        SaveHostList(name, list);
        return count;
    }
    return ReadHostList(name, list, clear);
}
