#pragma once
// What the diagnostics tell whoever shows them. The main window implements
// these views by handing every call to its UI thread; nxdiag prints them.
// Every call comes from the worker's own thread, and pauses stay there.
#include <string>

// Where an address that the check compared came from.
enum class AnswerSource { LocalDns, ProviderDns, Resolver };

// The three stages of a check, in their order (the index of each stage's
// animation and result controls).
enum CheckStageIndex : int { kStageNetwork = 0, kStageDns = 1, kStageDnsCache = 2, kStageCount = 3 };

// What ShowCheckStage reports: a stage's outcome, odd for failed and even for
// passed; 0 resets the page for a new run.
enum CheckStageReport : int {
    kStageReset = 0,
    kNetworkFailed = 1,
    kNetworkPassed = 2,
    kDnsFailed = 3,
    kDnsPassed = 4,
    kDnsCacheFailed = 5,
    kDnsCachePassed = 6,
};
constexpr int StageReportFor(CheckStageIndex stage, bool passed) { return stage * 2 + (passed ? 2 : 1); }
constexpr CheckStageIndex StageOfReport(int report) { return static_cast<CheckStageIndex>((report - 1) / 2); }
constexpr bool ReportPassed(int report) { return report % 2 == 0; }

class ICheckAllView {
public:
    virtual ~ICheckAllView() = default;
    // The running animation of a stage (CheckStageIndex).
    virtual void StartStageAnimation(int stageIndex) = 0;
    // A stage's outcome (CheckStageReport, 1 to 6).
    virtual void ShowCheckStage(int stage) = 0;
    // One row of the check's details list.
    virtual void AddListRow(const std::string& text, bool highlight) = 0;
    // An answer the check compared: the server asked ("" for the system's
    // servers) and the address it gave ("" for none).
    virtual void ReportAnswer(AnswerSource source, const std::string& server, const std::string& address) = 0;
    // The run went through the DNS cache stage.
    virtual void CheckAllDone() = 0;
    // True once the run should end early (its window is going away).
    virtual bool ShouldStop() { return false; }
};

// The link check's page: the pings run, or they ended with a transcript.
enum class LinkCheckMode { Running = 0, Finished = 1 };
// What the finished pings say: every echo came back, or at least one timed out.
enum class LinkVerdict { Connected, Unreachable };

class ILinkCheckView {
public:
    virtual ~ILinkCheckView() = default;
    // Running: transcript and verdict unused. Finished: the transcript and the
    // verdict the pings gave.
    virtual void ShowLinkCheckState(LinkCheckMode mode, const std::string& transcript, LinkVerdict verdict) = 0;
    virtual bool ShouldStop() { return false; }
};
