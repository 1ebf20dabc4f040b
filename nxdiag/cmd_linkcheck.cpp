// nxdiag linkcheck DOMAIN: four echoes to the domain, the transcript and the
// verdict. Exit code 0 for the success verdict, 1 for the failure verdict.
#include <string>

#include "cmd_diagnostics.h"
#include "cmd_network.h"
#include "icmp_echo.h"
#include "link_check.h"
#include "nxdiag_commands.h"

const char kLinkCheckUsage[] = "DOMAIN";

namespace {

class PrintingLinkCheckView : public ILinkCheckView {
public:
    void ShowLinkCheckState(LinkCheckMode mode, const std::string& text, LinkVerdict verdict) override {
        if (mode != LinkCheckMode::Finished) return;
        m_bFinished = true;
        m_bSucceeded = verdict == LinkVerdict::Connected;
        PrintText("%s\n%s\n", text.c_str(), LinkCheckVerdictText(verdict).c_str());
    }
    bool Succeeded() const { return m_bFinished && m_bSucceeded; }

private:
    bool m_bFinished = false;
    bool m_bSucceeded = false;
};

}  // namespace

int RunLinkCheck(int argc, char** argv) {
    if (argc != 2) return PrintUsage({"linkcheck", kLinkCheckUsage, RunLinkCheck});
    if (!CheckNameArgument(argv[1], "domain")) return 2;  // 1 is an outcome of the run
    CIcmpEcho icmp;
    PrintingLinkCheckView view;
    LinkCheckWorker(view, icmp, argv[1]);
    return view.Succeeded() ? 0 : 1;
}
