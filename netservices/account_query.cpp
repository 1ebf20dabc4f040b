#include "account_query.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "account_reply.h"
#include "account_state.h"
#include "diag_log.h"
#include "http_client.h"

namespace {

void CopyServiceText(char* target, const std::string& text) {
    strncpy(target, text.c_str(), kServiceTextSize - 1);
    target[kServiceTextSize - 1] = '\0';
}

void PublishAccountFields(const RankReply& reply) {
    g_nUserRank = reply.rank;
    CopyServiceText(g_szServiceStart, reply.serviceStart);
    CopyServiceText(g_szServiceEnd, reply.serviceEnd);
}

// The Rand text of a NAT query: the run-time library's generator, reseeded
// with the current second, so two queries within one second carry the same.
std::string NextRandText() {
    srand((unsigned)time(nullptr));
    return std::to_string(rand());
}

// Asks every server, from the first, for the NAT domain list of a paid
// account. Returns 2 or 1 as QueryUserRank does, or -1 when no server gave a
// NAT reply.
int QueryNatDomain(const std::vector<std::string>& servers, const std::string& userName,
                   const std::string& host, std::string& natDomain) {
    for (const std::string& server : servers) {
        std::string url = NatQueryUrl(server, userName, NextRandText());
        std::string reply = HttpGetText(url, host);
        WriteLog("Query NAT:%s %s\n", url.c_str(), reply.c_str());
        std::string domain;
        switch (ParseNatReply(reply, userName, &domain)) {
        case kNatNoReply: continue;
        case kNatOtherUser: return 1;
        case kNatThisUser: natDomain = domain; return 2;
        }
    }
    return -1;
}

}  // namespace

int QueryUserRank(const std::string& userName, std::string& natDomain) {
    const AccountSignature signature = SignUserName(userName);
    const std::string host = AccountHostValue();
    const std::vector<std::string> servers = ProviderServersCopy();
    WriteLog("QueryUserRank get %d servers\n", (int)servers.size());
    for (const std::string& server : servers) {
        std::string url = RankQueryUrl(server, userName, signature);
        std::string reply = HttpGetText(url, host);
        WriteLog("Query:%s %s\n", url.c_str(), reply.c_str());
        RankReply rank;
        if (!ParseRankReply(reply, &rank)) continue;
        PublishAccountFields(rank);
        if (rank.code == "01") return 0;
        if (rank.code != "00") return -1;
        int nat = QueryNatDomain(servers, userName, host, natDomain);
        if (nat != -1) return nat;
    }
    return -1;
}
