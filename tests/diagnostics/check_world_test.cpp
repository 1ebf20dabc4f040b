#include <winsock2.h>

#include <gmock/gmock.h>

#include <vector>

#include "ansi_text.h"
#include "check_all.h"
#include "fixed_wait.h"
#include "host_list.h"
#include "icmp_echo.h"
#include "provider_endpoints.h"
#include "provider_world.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct CheckCase {
    const char* domain;
    DWORD exitCode;  // the last failed stage
    std::string output;
};

void ExpectChecks(const std::vector<CheckCase>& cases) {
    for (const CheckCase& c : cases) {
        ProgramRun run = Nxdiag(std::string("check ") + c.domain, kFastWaits);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.domain << "\n" << run.out << run.err;
        EXPECT_EQ(run.out, c.output) << c.domain;
    }
}

// The remembered provider server is PDNS1, so every answer has one source.
class MainWorldCheck : public MainWorld {
protected:
    void SetUp() override {
        MainWorld::SetUp();
        SaveProviderServer(World("PDNS1"));
    }
};

TEST_F(MainWorldCheck, NxdiagCheckShowsTheStagesAndTheAnswersOfEachDomain) {
    const std::string local = "local dns " + World("LOCAL1") + ": ";
    const std::string provider = "provider dns " + World("PDNS1") + ": ";
    ExpectChecks({
        {"healthy.kvdns.net", 0,
         Lines({"stage 2: network passed", local + World("HEALTHY"), provider + World("HEALTHY"),
                "stage 4: dns passed", "resolver: " + World("HEALTHY"), "stage 6: dns cache passed"})},
        {"stale.kvdns.net", 3,
         Lines({"stage 2: network passed", local + World("STALE_OLD"), provider + World("STALE_NEW"),
                "stage 3: dns failed"})},
        {"pinned.kvdns.net", 5,
         Lines({"stage 2: network passed", local + World("PINNED"), provider + World("PINNED"),
                "stage 4: dns passed", "resolver: " + World("PINNED_HOSTS"),
                "stage 5: dns cache failed"})},
        // The first server has no answer, so the second one is asked too.
        {"nosuch.kvdns.net", 3,
         Lines({"stage 2: network passed", local + "(none)",
                "local dns " + World("LOCAL2") + ": (none)", "stage 3: dns failed"})},
    });
}

// A domain whose servers rotate its addresses on every query failed the DNS
// stage (and offered a repair) whenever the two first addresses differed.
TEST_F(MainWorldCheck, RoundRobinAnswersPassEveryCheck) {
    for (int run = 0; run < 4; ++run) {
        ProgramRun check = Nxdiag("check lines.kvdns.net", kFastWaits);
        EXPECT_EQ(check.exitCode, 0u) << "run " << run << "\n" << check.out << check.err;
        EXPECT_THAT(check.out, HasSubstr("stage 4: dns passed"));
        EXPECT_THAT(check.out, HasSubstr("stage 6: dns cache passed"));
    }
}

// The connection shows no DNS server of its own; the system's server (on ::1)
// answers, as the provider's remembered server does.
class SystemDnsWorldCheck : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SaveProviderServer(World("PDNS1"));
    }
};

// With the connection's first DNS server blank, round-robin answers failed the
// DNS stage whenever the two first addresses differed: the whole answer of
// the system's servers was never asked for.
TEST_F(SystemDnsWorldCheck, RoundRobinAnswersFromTheSystemsServersPassEveryCheck) {
    for (int run = 0; run < 4; ++run) {
        ProgramRun check = Nxdiag("check lines.kvdns.net", kFastWaits);
        EXPECT_EQ(check.exitCode, 0u) << "run " << run << "\n" << check.out << check.err;
        EXPECT_THAT(check.out, HasSubstr("local dns (system): 10.70.1.1"));
        EXPECT_THAT(check.out, HasSubstr("stage 4: dns passed"));
    }
}

TEST_F(DeadSitesWorld, NxdiagCheckEndsAtTheNetworkStageWhenNoSiteAnswers) {
    ExpectChecks({{"healthy.kvdns.net", 1, Lines({"stage 1: network failed"})}});
}

