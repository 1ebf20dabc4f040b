/*
 * Reads the IPv4 network setup through the IP helper and the registry: the resolver's DNS servers,
 * the default route's next hop, and the adapter whose address subnet holds that next hop, with its
 * DNS servers. ReadActiveAdapterGuid chains these steps: adapter list, then gateway, then
 * FindAdapterByGateway. It keeps the last matched GUID in process-wide state under a lock, so a
 * reading without a default route still names an adapter. That GUID then keys the registry reads
 * of the connection name and static name servers. The IP helper calls share one pattern: ask for
 * the size, then fill a buffer of that size.
 */
#include "dns_config.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "diag_log.h"

namespace {

#if defined(__i386__)
// The resolver's fixed record the first GetNetworkParams call is sized for.
static_assert(sizeof(FIXED_INFO) == 584, "FIXED_INFO size on 32-bit Windows");
#endif

// Registry texts are cut to the sizes their readers have always had.
constexpr size_t kConnectionNameSize = 1000;
constexpr size_t kNameServerSize = 100;

// The last GUID matched through the default gateway, kept for the life of the
// process: a later reading without a match answers with it. Only
// GetActiveAdapterGuid reads and writes it, under its lock.
std::mutex g_matchedGuidLock;
std::string g_strMatchedGuid;

// Copies at most size-1 characters of an address text and terminates it.
void CopyBounded(char* target, size_t size, const char* source) {
    // snprintf cuts an overlong text and always terminates it; with a 16-byte target the longest
    // dotted address, 15 characters, fits whole. A null source writes an empty string.
    snprintf(target, size, "%s", source ? source : "");
}

std::string AddressText(const IP_ADDRESS_STRING& address) {
    // The 16-byte array need not hold a terminator, so strnlen bounds the length to the array
    // instead of reading past it.
    return std::string(address.String, strnlen(address.String, sizeof(address.String)));
}

// The adapter list of GetAdaptersInfo in a heap buffer; false only when the
// sized second call fails. Any other first answer gives an empty list.
bool ReadAdapterList(std::vector<unsigned char>& buffer, ULONG& error) {
    buffer.clear();
    ULONG size = 0;
    error = GetAdaptersInfo(nullptr, &size);
    // Any answer other than ERROR_BUFFER_OVERFLOW to the size query, such as no adapters, leaves
    // the buffer empty and still returns true. FirstAdapter then yields null and callers see no
    // adapters.
    if (error != ERROR_BUFFER_OVERFLOW) return true;
    buffer.resize(size);
    error = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    if (error != ERROR_SUCCESS) {
        buffer.clear();
        return false;
    }
    return true;
}

const IP_ADAPTER_INFO* FirstAdapter(const std::vector<unsigned char>& buffer) {
    return buffer.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
}

// A registry text cut to size-1 characters; "" when the key or value cannot
// be read. Longer values are read whole and then cut, so a long value still
// reads as non-empty.
std::string ReadRegistryText(const std::string& keyPath, const char* valueName, size_t size) {
    std::string text;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return text;
    DWORD length = 0;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &length) == ERROR_SUCCESS &&
        length > 0) {
        // One extra zero byte past the reported length terminates a value stored without a
        // terminator, so strnlen stays inside the buffer. With size 100, a 150-character value is
        // kept as its first 99.
        std::vector<char> bytes(length + 1, '\0');
        if (RegQueryValueExA(key, valueName, nullptr, nullptr, (BYTE*)bytes.data(), &length) ==
            ERROR_SUCCESS)
            text.assign(bytes.data(), strnlen(bytes.data(), size - 1));
    }
    RegCloseKey(key);
    return text;
}

}  // namespace

