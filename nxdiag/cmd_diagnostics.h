#pragma once
// The diagnostics commands of nxdiag, one file each (cmd_<name>.cpp): the
// check-all and link-check workers with views that print.

int RunCheck(int argc, char** argv);
int RunLinkCheck(int argc, char** argv);
int RunLayers(int argc, char** argv);
int RunReport(int argc, char** argv);

extern const char kCheckUsage[];
extern const char kLinkCheckUsage[];
extern const char kLayersUsage[];
extern const char kReportUsage[];