TEST_F(ProviderDownWorld, NxdiagCheckFailsTheDnsStageWhenNoCandidateAnswers) {
    SaveProviderServer("");
    ProgramRun run = Nxdiag("check healthy.kvdns.net", kFastWaits);
    EXPECT_EQ(run.exitCode, 3u) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("stage 3: dns failed\nprovider dns 127.0.0.6"));
    EXPECT_THAT(run.out, HasSubstr(": (none)\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("stage 4")));
}

TEST_F(NoProviderWorld, NxdiagCheckSaysSoAndEndsWhenNoProviderServerIsKnown) {
    SaveProviderServer("");
    ForgetHostList();
    ProgramRun run = Nxdiag("check healthy.kvdns.net", kFastWaits);
    EXPECT_EQ(run.exitCode, 3u) << run.out << run.err;
    // Without a server to ask, comparing the machine's servers with themselves
    // would pass the stage: the run ends at the failure instead.
    EXPECT_EQ(run.out, Lines({"stage 2: network passed",
                              "local dns " + World("LOCAL1") + ": " + World("HEALTHY"),
                              "stage 3: dns failed",
                              "note: " + UiText("域名解析失败，请检查网络设置")}));
}

// The four outcomes of the search, with what the registry keeps afterwards.
struct FindCase {
    const char* label;
    std::string saved;
    ProviderDnsOutcome outcome;
    std::vector<std::string> servers;  // any of these
    bool savesServer;                  // the registry then holds the server found
};

void ExpectFinds(const std::vector<FindCase>& cases) {
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.label);
        SaveProviderServer(c.saved);
        std::string server = "unchanged";
        EXPECT_EQ(FindProviderDnsServer(ProgramKeyPath(), server), c.outcome);
        EXPECT_THAT(c.servers, testing::Contains(server));
        EXPECT_EQ(SavedProviderServer(), c.savesServer ? server : c.saved);
    }
}

TEST_F(MainWorld, FindProviderDnsServerKeepsAUsableServerAndDiscoversOtherwise) {
    const std::vector<std::string> pdns = {World("PDNS1"), World("PDNS2")};
    ExpectFinds({
        {"saved and usable", World("PDNS2"), ProviderDnsOutcome::SavedUsable, {World("PDNS2")}, false},
        {"nothing saved", "", ProviderDnsOutcome::Discovered, pdns, true},
        {"saved but silent", World("CLOSED"), ProviderDnsOutcome::Discovered, pdns, true},
        {"saved text that is not an address", World("PDNS1") + " index=1", ProviderDnsOutcome::Discovered,
         pdns, true},
    });
}

TEST_F(ProviderDownWorld, FindProviderDnsServerReportsCandidatesThatDoNotAnswer) {
    ExpectFinds({{"nothing saved", "", ProviderDnsOutcome::NoneUsable, {World("PDNS1"), World("PDNS2")},
                  false}});
}

TEST_F(NoProviderWorld, FindProviderDnsServerWithoutCandidatesKeepsTheSavedText) {
    ForgetHostList();
    ExpectFinds({
        {"nothing saved", "", ProviderDnsOutcome::NoCandidates, {""}, false},
        {"saved but silent", World("CLOSED"), ProviderDnsOutcome::NoCandidates, {World("CLOSED")}, false},
        {"saved text that is not an address", "10.1.1.1 index=1", ProviderDnsOutcome::NoCandidates, {""},
         false},
    });
}

TEST_F(NoProviderWorld, FindProviderDnsServerFallsBackToTheRememberedCandidates) {
    SaveHostList(ProviderDnsServiceName, {World("PDNS1"), World("PDNS2")});
    ExpectFinds({{"remembered, gone", "", ProviderDnsOutcome::NoneUsable, {World("PDNS1"), World("PDNS2")},
                  false}});
    ForgetHostList();
}

// Records what a run shows; asks it to stop once a given stage was shown.
class RecordingCheckView : public ICheckAllView {
public:
    explicit RecordingCheckView(int stopAfterStage = 0) : m_nStopAfter(stopAfterStage) {}
    void StartStageAnimation(int stageIndex) override { calls.push_back("animation " + std::to_string(stageIndex)); }
    void ShowCheckStage(int stage) override {
        calls.push_back("stage " + std::to_string(stage));
        if (stage == m_nStopAfter) m_bStop = true;
    }
    void AddListRow(const std::string& text, bool highlight) override {
        calls.push_back("row " + text + (highlight ? " (highlighted)" : ""));
    }
    void ReportAnswer(AnswerSource, const std::string&, const std::string&) override {}
    void CheckAllDone() override { calls.push_back("done"); }
    bool ShouldStop() override { return m_bStop; }

    std::vector<std::string> calls;

private:
    int m_nStopAfter;
    bool m_bStop = false;
};

TEST_F(MainWorldCheck, CheckAllWorkerEndsOnceItsViewAsksItToStop) {
    SetFixedWaitPercentForTest(1);
    CIcmpEcho icmp;
    RecordingCheckView whole;
    CheckAllWorker(whole, icmp, "healthy.kvdns.net", ProgramKeyPath());
    EXPECT_THAT(whole.calls, ElementsAre("animation 0", "stage 2", "animation 1", "stage 4", "animation 2",
                                         "stage 6", "done"));
    RecordingCheckView stopped(2);
    CheckAllWorker(stopped, icmp, "healthy.kvdns.net", ProgramKeyPath());
    EXPECT_THAT(stopped.calls, ElementsAre("animation 0", "stage 2"));
    SetFixedWaitPercentForTest(100);
}

}  // namespace
