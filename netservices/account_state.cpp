/*
 * Holds the process-wide account values, the provider server list under a lock, and an event that
 * is reset while the start-up fill runs. Writers replace the list whole and readers take copies,
 * so no caller keeps the lock while using the list.
 */
#include "account_state.h"

#include <windows.h>

#include <mutex>

int g_nUserRank = 0;
char g_szServiceStart[kServiceTextSize] = {};
char g_szServiceEnd[kServiceTextSize] = {};

namespace {

std::vector<std::string> g_vecProviderServers;

std::mutex& ListLock() {
    // A function-local static is built on first call, so the lock exists before any caller uses
    // it, whatever the order of static initialisation.
    static std::mutex lock;
    return lock;
}

// Manual-reset, signalled while no fill is pending; made on first use and
// kept for the process's life.
HANDLE SettledEvent() {
    static HANDLE settled = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    return settled;
}

}  // namespace

std::vector<std::string> ProviderServersCopy() {
    std::lock_guard<std::mutex> hold(ListLock());
    return g_vecProviderServers;
}

void SetProviderServers(const std::vector<std::string>& servers) {
    std::lock_guard<std::mutex> hold(ListLock());
    g_vecProviderServers = servers;
}

void MarkProviderServersPending() {
    if (HANDLE settled = SettledEvent()) ResetEvent(settled);
}

void MarkProviderServersDone() {
    if (HANDLE settled = SettledEvent()) SetEvent(settled);
}

bool WaitForProviderServers(unsigned long waitMs) {
    HANDLE settled = SettledEvent();
    // If the event could not be made the handle is null: the mark calls then do nothing and this
    // reports true without waiting.
    return !settled || WaitForSingleObject(settled, waitMs) == WAIT_OBJECT_0;
}
