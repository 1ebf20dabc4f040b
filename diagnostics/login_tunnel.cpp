#include "login_tunnel.h"

#include "diag_log.h"

bool CTunnelLibrary::Load() {
    if (m_pfnStop) return true;
    if (!m_cLibrary.IsLoaded()) m_cLibrary = CLibrary::FromProgramDir(kTunnelLibraryName);
    StartFn start = m_cLibrary.Find<StartFn>(21);
    StateFn state = m_cLibrary.Find<StateFn>(14);
    StopFn stop = m_cLibrary.Find<StopFn>(15);
    if (!start || !state || !stop) {
        WriteLog("LoadLibrary %s failed\n", kTunnelLibraryName);
        return false;
    }
    // Never unloaded: a worker ended by force, or a thread of the library's
    // own, may still run in it.
    HMODULE pinned;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(start)), &pinned);
    m_pfnStart = start;
    m_pfnState = state;
    m_pfnStop = stop;  // last: the window's thread tests it
    return true;
}

int CTunnelLibrary::Start(const TunnelKeys& keys, volatile LONG* restartFlag) {
    if (!m_pfnStart) return -1;
    return m_pfnStart(keys.user.c_str(), keys.machineKey.c_str(), keys.loginKey.c_str(),
                      const_cast<LONG*>(restartFlag), &TunnelLogCallback);
}

int CTunnelLibrary::State() {
    return m_pfnState ? m_pfnState(0) : -1;
}

void CTunnelLibrary::Stop(LONG value) {
    StopFn stop = m_pfnStop;
    if (stop) stop(&value);
}
