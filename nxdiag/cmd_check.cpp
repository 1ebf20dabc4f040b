// nxdiag check DOMAIN: the three stages of the check button, one line per stage
// shown and one per compared answer with the server it came from. Exit code:
// the last failed stage shown (1, 3 or 5), 0 when none failed.
#include <cstdio>
#include <string>

#include "check_all.h"
#include "cmd_diagnostics.h"
#include "cmd_network.h"
#include "icmp_echo.h"
#include "nxdiag_commands.h"

const char kCheckUsage[] = "DOMAIN";

namespace {

class PrintingCheckView : public ICheckAllView {
public:
    void StartStageAnimation(int) override {}
    void ShowCheckStage(int stage) override {
        static const char* const kStages[] = {"",           "network failed",   "network passed",
                                              "dns failed", "dns passed",       "dns cache failed",
                                              "dns cache passed"};
        if (stage < 1 || stage > 6) return;
        PrintText("stage %d: %s\n", stage, kStages[stage]);
        if (stage % 2 == 1) m_nLastFailed = stage;
    }
    void AddListRow(const std::string& text, bool) override {
        if (!text.empty()) PrintText("note: %s\n", text.c_str());
    }
    void ReportAnswer(AnswerSource source, const std::string& server, const std::string& address) override {
        const char* answer = address.empty() ? "(none)" : address.c_str();
        const char* asked = server.empty() ? "(system)" : server.c_str();
        if (source == AnswerSource::LocalDns) PrintText("local dns %s: %s\n", asked, answer);
        if (source == AnswerSource::ProviderDns) PrintText("provider dns %s: %s\n", asked, answer);
        if (source == AnswerSource::Resolver) PrintText("resolver: %s\n", answer);
    }
    void CheckAllDone() override {}

    int LastFailedStage() const { return m_nLastFailed; }

private:
    int m_nLastFailed = 0;
};

}  // namespace

int RunCheck(int argc, char** argv) {
    if (argc != 2) return PrintUsage({"check", kCheckUsage, RunCheck});
    if (!CheckNameArgument(argv[1], "domain")) return 2;  // 1 is an outcome of the run
    CIcmpEcho icmp;
    PrintingCheckView view;
    CheckAllWorker(view, icmp, argv[1], ProgramKeyPath());
    return view.LastFailedStage();
}
