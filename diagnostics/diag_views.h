#pragma once
// What the diagnostics tell whoever shows them. The main window implements
// these views by handing every call to its UI thread; nxdiag prints them.
// Every call comes from the worker's own thread, and pauses stay there.
#include <string>

// Where an address that the check compared came from.
enum class AnswerSource { LocalDns, ProviderDns, Resolver };

class ICheckAllView {
public:
    virtual ~ICheckAllView() = default;
    // The running animation of a stage: 0 network, 1 DNS, 2 DNS cache.
    virtual void StartStageAnimation(int stageIndex) = 0;
    // 1 network failed, 2 network passed, 3 DNS failed, 4 DNS passed,
    // 5 DNS cache failed, 6 DNS cache passed.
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

class ILinkCheckView {
public:
    virtual ~ILinkCheckView() = default;
    // 0: the check runs (text unused); 1: finished with the transcript.
    virtual void ShowLinkCheckState(int mode, const std::string& text) = 0;
    virtual bool ShouldStop() { return false; }
};
