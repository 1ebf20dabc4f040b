// Stand-in for the provider's crash-report library, CrashReport.dll. A start
// whose command line holds " -CrashReport" (the crash reporter's restart) only
// reports: the user is told, in Chinese, that an error report was saved, and
// the two files beside the program are named. NIMBEX_STANDIN_SILENT=1 skips
// the box for tests; NIMBEX_STANDIN_LOG records each call, a report with the
// names of the report files it found beside the program
// ("bShouldReportCrashAndQuit report ERRORLOG.TXT CRASH.DMP").
#include <windows.h>

#include <cstring>
#include <string>

#include "ansi_text.h"
#include "settings.h"
#include "standin_log.h"

extern "C" __declspec(dllexport) unsigned char __cdecl bShouldReportCrashAndQuit(const char* cmdLine) {
    bool reportOnly = cmdLine && strstr(cmdLine, " -CrashReport") != nullptr;
    if (!reportOnly) {
        RecordStandinCall("bShouldReportCrashAndQuit run");
        return 0;
    }
    std::string line = "bShouldReportCrashAndQuit report";
    for (const char* name : {"ERRORLOG.TXT", "CRASH.DMP"})
        if (GetFileAttributesA((GetProgramDir() + name).c_str()) != INVALID_FILE_ATTRIBUTES) line += std::string(" ") + name;
    RecordStandinCall(line.c_str());
    if (!StandinModeIs("NIMBEX_STANDIN_SILENT", "1")) {
        std::string text = UiText(u8"程序上次运行时发生错误，错误报告已保存在：\n") + GetProgramDir() +
                           "ERRORLOG.TXT\n" + GetProgramDir() + "CRASH.DMP";
        MessageBoxA(nullptr, text.c_str(), UiText(u8"错误报告").c_str(), MB_ICONINFORMATION);
    }
    return 1;
}
