// nxdiag layers DOMAIN [--fix]: every resolution layer's answer for DOMAIN
// side by side (the table of the window's layers list), then the verdict.
// With --fix the verdict's fix runs, and the layers are read and printed
// again. The exit code names the kind of stale layer (listed in its usage).
#include <algorithm>
#include <cstring>
#include <string>

#include "cmd_diagnostics.h"
#include "cmd_network.h"
#include "layers_read.h"
#include "program_key.h"
#include "nxdiag_commands.h"

const char kLayersUsage[] =
    "DOMAIN [--fix]\n  (exit codes: 0 every layer agrees, 10 a hosts file line, 11 a connection DNS server,"
    " 12 the resolver cache, 13 the public resolver, 14 no provider server answered,"
    " 15 a layer that could not be read)";

namespace {

// The console's text mode ends lines itself.
std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

LayersVerdict PrintLayers(const std::string& domain, std::vector<LayerRow>& rows) {
    rows = ReadLayers(domain);
    const LayersVerdict verdict = DecideVerdict(rows);
    PrintText("%s", WithoutCarriageReturns(LayersTableText(rows)).c_str());
    PrintText("verdict: %s\n", VerdictText(domain, rows, verdict).c_str());
    return verdict;
}

}  // namespace

int RunLayers(int argc, char** argv) {
    const bool fix = argc == 3 && strcmp(argv[2], "--fix") == 0;
    if (argc != 2 && !fix) return PrintUsage({"layers", kLayersUsage, RunLayers});
    if (!CheckNameArgument(argv[1], "domain")) return 2;
    const std::string domain = argv[1];
    std::vector<LayerRow> rows;
    LayersVerdict verdict = PrintLayers(domain, rows);
    if (fix && !LayerFixButtonText(verdict.layer).empty()) {
        const LayerFixReport report = FixStaleLayer(domain, rows, verdict, ProgramKeyPath());
        PrintText("fix: %s\n", report.text.c_str());
        verdict = PrintLayers(domain, rows);
    }
    return LayersExitCode(verdict.layer);
}
