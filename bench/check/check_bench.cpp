// Times the check-all worker in process against the pauses it must make, side
// by side: RUNS rounds of a whole healthy check, and RUNS rounds of the same
// pauses alone through the same sleep helper (4 x 200 ms after the probe
// sites, 1000, 100, 100, 800, 100, 100 ms: 3000 ms). Medians in ms.
//   check_bench DOMAIN RUNS   prints "check_ms M", "pauses_ms M" and "ratio R"
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_timing.h"
#include "check_all.h"
#include "fixed_wait.h"
#include "icmp_echo.h"

namespace {

// Counts the stages a run passed.
class CountingView : public ICheckAllView {
public:
    void StartStageAnimation(int) override {}
    void ShowCheckStage(int stage) override { m_nPassed += stage % 2 == 0 ? 1 : 0; }
    void AddListRow(const std::string&, bool) override {}
    void ReportAnswer(AnswerSource, const std::string&, const std::string&) override {}
    void CheckAllDone() override {}
    bool AllPassed() const { return m_nPassed == 3; }

private:
    int m_nPassed = 0;
};

void PrescribedPauses() {
    for (DWORD pause : {200, 200, 200, 200, 1000, 100, 100, 800, 100, 100}) FixedWait(pause);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || atoi(argv[2]) < 1) {
        fprintf(stderr, "usage: check_bench DOMAIN RUNS\n");
        return 2;
    }
    const std::string domain = argv[1];
    const int runs = atoi(argv[2]);
    CIcmpEcho icmp;
    bool passed = true;
    double checkMs = MedianMs(runs, [&] {
        CountingView view;
        CheckAllWorker(view, icmp, domain, ProgramKeyPath());
        passed &= view.AllPassed();
    });
    double pausesMs = MedianMs(runs, PrescribedPauses);
    if (!passed) {
        fprintf(stderr, "check_bench: a check did not pass all three stages\n");
        return 1;
    }
    printf("check_ms %.1f\npauses_ms %.1f\nratio %.3f\n", checkMs, pausesMs, checkMs / pausesMs);
    return 0;
}
