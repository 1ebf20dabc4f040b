// nxdiag report DOMAIN FILE [--replace]: the support report for DOMAIN written
// to FILE (no check ran in this process, so its sections say so). An existing
// FILE is refused before anything is read, unless --replace is given.
#include <winsock2.h>

#include <cstring>
#include <string>

#include "cmd_diagnostics.h"
#include "cmd_network.h"
#include "nxdiag_commands.h"
#include "support_report_save.h"

const char kReportUsage[] =
    "DOMAIN FILE [--replace]\n  (an existing FILE is refused unless --replace is given)";

namespace {

int RefuseExisting(const char* path) {
    return PrintError("%s already exists; nothing written (--replace writes over it)", path);
}

}  // namespace

int RunReport(int argc, char** argv) {
    const bool replace = argc == 4 && strcmp(argv[3], "--replace") == 0;
    if (argc != 3 && !replace) return PrintUsage({"report", kReportUsage, RunReport});
    if (!CheckNameArgument(argv[1], "domain")) return 2;
    const char* path = argv[2];
    if (!replace && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return RefuseExisting(path);
    const std::string text = SupportReportText(GatherSupportFacts(argv[1]));
    switch (WriteReportFile(path, text, replace)) {
    case ReportWrite::Written:
        PrintText("%s\n", path);
        return 0;
    case ReportWrite::Exists:  // it appeared while the report was gathered
        return RefuseExisting(path);
    case ReportWrite::Failed:
        break;
    }
    return PrintError("cannot write %s", path);
}
