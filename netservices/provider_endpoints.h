#pragma once
// Provider endpoints of this build. Tests, the provider simulator and the demo
// use the same values; their roles, counts and order are fixed.

// Primary server under the first domain, primary under the second, VIP server
// under the first, VIP under the second. The first one with ":5353" is also
// the Host header of the account queries.
constexpr const char* ProviderDdnsServerNames[4] = {
    "ddns.korvel.com", "ddns.korvel.cn", "vipddns.korvel.com", "vipddns.korvel.cn"};

// First name server under .com, the same under .cn, second under .com, under .cn.
constexpr const char* ProviderNameServers[4] = {
    "ns1.korvel.com", "ns1.korvel.cn", "ns2.korvel.com", "ns2.korvel.cn"};

// Its addresses are candidate DNS servers.
constexpr const char* ProviderDnsServiceName = "localdns.korvel.com";

// A DNS server that resolves it counts as usable; account and upgrade pages live here.
constexpr const char* ProviderWebHost = "www.korvel.com";

// Customer domain suffixes: net, org and com of 10 characters, cc of 9.
constexpr const char* ProviderZoneSuffixes[4] = {".kvdns.net", ".kvdns.org", ".kvdns.com", ".kvdns.cc"};

// 30 upper-case letters no customer holds.
constexpr const char* UnregisteredProbeLabel = "NIMBEXPROBENOSUCHCUSTOMERLABEL";

// Well-known public sites pinged by the connectivity stage.
constexpr const char* ConnectivityProbeSites[4] = {
    "www.baidu.com", "www.qq.com", "www.163.com", "www.taobao.com"};

constexpr const char* ProviderForumHost = "bbs.korvel.com";
constexpr const char* DefaultTandrixSite = "http://www.tandrix.com";
