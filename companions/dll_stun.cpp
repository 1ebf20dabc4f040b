// Stand-in for the tunnel library DLL_STUN.dll, exported by ordinal (cdecl,
// see dll_stun.def):
//   21 int  TunnelStart(user, machineKey, loginKey, LONG* restartFlag, log)
//   14 int  TunnelState(int)
//   15 void TunnelStop(LONG* value)
// A start while no connection is up begins a login and returns 1: the state
// reads 1 (in progress), then 2 (logged in) after NIMBEX_STUN_LOGIN_MS
// (default 300 ms). A start while logged in holds the connection: it stays
// inside until TunnelStop, then returns 0. TunnelStop leaves the state 6
// (idle). Tests drive it through NIMBEX_STUN_MODE:
//   fail3, fail5  the login ends in state 3 or 5 instead of 2
//   restart       a held connection asks for a restart after
//                 NIMBEX_STUN_RESTART_MS (default 1500 ms): it sets the flag,
//                 returns 0 and reaches state 6 a moment later
//   at-once       every start returns 0 at once and changes nothing
//   stuck         a login never leaves state 1
//   never         a start stays inside until TunnelStop
// NIMBEX_STANDIN_LOG records "TunnelStart USER MACHINEKEY LOGINKEY" and
// "TunnelStop VALUE"; the log callback hears "login state N".
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "standin_log.h"

namespace {

using LogFn = void(__cdecl*)(void*, const char*);

volatile LONG g_nState = 6;
HANDLE g_hStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);

DWORD EnvMs(const char* variable, DWORD fallback) {
    char text[16];
    DWORD length = GetEnvironmentVariableA(variable, text, sizeof(text));
    if (length == 0 || length >= sizeof(text)) return fallback;
    return (DWORD)strtoul(text, nullptr, 10);
}

struct StateChange {
    DWORD delayMs;
    LONG from, to;
    LogFn log;
};

// Moves the state from `from` to `to` after a delay, unless it moved meanwhile.
DWORD WINAPI ChangeStateLater(LPVOID param) {
    StateChange* change = static_cast<StateChange*>(param);
    Sleep(change->delayMs);
    if (InterlockedCompareExchange(&g_nState, change->to, change->from) == change->from && change->log) {
        char line[32];
        snprintf(line, sizeof(line), "login state %ld", (long)change->to);
        change->log(nullptr, line);
    }
    delete change;
    return 0;
}

void ChangeState(DWORD delayMs, LONG from, LONG to, LogFn log) {
    HANDLE thread = CreateThread(nullptr, 0, &ChangeStateLater, new StateChange{delayMs, from, to, log}, 0, nullptr);
    if (thread) CloseHandle(thread);
}

int BeginLogin(LogFn log) {
    ResetEvent(g_hStop);
    g_nState = 1;
    if (StandinModeIs("NIMBEX_STUN_MODE", "stuck")) return 1;
    LONG outcome = StandinModeIs("NIMBEX_STUN_MODE", "fail3") ? 3 : StandinModeIs("NIMBEX_STUN_MODE", "fail5") ? 5 : 2;
    ChangeState(EnvMs("NIMBEX_STUN_LOGIN_MS", 300), 1, outcome, log);
    return 1;
}

int HoldConnection(LONG* restartFlag, LogFn log) {
    DWORD hold = StandinModeIs("NIMBEX_STUN_MODE", "restart") ? EnvMs("NIMBEX_STUN_RESTART_MS", 1500) : INFINITE;
    if (WaitForSingleObject(g_hStop, hold) == WAIT_TIMEOUT) {
        g_nState = 1;
        if (restartFlag) *restartFlag = 1;
        ChangeState(200, 1, 6, log);
    }
    return 0;
}

}  // namespace

extern "C" {

int __cdecl TunnelStart(const char* user, const char* machineKey, const char* loginKey, LONG* restartFlag,
                        LogFn log) {
    char line[512];
    snprintf(line, sizeof(line), "TunnelStart %s %s %s", user ? user : "(null)", machineKey ? machineKey : "(null)",
             loginKey ? loginKey : "(null)");
    RecordStandinCall(line);
    if (StandinModeIs("NIMBEX_STUN_MODE", "at-once")) return 0;
    if (StandinModeIs("NIMBEX_STUN_MODE", "never")) {
        ResetEvent(g_hStop);
        WaitForSingleObject(g_hStop, INFINITE);
        return 0;
    }
    if (g_nState == 2) return HoldConnection(restartFlag, log);
    return BeginLogin(log);
}

int __cdecl TunnelState(int) {
    return (int)g_nState;
}

void __cdecl TunnelStop(LONG* value) {
    char line[64];
    snprintf(line, sizeof(line), "TunnelStop %ld", value ? (long)*value : -1L);
    RecordStandinCall(line);
    g_nState = 6;
    SetEvent(g_hStop);
}

}  // extern "C"
