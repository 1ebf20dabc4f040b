#pragma once
// nxdiag: console companion for support staff and scripts, on the same
// services as Nimbex. Each command lives in its own file and is listed in the
// table of nxdiag_main.cpp. A command returns the process exit code: 0 on
// success, 1 on failure, 2 for bad arguments (after a usage line on stderr).

struct NxdiagCommand {
    const char* name;
    const char* usage;  // arguments, for the usage line
    int (*run)(int argc, char** argv);  // argv[0] is the command name
};

// Prints "usage: nxdiag <name> <usage>" on stderr and returns 2.
int PrintUsage(const NxdiagCommand& command);
// Writes ANSI text converted for the console's code page, to stdout.
void PrintText(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// A refusal or failure: "nxdiag: <text>" as one line on stderr (ANSI text
// converted as by PrintText, cut to one line's buffer). Returns 1.
int PrintError(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
