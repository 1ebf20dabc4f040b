// A resolver's answer as the lookups read it: a list of records (type,
// section, address, name server) made from the input, and a failure status.
#include <string>
#include <vector>

#include "dns_answer.h"
#include "fuzz_check.h"

namespace {

// Dotted decimal, four parts of at most three digits.
bool LooksDotted(const std::string& text) {
    int dots = 0;
    for (char c : text) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3 && text.size() >= 7 && text.size() <= 15;
}

DnsAnswerRecord ConsumeRecord(FuzzedDataProvider& input) {
    const uint16_t kTypes[] = {kDnsTypeA, kDnsTypeNs, 5 /* CNAME */, 28 /* AAAA */};
    DnsAnswerRecord record;
    record.type = input.ConsumeBool() ? input.PickValueInArray(kTypes) : input.ConsumeIntegral<uint16_t>();
    record.inAnswerSection = input.ConsumeBool();
    record.address = input.ConsumeIntegral<uint32_t>();
    record.nameHost = input.ConsumeRandomLengthString(300);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    DnsFailureCode(input.ConsumeIntegral<long>());
    DnsAnswer answer;
    while (input.remaining_bytes() > 0 && answer.size() < 64) answer.push_back(ConsumeRecord(input));

    std::vector<std::string> list;
    AppendAnswerAddresses(answer, list);
    for (size_t i = 0; i < list.size(); ++i) {
        FUZZ_CHECK(LooksDotted(list[i]));
        for (size_t j = 0; j < i; ++j) FUZZ_CHECK(list[i] != list[j]);
    }
    std::string first = FirstAddressOrNameServer(answer);
    bool named = false;
    for (const DnsAnswerRecord& record : answer) named = named || record.nameHost == first;
    FUZZ_CHECK(first.empty() || LooksDotted(first) || named);
    return 0;
}
