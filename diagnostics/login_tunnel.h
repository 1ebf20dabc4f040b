#pragma once
// The tunnel library DLL_STUN beside the program, bound by ordinal (cdecl):
//   21 int  TunnelStart(const char* user, const char* machineKey, const char* loginKey,
//                       LONG* restartFlag, void (*log)(void* context, const char* text))
//        1: a login was started, poll TunnelState; anything else: no polling.
//        It stays inside while a connection runs and may set *restartFlag
//        (from any thread, at any time) to ask for a restart.
//   14 int  TunnelState(int zero)  2 logged in, 3 or 5 failed, 6 idle, else in progress
//   15 void TunnelStop(LONG* value)  3000 change of domain or restart, 100 exit, 0 give-up
// Once bound, the library stays loaded for the life of the process: a worker
// thread ended by force may still be inside it.
#include <windows.h>

#include "library_loader.h"
#include "login_decision.h"

class CTunnelLibrary {
public:
    // Binds the library once; true when all three calls are there.
    bool Load();
    // -1 when the library is not bound.
    int Start(const TunnelKeys& keys, volatile LONG* restartFlag);
    int State();
    // Nothing when the library is not bound.
    void Stop(LONG value);

private:
    using StartFn = int(__cdecl*)(const char*, const char*, const char*, LONG*,
                                  void(__cdecl*)(void*, const char*));
    using StateFn = int(__cdecl*)(int);
    using StopFn = void(__cdecl*)(LONG*);

    CLibrary m_cLibrary;
    StartFn m_pfnStart = nullptr;
    StateFn m_pfnState = nullptr;
    StopFn volatile m_pfnStop = nullptr;
};

constexpr const char* kTunnelLibraryName = "DLL_STUN.dll";