int GetDnsServerList(AddressList& list) {
    list.clear();
    HANDLE heap = GetProcessHeap();
    // The first call is sized for the fixed record alone. When the server list needs more, the
    // call reports ERROR_BUFFER_OVERFLOW with the needed size, and the block is allocated again at
    // that size.
    ULONG size = sizeof(FIXED_INFO);
    FIXED_INFO* info = static_cast<FIXED_INFO*>(HeapAlloc(heap, 0, size));
    if (!info) {
        WriteLog("Error allocating memory needed to call GetNetworkParams\n");
        return 0;
    }
    if (GetNetworkParams(info, &size) == ERROR_BUFFER_OVERFLOW) {
        HeapFree(heap, 0, info);
        info = static_cast<FIXED_INFO*>(HeapAlloc(heap, 0, size));
        if (!info) {
            WriteLog("Error allocating memory needed to call GetNetworkParams\n");
            return 0;
        }
    }
    // Called again in every case, also when the first call already succeeded, so info holds what
    // this call wrote.
    DWORD error = GetNetworkParams(info, &size);
    if (error != ERROR_SUCCESS) {
        WriteLog("GetNetworkParams failed with error: %d\n", (int)error);
        HeapFree(heap, 0, info);
        return 0;
    }
    WriteLog("DNS Servers:\n");
    // The first entry is taken even when empty (no server configured).
    for (const IP_ADDR_STRING* entry = &info->DnsServerList; entry; entry = entry->Next) {
        std::string text = AddressText(entry->IpAddress);
        WriteLog("\t%s\n", text.c_str());
        list.push_back(text);
    }
    HeapFree(heap, 0, info);
    // The loop always takes at least the first entry, so only the failure paths return 0.
    return (int)list.size();
}

std::string DefaultRouteNextHop(const MIB_IPFORWARDTABLE* table) {
    if (!table) return std::string();
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_IPFORWARDROW& row = table->table[i];
        if (row.dwForwardDest != 0) continue;
        in_addr hop;
        hop.s_addr = row.dwForwardNextHop;
        // inet_ntoa turns the network-order next hop into dotted text, which is copied into the
        // returned string at once.
        return inet_ntoa(hop);
    }
    return std::string();
}

int GetDefaultGateway(char* gateway) {
    if (!gateway) return -1;
    gateway[0] = '\0';
    ULONG size = 0;
    std::vector<unsigned char> buffer;
    DWORD error = GetIpForwardTable(nullptr, &size, FALSE);
    if (error == ERROR_INSUFFICIENT_BUFFER) {
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            WriteLog("GetIpForwardTable Malloc failed. Out of memory.\n");
            return -1;
        }
        error = GetIpForwardTable(reinterpret_cast<MIB_IPFORWARDTABLE*>(buffer.data()), &size, FALSE);
    }
    if (error != NO_ERROR) {
        WriteLog("getIpForwardTable failed.\n");
        return -1;
    }
    std::string hop = DefaultRouteNextHop(reinterpret_cast<MIB_IPFORWARDTABLE*>(buffer.data()));
    // The gateway buffer is taken to be kAddressTextSize bytes; a longer text is cut.
    CopyBounded(gateway, kAddressTextSize, hop.c_str());
    return 0;
}

void GetAdapterDnsServers(const IP_ADAPTER_INFO* adapter, char* first, char* second) {
    if (!adapter) return;
    ULONG size = 0;
    std::vector<unsigned char> buffer;
    DWORD error = GetPerAdapterInfo(adapter->Index, nullptr, &size);
    if (error == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        error = GetPerAdapterInfo(adapter->Index,
                                  reinterpret_cast<IP_PER_ADAPTER_INFO*>(buffer.data()), &size);
    }
    // Nothing is written when either call fails, so the caller's buffers keep whatever they held.
    if (error != ERROR_SUCCESS || buffer.empty()) return;
    const IP_ADDR_STRING* entry = &reinterpret_cast<IP_PER_ADAPTER_INFO*>(buffer.data())->DnsServerList;
    std::string text = AddressText(entry->IpAddress);
    // Empty server texts are not copied, so first and second keep their earlier content.
    if (first && !text.empty()) CopyBounded(first, kAddressTextSize, text.c_str());
    if (second && entry->Next) {
        text = AddressText(entry->Next->IpAddress);
        if (!text.empty()) CopyBounded(second, kAddressTextSize, text.c_str());
    }
}

int FindAdapterByGateway(const IP_ADAPTER_INFO* adapters, const char* gateway, char* address,
                         std::string& guid, char* first, char* second) {
    if (!gateway || !address) return -1;
    address[0] = '\0';
    if (!adapters) return 0;

    // No default route: the first entry without an address stands for the
    // adapter; guid keeps the value of an earlier match.
    if (gateway[0] == '\0') {
        for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next)
            for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry; entry = entry->Next) {
                // Entries with an address are passed over. For the first empty one, its adapter's
                // servers are read, and address stays empty.
                if (!AddressText(entry->IpAddress).empty()) continue;
                if (first) GetAdapterDnsServers(adapter, first, second);
                return 0;
            }
        return 0;
    }

    ULONG g = inet_addr(gateway);
    for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next)
        for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry; entry = entry->Next) {
            std::string addressText = AddressText(entry->IpAddress);
            ULONG a = inet_addr(addressText.c_str());
            ULONG m = inet_addr(AddressText(entry->IpMask).c_str());
            // A zero mask would match every gateway, so such entries are skipped; the first
            // matching entry in list order wins.
            if (m == 0 || (a & m) != (g & m)) continue;
            CopyBounded(address, kAddressTextSize, addressText.c_str());
            guid.assign(adapter->AdapterName, strnlen(adapter->AdapterName, sizeof(adapter->AdapterName)));
            if (first) GetAdapterDnsServers(adapter, first, second);
            return 0;
        }
    // 0 whether or not a match was found; callers tell the cases apart by address or guid being
    // set.
    return 0;
}

