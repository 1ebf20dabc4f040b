// Stand-in for the provider's update library, AutoUpdate.dll. It accepts the
// program's identity check, never finds an update (DoAutoUpdate answers 0) and
// its applet does nothing. Tests may drive it through NIMBEX_AUTOUPDATE_MODE:
// "update" makes DoAutoUpdate answer 1, "bad-identity" answers a foreign
// identity; NIMBEX_STANDIN_LOG records each call.
#include <windows.h>

#include <cstdio>

#include "handoff_checks.h"
#include "standin_log.h"

extern "C" {

__declspec(dllexport) DWORD __cdecl GetAuDllIdentity() {
    RecordStandinCall("GetAuDllIdentity");
    return StandinModeIs("NIMBEX_AUTOUPDATE_MODE", "bad-identity") ? 0 : kAutoUpdateIdentity;
}

__declspec(dllexport) int __cdecl DoAutoUpdate(const char* appName, HKEY root, const char* keyPath) {
    char line[1024];
    snprintf(line, sizeof(line), "DoAutoUpdate %s %s %s", appName ? appName : "(null)",
             root == HKEY_LOCAL_MACHINE ? "HKLM" : "other-root", keyPath ? keyPath : "(null)");
    RecordStandinCall(line);
    return StandinModeIs("NIMBEX_AUTOUPDATE_MODE", "update") ? 1 : 0;
}

__declspec(dllexport) void __cdecl RunAuApplet() {
    RecordStandinCall("RunAuApplet");
}

}  // extern "C"
