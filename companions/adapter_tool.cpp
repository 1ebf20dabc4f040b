// Stand-in for the adapter programs InstallTAP.exe ("-DelTAP=ID",
// "-InsTAP=ID") and NICConfiguration.exe ("-ID"), built from this one file.
// No adapter can be installed here: each run records "begin COMMANDLINE" and,
// after NIMBEX_STANDIN_DELAY_MS (default 0), "end COMMANDLINE" to the file
// NIMBEX_STANDIN_LOG names, and exits with 0.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "standin_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string commandLine = GetCommandLineA();
    RecordStandinCall(("begin " + commandLine).c_str());
    char delay[16];
    DWORD length = GetEnvironmentVariableA("NIMBEX_STANDIN_DELAY_MS", delay, sizeof(delay));
    if (length > 0 && length < sizeof(delay)) Sleep((DWORD)strtoul(delay, nullptr, 10));
    RecordStandinCall(("end " + commandLine).c_str());
    return 0;
}
