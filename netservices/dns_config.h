#pragma once
// DNS configuration discovery: the active adapter (the one whose IPv4 subnet
// holds the default gateway), its DNS servers, connection name and whether it
// takes DNS from DHCP. Reads only; IPv4 only.
//
// Safe to call from any thread at once: texts are returned as copies of the
// caller's own. DNS address buffers belong to the caller, are 16 bytes and
// are written only when a server is found.
#include <winsock2.h>
#include <iphlpapi.h>

#include <string>
#include <vector>

// Ordered IPv4 address texts (dotted decimal).
using AddressList = std::vector<std::string>;

constexpr size_t kAddressTextSize = 16;

// Empties list, then appends the resolver's DNS servers in system order (one
// empty entry when none is configured). Returns the count, 0 on failure.
int GetDnsServerList(AddressList& list);
// 0 with the default route's next hop in gateway ("" without default route);
// -1 on failure or a missing buffer.
int GetDefaultGateway(char* gateway);
// Copies the adapter's first (and, when given, second) DNS server.
void GetAdapterDnsServers(const IP_ADAPTER_INFO* adapter, char* first, char* second);
// Matches adapters against the gateway: see the .cpp. 0, or -1 when gateway
// or address is missing. Sets guid only on a gateway match (it keeps an
// earlier match otherwise).
int FindAdapterByGateway(const IP_ADAPTER_INFO* adapters, const char* gateway, char* address,
                         std::string& guid, char* first, char* second);
// The active adapter's GUID: the adapter matched through the current default
// gateway, else the last one this process matched, "" when none was. False
// (guid "") only when the adapter list cannot be read.
bool ReadActiveAdapterGuid(std::string& guid, char* first, char* second);
// ReadActiveAdapterGuid's GUID; "" also when the adapter list cannot be read.
std::string GetActiveAdapterGuid(char* first, char* second);
// The connection's user-visible name (at most 999 characters), or "" (also
// for an empty GUID).
std::string GetConnectionName(const std::string& guid);
// The adapter's static "NameServer" value (at most 99 characters), or "" (also
// for an empty GUID).
std::string GetAdapterNameServer(const std::string& guid);
bool IsActiveDnsAutomatic();
// Another adapter (the first of the list) shares the subnet of the virtual
// adapter with this description.
bool HasVirtualAdapterSubnetConflict(const std::string& virtualAdapterDesc);

// Pure parts, on plain data.
// Next hop of the first row whose destination is 0.0.0.0, "" when none.
std::string DefaultRouteNextHop(const MIB_IPFORWARDTABLE* table);
// True when an address other than the virtual adapter's first one lies in its
// subnet; each side is masked with its own mask.
bool AdaptersHaveSubnetConflict(const IP_ADAPTER_INFO* adapters, const char* virtualDesc);

constexpr const char* kConnectionKeyPrefix =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
constexpr const char* kTcpipInterfacesKey =
    "SYSTEM\\ControlSet001\\Services\\Tcpip\\Parameters\\Interfaces\\";
