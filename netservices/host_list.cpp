#include "host_list.h"

#include <windows.h>

#include "dns_lookup.h"
#include "settings.h"

std::string HostListPath() {
    return GetProgramDir() + "host.ini";
}

std::string JoinHostListValue(const AddressList& list) {
    std::string value;
    for (const std::string& address : list) value += address + ";";
    return value;
}

void SplitHostListValue(const std::string& value, AddressList& list) {
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        if (end > start) list.push_back(value.substr(start, end - start));
        start = end + 1;
    }
}

int ReadHostList(const char* name, AddressList& list, bool clear) {
    if (clear) list.clear();
    if (!name || !name[0]) return 0;
    char value[256] = {};
    GetPrivateProfileStringA(kHostListSection, name, "", value, sizeof(value),
                             HostListPath().c_str());
    if (!value[0]) return 0;
    SplitHostListValue(value, list);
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
    if (count > 0) {
        SaveHostList(name, list);
        return count;
    }
    return ReadHostList(name, list, clear);
}
