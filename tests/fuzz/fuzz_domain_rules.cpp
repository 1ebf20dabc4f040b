// The login's domain rules on the typed domain: the character rule, the
// provider's suffixes, the parent zone of an own domain, the NAT hint prefix
// for a resolved address, and the number read from the suffix setting.
// Input: the domain, the address (FuzzedDataProvider strings), the setting.
#include <cstring>
#include <string>

#include "domain_syntax.h"
#include "fuzz_check.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string domain = input.ConsumeRandomLengthString(400);
    std::string address = input.ConsumeRandomLengthString(40);
    std::string setting = input.ConsumeRemainingBytesAsString();

    if (PassesCharacterRule(domain)) {
        FUZZ_CHECK(domain.size() <= 253 && domain.find("..") == std::string::npos);
        for (char c : domain) FUZZ_CHECK(isalnum((unsigned char)c) || c == '-' || c == '.');
    }
    if (IsProviderDomain(domain)) FUZZ_CHECK(domain.size() > 10);
    std::string parent = OwnDomainParent(domain);
    if (!parent.empty()) FUZZ_CHECK(EndsWith(domain, "." + parent) && parent.find('.') != std::string::npos);
    std::string prefix = NatHintPrefix(domain, address);
    if (!prefix.empty()) FUZZ_CHECK(domain.compare(0, prefix.size(), prefix) == 0 && domain.size() > prefix.size());
    IsProviderNameServer(domain);
    FUZZ_CHECK(LeadingNumber(setting) >= 0);
    std::string probe = ProbeName(setting);
    FUZZ_CHECK(PassesCharacterRule(probe) && IsProviderDomain(probe));
    return 0;
}
