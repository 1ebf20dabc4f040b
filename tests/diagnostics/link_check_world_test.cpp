/*
 * Runs nxdiag linkcheck and check as separate programs against the main provider world. For
 * linkcheck, the expected output is built from the same line functions the program uses. The tests
 * check the exit codes, how many reply or timeout lines appear, and the closing and verdict lines
 * at the end. Arguments that are wrong must exit with 2, write only to stderr, and leave stdout
 * empty.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include <algorithm>

#include "link_check.h"
#include "provider_world.h"

namespace {

// Counts the non-overlapping occurrences of part in text.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    // The search goes on from the end of each match, so "aaaa" holds "aa" twice, not three times.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST_F(MainWorld, NxdiagLinkCheckWritesTheTranscriptAndTheVerdict) {
    struct Case {
        const char* domain;
        std::string address;  // as resolved; "" when the name does not resolve
        bool answers;
    };
    // A domain that answers gives four replies and exit 0. A dead address or a name that does not
    // resolve gives four timeouts and exit 1.
    const Case cases[] = {
        {"healthy.kvdns.net", World("HEALTHY"), true},
        {"dead.kvdns.net", World("DEAD"), false},
        {"nosuch.kvdns.net", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        ProgramRun run = Nxdiag(std::string("linkcheck ") + c.domain, kFastWaits);
        EXPECT_EQ(run.exitCode, c.answers ? 0u : 1u) << run.out << run.err;
        const std::string header = LinkCheckHeaderLine(c.domain, c.address);
        EXPECT_EQ(run.out.substr(0, header.size()), header);
        const std::string reply = LinkCheckReplyLine(c.address, 12, 0, 0);
        const std::string replyStart = reply.substr(0, reply.find("=12 ") + 4);
        EXPECT_EQ(Count(run.out, replyStart), c.answers ? 4 : 0) << run.out;
        EXPECT_EQ(Count(run.out, LinkCheckTimeoutLine()), c.answers ? 0 : 4) << run.out;
        const std::string closing = LinkCheckClosingLine(c.address) + "\n";
        const LinkVerdict expected = c.answers ? LinkVerdict::Connected : LinkVerdict::Unreachable;
        const std::string verdict = LinkCheckVerdictText(expected) + "\n";
        // std::min keeps substr in range when the output is shorter than the expected closing and
        // verdict lines.
        EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), closing.size() + verdict.size())),
                  closing + verdict);
    }
}

TEST_F(MainWorld, NxdiagCheckAndLinkCheckTakeOneDomain) {
    // A 254-character name must be refused with a message that quotes the domain.
    const std::string longName(254, 'a');
    const std::pair<std::string, std::string> cases[] = {
        {"check", "usage: nxdiag check"},
        {"check a.kvdns.net b.kvdns.net", "usage: nxdiag check"},
        {"check \"\"", "nxdiag: the domain is empty"},
        {"check " + longName, "nxdiag: the domain '"},
        {"linkcheck", "usage: nxdiag linkcheck"},
        {"linkcheck a.kvdns.net b.kvdns.net", "usage: nxdiag linkcheck"},
        {"linkcheck " + longName, "nxdiag: the domain '"},
    };
    for (const auto& c : cases) {
        ProgramRun run = Nxdiag(c.first);
        EXPECT_EQ(run.exitCode, 2u) << c.first;
        EXPECT_THAT(run.err, ::testing::HasSubstr(c.second)) << c.first;
        EXPECT_EQ(run.out, "") << c.first;
    }
}

}  // namespace
