#include "handoff_checks.h"

#include "ansi_text.h"
#include "library_loader.h"

namespace {

using ShouldReportFn = unsigned char(__cdecl*)(const char*);
using IdentityFn = DWORD(__cdecl*)();
using DoAutoUpdateFn = int(__cdecl*)(const char*, HKEY, const char*);
using RunAppletFn = void(__cdecl*)();

// Non-zero: a start that cannot find its files is no success (for an
// installer or a script that starts the program, too).
constexpr UINT kExitMissingDependency = 2;

void ShowMissingDependencyAndExit() {
    MessageBoxA(nullptr, UiText(u8"找不到依赖文件，请重新安装！").c_str(), UiText(u8"错误").c_str(),
                MB_ICONERROR);
    ExitProcess(kExitMissingDependency);
}

MissingDependencyAction g_pfnMissingDependency = &ShowMissingDependencyAndExit;

}  // namespace

bool CheckCrashReportMode(const char* cmdLine) {
    CLibrary library = CLibrary::FromProgramDir("CrashReport.dll");
    auto shouldReport = library.Find<ShouldReportFn>("bShouldReportCrashAndQuit");
    return shouldReport && shouldReport(cmdLine ? cmdLine : "") != 0;
}

// One load for the identity and the update: each load of the library is a
// few ms before the first frame. A library of another identity is a missing one.
int HandOffToUpdater(const char* appName, const char* keyPath) {
    CLibrary library = CLibrary::FromProgramDir("AutoUpdate.dll");
    auto identity = library.Find<IdentityFn>("GetAuDllIdentity");
    auto doAutoUpdate = library.Find<DoAutoUpdateFn>("DoAutoUpdate");
    if (!identity || identity() != kAutoUpdateIdentity || !doAutoUpdate) {
        g_pfnMissingDependency();
        return 0;
    }
    return doAutoUpdate(appName, HKEY_LOCAL_MACHINE, keyPath);
}

void RunUpdateApplet() {
    CLibrary library = CLibrary::FromProgramDir("AutoUpdate.dll");
    if (auto runApplet = library.Find<RunAppletFn>("RunAuApplet")) runApplet();
}

void SetMissingDependencyActionForTest(MissingDependencyAction action) {
    g_pfnMissingDependency = action ? action : &ShowMissingDependencyAndExit;
}
