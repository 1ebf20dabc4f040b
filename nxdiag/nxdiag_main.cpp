/*
 * Dispatches the nxdiag command line to one entry of the command table and holds the output
 * helpers every command shares. main matches argv[1] against each entry by exact name and returns
 * the handler's result as the exit code. No command, an unknown command, or --help / -h prints the
 * whole table. PrintText and PrintError format into fixed buffers and hand the text to
 * WriteForConsole, which converts it from the ANSI code page to the console's output code page
 * when the two differ.
 */
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmd_account.h"
#include "cmd_diagnostics.h"
#include "cmd_login.h"
#include "cmd_network.h"
#include "nxdiag_commands.h"

// One line per command: name, arguments, handler.
static const NxdiagCommand kCommands[] = {
    {"version", "", [](int, char**) { printf("nxdiag 1.0\n"); return 0; }},
    {"account", kAccountUsage, RunAccount},
    {"login", kLoginUsage, RunLogin},
    {"machine-id", "", RunMachineId},
    {"dns-config", "", RunDnsConfig},
    {"query", kQueryUsage, RunQuery},
    {"nslookup", kNsLookupUsage, RunNsLookup},
    {"resolve", kResolveUsage, RunResolve},
    {"ping", kPingUsage, RunPing},
    {"switch-dns", kSwitchDnsUsage, RunSwitchDns},
    {"restore-dns", kRestoreDnsUsage, RunRestoreDns},
    {"flush", "", RunFlush},
    {"nat-flag", kNatFlagUsage, RunNatFlag},
    {"check", kCheckUsage, RunCheck},
    {"linkcheck", kLinkCheckUsage, RunLinkCheck},
    {"layers", kLayersUsage, RunLayers},
    {"report", kReportUsage, RunReport},
};

int PrintUsage(const NxdiagCommand& command) {
    fprintf(stderr, "usage: nxdiag %s %s\n", command.name, command.usage);
    return 2;
}

// The program's texts are ANSI; a console may use another code page.
static void WriteForConsole(FILE* stream, const char* text) {
    // A code page of 0, which the call returns when it fails, is written unconverted, as is one
    // that equals the ANSI page.
    UINT consoleCp = GetConsoleOutputCP();
    if (consoleCp == 0 || consoleCp == GetACP()) {
        fputs(text, stream);
        return;
    }
    // The text goes through UTF-16 in two steps. Each step first asks for the size, and that size
    // counts the terminator because of the -1 length, then converts.
    int wideCount = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(wideCount, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], wideCount);
    int count = WideCharToMultiByte(consoleCp, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(count, '\0');
    WideCharToMultiByte(consoleCp, 0, wide.c_str(), -1, &out[0], count, nullptr, nullptr);
    fputs(out.c_str(), stream);
}

void PrintText(const char* format, ...) {
    // Anything longer than 4095 characters is cut off by vsnprintf.
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    WriteForConsole(stdout, text);
}

int PrintError(const char* format, ...) {
    char text[1024] = "nxdiag: ";
    va_list args;
    va_start(args, format);
    // Formatting starts after the 8-character prefix. With sizeof - 9, the terminator sits at
    // index 1022 at most, so the strcat of the newline below still fits in 1024 bytes.
    vsnprintf(text + 8, sizeof(text) - 9, format, args);
    va_end(args);
    // System messages may end in or hold line ends of their own.
    for (char* c = text; *c; ++c)
        if (*c == '\r' || *c == '\n') *c = ' ';
    size_t length = strlen(text);
    while (length > 8 && text[length - 1] == ' ') text[--length] = '\0';
    strcat(text, "\n");
    WriteForConsole(stderr, text);
    return 1;
}

static void PrintCommands(FILE* stream) {
    fprintf(stream, "usage: nxdiag COMMAND [ARGS]\n");
    for (const NxdiagCommand& command : kCommands)
        fprintf(stream, "  nxdiag %s %s\n", command.name, command.usage);
}

int main(int argc, char** argv) {
    // With no command, the list goes to stderr with exit 2. When asked for with --help, it goes to
    // stdout with exit 0.
    if (argc < 2) {
        PrintCommands(stderr);
        return 2;
    }
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
        PrintCommands(stdout);
        return 0;
    }
    for (const NxdiagCommand& command : kCommands)
        if (strcmp(argv[1], command.name) == 0) return command.run(argc - 1, argv + 1);
    fprintf(stderr, "nxdiag: unknown command '%s'\n", argv[1]);
    PrintCommands(stderr);
    return 2;
}
