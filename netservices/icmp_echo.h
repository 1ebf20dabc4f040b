#pragma once
// One ICMP echo in the style of the system's ping, through ICMP.DLL bound at
// run time. The object is read-only after construction, so several threads
// may call Ping on it at once (each call has its own handle and buffers).
#include <winsock2.h>
#include <windows.h>

#include "library_loader.h"

class CIcmpEcho {
public:
    CIcmpEcho();   // an unusable object (library or Winsock 1.1 missing) stays quiet
    ~CIcmpEcho();
    CIcmpEcho(const CIcmpEcho&) = delete;
    CIcmpEcho& operator=(const CIcmpEcho&) = delete;

    // Resolves host (name or dotted address; a dotted one is looked up in
    // reverse first) and sends one echo of 12 bytes, TTL 255, 2000 ms.
    // address (>= 16 bytes) receives the pinged address; with resolveOnly and
    // an address buffer it stops there. Returns the reply's TTL, 0 for an
    // empty host or after resolving only, -1 when the host does not resolve,
    // no good reply came or the object is unusable. Outputs are written only
    // after a good reply.
    int Ping(const char* host, char* address = nullptr, bool resolveOnly = false,
             DWORD* roundTripMs = nullptr, WORD* echoedBytes = nullptr) const;

    bool IsUsable() const { return m_pfnSendEcho != nullptr; }

private:
    using CreateFunction = HANDLE(WINAPI*)();
    using CloseFunction = BOOL(WINAPI*)(HANDLE);
    using SendFunction = DWORD(WINAPI*)(HANDLE, ULONG, LPVOID, WORD, PVOID, LPVOID, DWORD, DWORD);

    void Unbind();

    CLibrary m_cLibrary;
    CreateFunction m_pfnCreateFile = nullptr;
    CloseFunction m_pfnCloseHandle = nullptr;
    SendFunction m_pfnSendEcho = nullptr;
    bool m_bWinsockStarted = false;
};

// Resolves a ping target as Ping does: dotted text (its reverse lookup's
// first address, or itself), else the name's first address. False when a
// name does not resolve. Winsock must be started.
bool ResolvePingTarget(const char* host, ULONG& address);
