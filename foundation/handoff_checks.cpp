#include "handoff_checks.h"

#include <cstdio>
#include <cstring>

#include "ansi_text.h"

namespace {

using ShouldReportFn = unsigned char(__cdecl*)(const char*);
using IdentityFn = DWORD(__cdecl*)();
using DoAutoUpdateFn = int(__cdecl*)(const char*, HKEY, const char*);
using RunAppletFn = void(__cdecl*)();

void ShowMissingDependencyAndExit() {
    MessageBoxA(nullptr, UiText(u8"找不到依赖文件，请重新安装！").c_str(), UiText(u8"错误").c_str(),
                MB_ICONERROR);
    ExitProcess(0);
}

MissingDependencyAction g_pfnMissingDependency = &ShowMissingDependencyAndExit;

// Loads a companion library for the duration of one call.
class CompanionLibrary {
public:
    explicit CompanionLibrary(const char* fileName)
        : m_hModule(LoadLibraryA(CompanionLibraryPath(fileName).c_str())) {}
    ~CompanionLibrary() { if (m_hModule) FreeLibrary(m_hModule); }
    template <typename Fn>
    Fn Find(const char* exportName) const {
        return m_hModule ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_hModule, exportName)))
                         : nullptr;
    }
    CompanionLibrary(const CompanionLibrary&) = delete;
    CompanionLibrary& operator=(const CompanionLibrary&) = delete;

private:
    HMODULE m_hModule;
};

bool UpdateLibraryIdentityAccepted() {
    CompanionLibrary library("AutoUpdate.dll");
    auto identity = library.Find<IdentityFn>("GetAuDllIdentity");
    return identity && identity() == kAutoUpdateIdentity;
}

}  // namespace

std::string CompanionLibraryPath(const char* fileName) {
    char path[1024] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path) - 1);
    if (length >= sizeof(path) - 1) length = 0;
    path[length] = '\0';
    char* slash = strrchr(path, '\\');
    if (slash) *slash = '\0';
    size_t used = strlen(path);
    snprintf(path + used, sizeof(path) - used, "\\%s", fileName);
    return path;
}

bool CheckCrashReportMode(const char* cmdLine) {
    CompanionLibrary library("CrashReport.dll");
    auto shouldReport = library.Find<ShouldReportFn>("bShouldReportCrashAndQuit");
    return shouldReport && shouldReport(cmdLine ? cmdLine : "") != 0;
}

int HandOffToUpdater(const char* appName, const char* keyPath) {
    if (!UpdateLibraryIdentityAccepted()) {
        g_pfnMissingDependency();
        return 0;
    }
    CompanionLibrary library("AutoUpdate.dll");
    auto doAutoUpdate = library.Find<DoAutoUpdateFn>("DoAutoUpdate");
    if (!doAutoUpdate) {
        g_pfnMissingDependency();
        return 0;
    }
    return doAutoUpdate(appName, HKEY_LOCAL_MACHINE, keyPath);
}

void RunUpdateApplet() {
    CompanionLibrary library("AutoUpdate.dll");
    if (auto runApplet = library.Find<RunAppletFn>("RunAuApplet")) runApplet();
}

void SetMissingDependencyActionForTest(MissingDependencyAction action) {
    g_pfnMissingDependency = action ? action : &ShowMissingDependencyAndExit;
}
