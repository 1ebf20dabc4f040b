/*
 * Turns FakeAdapter descriptions into a linked IP_ADAPTER_INFO list. The fixture owns every record
 * and extra address entry, so the pointer from First is valid only while the fixture lives, and it
 * is null for an empty list.
 */
#pragma once
// A hand-built adapter list in the platform's own record layout.
#include <winsock2.h>
#include <iphlpapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FakeAdapter {
    const char* guid;
    const char* description;
    std::vector<std::pair<const char*, const char*>> addresses;  // address, mask
};

class AdapterFixture {
public:
    explicit AdapterFixture(const std::vector<FakeAdapter>& adapters) {
        // At least one record is allocated, value-initialised by the (), so unset fields and Next
        // links start as zero.
        m_adapters.reset(new IP_ADAPTER_INFO[adapters.size() ? adapters.size() : 1]());
        for (size_t i = 0; i < adapters.size(); ++i) {
            IP_ADAPTER_INFO& info = m_adapters[i];
            snprintf(info.AdapterName, sizeof(info.AdapterName), "%s", adapters[i].guid);
            snprintf(info.Description, sizeof(info.Description), "%s", adapters[i].description);
            info.Index = 0x7FFF0000 + (DWORD)i;  // no such interface: DNS reads find nothing
            info.Next = i + 1 < adapters.size() ? &m_adapters[i + 1] : nullptr;
            IP_ADDR_STRING* entry = &info.IpAddressList;
            for (size_t k = 0; k < adapters[i].addresses.size(); ++k) {
                // The first address goes into the record's own IpAddressList; each further one is
                // a new owned entry chained through Next.
                if (k > 0) {
                    m_extra.emplace_back(new IP_ADDR_STRING());
                    entry->Next = m_extra.back().get();
                    entry = entry->Next;
                }
                // 16 is the size of the String fields; longer text is cut.
                snprintf(entry->IpAddress.String, 16, "%s", adapters[i].addresses[k].first);
                snprintf(entry->IpMask.String, 16, "%s", adapters[i].addresses[k].second);
            }
        }
        m_pFirst = adapters.empty() ? nullptr : &m_adapters[0];
    }
    const IP_ADAPTER_INFO* First() const { return m_pFirst; }

private:
    std::unique_ptr<IP_ADAPTER_INFO[]> m_adapters;
    std::vector<std::unique_ptr<IP_ADDR_STRING>> m_extra;
    const IP_ADAPTER_INFO* m_pFirst = nullptr;
};
