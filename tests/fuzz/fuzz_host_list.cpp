// The host.ini value of a remembered lookup: split into addresses, joined
// again and split once more, which must give the same list.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host_list_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string value(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> list;
    SplitHostListValue(value, list);
    for (const std::string& address : list)
        FUZZ_CHECK(IsAddressOrHostName(address) && address.find(';') == std::string::npos);

    std::vector<std::string> again;
    SplitHostListValue(JoinHostListValue(list), again);
    FUZZ_CHECK(again == list);
    return 0;
}
