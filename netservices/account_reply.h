#pragma once
// The pure part of the account queries: the signed URLs and the rules that
// read the service's replies, on plain data.
#include <string>

// PassPhrase = MD5(user + salt 1); MD5STR = MD5(user + PassPhrase + salt 2),
// both as 32 lower-case hexadecimal digits.
struct AccountSignature {
    std::string passPhrase;
    std::string md5Str;
};
AccountSignature SignUserName(const std::string& userName);

// Every query value goes into the URLs percent-encoded (a domain name comes
// out as it stands); the signature is made over the value itself.
std::string QueryValueText(const std::string& value);
std::string RankQueryUrl(const std::string& server, const std::string& userName,
                         const AccountSignature& signature);
std::string NatQueryUrl(const std::string& server, const std::string& userName, const std::string& rand);

// The Host header value of every account query: the primary DDNS server's name and ":5353".
std::string AccountHostValue();

// A rank reply "Result:<code>;<rank>;<start>;<end>", at least 9 characters.
// Missing fields are empty, the rank is 0 when missing or not a number, and
// the two texts are cut to 19 characters.
struct RankReply {
    std::string code;  // the two characters after "Result:"
    int rank = 0;
    std::string serviceStart;
    std::string serviceEnd;
};
// False when reply is not a rank reply.
bool ParseRankReply(const std::string& reply, RankReply* out);

// A NAT reply "APIResult;<user>,<domain>[;<domain>...]<one more character>".
enum NatReplyKind {
    kNatNoReply,    // not a NAT reply: ask the next server
    kNatOtherUser,  // no "," or another user before it
    kNatThisUser,   // natDomain holds the first NAT domain
};
NatReplyKind ParseNatReply(const std::string& reply, const std::string& userName, std::string* natDomain);