bool ReadActiveAdapterGuid(std::string& guid, char* first, char* second) {
    guid.clear();
    std::vector<unsigned char> adapters;
    ULONG error = 0;
    if (!ReadAdapterList(adapters, error)) {
        printf("GetAdaptersInfo() error:%d\n", (int)error);
        return false;
    }
    char gateway[kAddressTextSize] = {};
    // Its result is not checked: gateway was zeroed, so a failure reads as no default route and
    // FindAdapterByGateway takes its empty-gateway path.
    GetDefaultGateway(gateway);
    WriteLog("default gateway:%s\n", gateway);
    std::string matched;
    char address[kAddressTextSize] = {};
    FindAdapterByGateway(FirstAdapter(adapters), gateway, address, matched, first, second);
    {
        std::lock_guard<std::mutex> hold(g_matchedGuidLock);
        // A new match replaces the kept GUID; without one the kept GUID, possibly empty, is
        // returned, so the answer outlives a lost default route.
        if (!matched.empty()) g_strMatchedGuid = matched;
        guid = g_strMatchedGuid;
    }
    WriteLog("adapter guid:%s\n", guid.c_str());
    return true;
}

std::string GetActiveAdapterGuid(char* first, char* second) {
    std::string guid;
    ReadActiveAdapterGuid(guid, first, second);
    return guid;
}

std::string GetConnectionName(const std::string& guid) {
    // An empty GUID answers empty without touching the registry.
    if (guid.empty()) return std::string();
    return ReadRegistryText(std::string(kConnectionKeyPrefix) + guid + "\\Connection", "Name",
                            kConnectionNameSize);
}

std::string GetAdapterNameServer(const std::string& guid) {
    if (guid.empty()) return std::string();
    return ReadRegistryText(std::string(kTcpipInterfacesKey) + guid, "NameServer", kNameServerSize);
}

// An empty NameServer value means no static servers are set. A missing GUID also reads as empty,
// so with no active adapter this reports automatic.
bool IsActiveDnsAutomatic() { return GetAdapterNameServer(GetActiveAdapterGuid(nullptr, nullptr)).empty(); }

bool AdaptersHaveSubnetConflict(const IP_ADAPTER_INFO* adapters, const char* virtualDesc) {
    // Without a known description every adapter would "contain" it.
    if (!virtualDesc || virtualDesc[0] == '\0') return false;
    const IP_ADAPTER_INFO* tap = adapters;
    while (tap && !strstr(tap->Description, virtualDesc)) tap = tap->Next;
    if (!tap) return false;

    // Only the virtual adapter's first address and mask are used.
    ULONG v = inet_addr(AddressText(tap->IpAddressList.IpAddress).c_str());
    ULONG vm = inet_addr(AddressText(tap->IpAddressList.IpMask).c_str());
    // 0 means no address assigned and INADDR_NONE an unparsable text; either way there is no
    // subnet to compare against.
    if (v == 0 || vm == 0 || v == INADDR_NONE) return false;

    for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next)
        for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry; entry = entry->Next) {
            ULONG a = inet_addr(AddressText(entry->IpAddress).c_str());
            ULONG m = inet_addr(AddressText(entry->IpMask).c_str());
            if (a == 0 || a == INADDR_NONE) continue;
            // The virtual adapter's own entry would match itself, so an entry with the same
            // address and mask is passed over.
            if (a == v && m == vm) continue;
            if ((a & m) == (v & vm)) return true;
        }
    return false;
}

bool HasVirtualAdapterSubnetConflict(const std::string& virtualAdapterDesc) {
    std::vector<unsigned char> adapters;
    ULONG error = 0;
    if (!ReadAdapterList(adapters, error)) {
        printf("GetAdaptersInfo() error:%d\n", (int)error);
        // An unreadable adapter list reports no conflict.
        return false;
    }
    return AdaptersHaveSubnetConflict(FirstAdapter(adapters), virtualAdapterDesc.c_str());
}
