/*
 * Builds the provider's account service requests and parses its replies, with no I/O of its own.
 * SignUserName derives a passphrase and a check hash from the user name by chained MD5 with
 * appended salts. RankQueryUrl and NatQueryUrl percent-encode every query value. The two parsers
 * turn reply text into the code, rank, service texts and NAT domain that the caller publishes.
 */
#include "account_reply.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "account_state.h"
#include "md5_hex.h"
#include "provider_endpoints.h"

namespace {

// Salts appended to the user name in SignUserName.
const char kSalt1[] = "QAVPTRHW";
const char kSalt2[] = "PLOXUmessengerSHIFTEDonHARBOR";
const std::string kRankPrefix = "Result:";
const std::string kNatPrefix = "APIResult;";

// Every separator starts a new field, so "a;b;" splits into a, b and an empty field, and "" gives
// one empty field.
std::vector<std::string> SplitFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

// Leading decimal digits (with an optional sign) as an integer, as atoi reads
// them; 0 for no number, clamped at the limits of int.
int DecimalPrefix(const std::string& text) {
    // strtol stops at the first non-digit; the clamps matter only where long is wider than int.
    long value = strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

std::string ServiceText(const std::vector<std::string>& fields, size_t index) {
    if (index >= fields.size()) return std::string();
    // Cut to kServiceTextSize - 1 characters so the text fits the published buffers.
    return fields[index].substr(0, kServiceTextSize - 1);
}

}  // namespace

AccountSignature SignUserName(const std::string& userName) {
    AccountSignature signature;
    signature.passPhrase = Md5Hex(userName + kSalt1);
    // The second hash covers the first, so both depend only on the user name.
    signature.md5Str = Md5Hex(userName + signature.passPhrase + kSalt2);
    return signature;
}

std::string QueryValueText(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : value) {
        // Unreserved characters pass through and every other byte becomes %XX in upper-case hex,
        // so "a b" becomes a%20b.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            text += (char)c;
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 15];
        }
    }
    return text;
}

std::string RankQueryUrl(const std::string& server, const std::string& userName,
                         const AccountSignature& signature) {
    return "http://" + server + ":5353/ddnsAssistant.php?userName=" + QueryValueText(userName) +
           "&PassPhrase=" + QueryValueText(signature.passPhrase) +
           "&MD5STR=" + QueryValueText(signature.md5Str);
}

std::string NatQueryUrl(const std::string& server, const std::string& userName, const std::string& rand) {
    return "http://" + server + ":5353/client_getNatDomainList.php?DomainNames=" +
           QueryValueText(userName) + "&Rand=" + QueryValueText(rand);
}

std::string AccountHostValue() {
    // The Host value always names the first DDNS server with port 5353, whichever server receives
    // the request.
    return std::string(ProviderDdnsServerNames[0]) + ":5353";
}

bool ParseRankReply(const std::string& reply, RankReply* out) {
    // Nine characters are the seven-character prefix plus the two-character code.
    if (reply.compare(0, kRankPrefix.size(), kRankPrefix) != 0 || reply.size() < 9) return false;
    std::vector<std::string> fields = SplitFields(reply, ';');
    // For example, Result:00;3;s;e gives code 00, rank 3, start s and end e; a missing field gives
    // rank 0 or an empty text.
    out->code = reply.substr(kRankPrefix.size(), 2);
    out->rank = fields.size() > 1 ? DecimalPrefix(fields[1]) : 0;
    out->serviceStart = ServiceText(fields, 2);
    out->serviceEnd = ServiceText(fields, 3);
    return true;
}

NatReplyKind ParseNatReply(const std::string& reply, const std::string& userName, std::string* natDomain) {
    if (reply.compare(0, kNatPrefix.size(), kNatPrefix) != 0) return kNatNoReply;
    std::string rest = reply.substr(kNatPrefix.size());
    // For example, with userName name, the reply APIResult;name,a.b;c.d; leaves rest as
    // name,a.b;c.d; and yields a.b, the first listed domain.
    size_t comma = rest.find(',');
    // A reply with no comma, or whose text before the first comma is not exactly userName, counts
    // as another user's.
    if (comma == std::string::npos || rest.compare(0, comma, userName) != 0)
        return kNatOtherUser;
    // The list ends in one character of its own (the last separator), dropped here.
    std::string domains = rest.substr(comma + 1, rest.size() - comma - 2);
    *natDomain = domains.substr(0, domains.find(';'));
    // An empty list after the comma makes the length wrap to npos, so the list and the domain are
    // both "".
    return kNatThisUser;
}
