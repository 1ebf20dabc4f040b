// Stand-in for the provider's crash-report library, CrashReport.dll. It is
// given the program's command line after the program name (the framework's
// m_lpCmdLine); a start whose line holds the word "-CrashReport" (the crash
// reporter's restart) only reports: the user is told, in Chinese, that an
// error report was saved, and the two files beside the program are named.
// NIMBEX_STANDIN_SILENT=1 skips the box for tests; NIMBEX_STANDIN_LOG records
// each call with the text it was given, a report with the names of the report
// files it found beside the program
// ("bShouldReportCrashAndQuit("-CrashReport") report ERRORLOG.TXT CRASH.DMP").
#include <windows.h>

#include <cstring>
#include <string>

#include "ansi_text.h"
#include "settings.h"
#include "standin_log.h"

namespace {

// "-CrashReport" as a word of the command line: first or after a blank.
bool HoldsReportSwitch(const std::string& cmdLine) {
    const std::string word = "-CrashReport";
    for (size_t at = cmdLine.find(word); at != std::string::npos; at = cmdLine.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || cmdLine[at - 1] == ' ') && (end == cmdLine.size() || cmdLine[end] == ' ')) return true;
    }
    return false;
}

}  // namespace

extern "C" __declspec(dllexport) unsigned char __cdecl bShouldReportCrashAndQuit(const char* cmdLine) {
    const std::string given = cmdLine ? cmdLine : "";
    const std::string call = "bShouldReportCrashAndQuit(\"" + given + "\")";
    if (!HoldsReportSwitch(given)) {
        RecordStandinCall((call + " run").c_str());
        return 0;
    }
    std::string line = call + " report";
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
