// Stand-in for the provider's crash-report library, CrashReport.dll. It is
// given the program's command line after the program name (the framework's
// m_lpCmdLine); a start whose line holds the word "-CrashReport" (the crash
// reporter's restart) only reports: the user is told, in Chinese, that an
// error report was saved, and the two files are named where the crash left
// them: beside the program, or in the user's fallback folder (crash_files.h).
// NIMBEX_STANDIN_SILENT=1 skips the box for tests; NIMBEX_STANDIN_LOG records
// each call with the text it was given, a report with the report files it
// found, by name beside the program and by full path elsewhere
// ("bShouldReportCrashAndQuit("-CrashReport") report ERRORLOG.TXT CRASH.DMP").
#include <windows.h>

#include <cstring>
#include <string>

#include "ansi_text.h"
#include "crash_files.h"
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
    const std::string folder = CrashFilesFolder();
    const std::string shown = folder == GetProgramDir() ? "" : folder;
    std::string line = call + " report";
    for (const char* name : {"ERRORLOG.TXT", "CRASH.DMP"})
        if (!folder.empty() && GetFileAttributesA((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES)
            line += " " + shown + name;
    RecordStandinCall(line.c_str());
    if (!StandinModeIs("NIMBEX_STANDIN_SILENT", "1")) {
        const std::string dir = folder.empty() ? GetProgramDir() : folder;
        std::string text = UiText(u8"程序上次运行时发生错误，错误报告已保存在：\n") + dir + "ERRORLOG.TXT\n" + dir +
                           "CRASH.DMP";
        MessageBoxA(nullptr, text.c_str(), UiText(u8"错误报告").c_str(), MB_ICONINFORMATION);
    }
    return 1;
}
