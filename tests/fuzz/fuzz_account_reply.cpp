// The account service's replies: a rank reply and a NAT domain list, read for
// a user name. Input: the user name (a FuzzedDataProvider string), then the reply.
#include <string>

#include "account_reply.h"
#include "account_state.h"
#include "fuzz_check.h"
#include "md5_hex.h"

// The signing beside the parsers hashes through the platform; nothing read
// here reaches it, and the run stops should that ever change.
std::string Md5Hex(const std::string&) {
    fprintf(stderr, "Md5Hex reached from a reply parser\n");
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string user = input.ConsumeRandomLengthString(80);
    std::string reply = input.ConsumeRemainingBytesAsString();

    RankReply rank;
    if (ParseRankReply(reply, &rank)) {
        FUZZ_CHECK(rank.code.size() <= 2);
        // The texts go into the process-wide buffers of kServiceTextSize bytes.
        FUZZ_CHECK(rank.serviceStart.size() < kServiceTextSize);
        FUZZ_CHECK(rank.serviceEnd.size() < kServiceTextSize);
    }
    std::string natDomain;
    if (ParseNatReply(reply, user, &natDomain) == kNatThisUser) {
        FUZZ_CHECK(natDomain.find(';') == std::string::npos);
        FUZZ_CHECK(reply.find(natDomain) != std::string::npos);
    }
    return 0;
}
