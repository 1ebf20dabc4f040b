/*
 * Binds the three ICMP.DLL echo functions at construction, starts Winsock 1.1, then sends single
 * echoes with them. The constructor either ends with all three pointers set and Winsock started,
 * or calls Unbind, which clears every pointer and undoes Winsock, so IsUsable reports false and
 * Ping returns -1. Ping resolves through ResolvePingTarget, which relies on the Winsock the
 * constructor started, opens its own ICMP handle, sends, reads the first reply record and closes
 * the handle on each path after it was created.
 */
#include "icmp_echo.h"

#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kPayload[] = "hello world";  // 11 characters and the zero: 12 bytes
constexpr DWORD kEchoTimeoutMs = 2000;
// One reply record, the echoed payload and room for an ICMP error message, as
// the platform asks; a 32-bit record is 28 bytes, a 64-bit one 40.
constexpr size_t kReplyBufferSize = sizeof(ICMP_ECHO_REPLY) + sizeof(kPayload) + 8;

#if defined(__i386__)
static_assert(sizeof(ICMP_ECHO_REPLY) == 28, "ICMP_ECHO_REPLY size on 32-bit Windows");
#endif

bool FirstAddressOf(const hostent* host, ULONG& address) {
    // Only an IPv4 entry with at least one address is accepted; its first address is copied as the
    // hostent holds it, in network byte order.
    if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list[0])
        return false;
    memcpy(&address, host->h_addr_list[0], sizeof(address));
    return true;
}

}  // namespace

bool ResolvePingTarget(const char* host, ULONG& address) {
    ULONG dotted = inet_addr(host);
    // inet_addr gives INADDR_NONE for text that is not dotted, so a name goes to gethostbyname; a
    // dotted text stays usable even when its reverse lookup fails.
    if (dotted == INADDR_NONE) return FirstAddressOf(gethostbyname(host), address);
    address = dotted;
    ULONG reverse = 0;
    if (FirstAddressOf(gethostbyaddr(reinterpret_cast<const char*>(&dotted), 4, AF_INET), reverse))
        address = reverse;
    return true;
}

CIcmpEcho::CIcmpEcho() {
    m_cLibrary = CLibrary::FromSystemDir("ICMP.DLL");
    if (!m_cLibrary.IsLoaded()) return;
    m_pfnCreateFile = m_cLibrary.Find<CreateFunction>("IcmpCreateFile");
    m_pfnCloseHandle = m_cLibrary.Find<CloseFunction>("IcmpCloseHandle");
    m_pfnSendEcho = m_cLibrary.Find<SendFunction>("IcmpSendEcho");
    if (!m_pfnCreateFile || !m_pfnCloseHandle || !m_pfnSendEcho) {
        Unbind();
        return;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        Unbind();
        return;
    }
    m_bWinsockStarted = true;
    // Startup succeeded here, so Unbind's WSACleanup balances it even when the version granted is
    // not 1.1 and the object stays unusable.
    if (data.wVersion != MAKEWORD(1, 1)) Unbind();
}

CIcmpEcho::~CIcmpEcho() {
    Unbind();
}

void CIcmpEcho::Unbind() {
    if (m_bWinsockStarted) WSACleanup();
    // Clearing the flag means the destructor's second Unbind after a failed constructor makes no
    // second WSACleanup.
    m_bWinsockStarted = false;
    m_cLibrary.Free();
    m_pfnCreateFile = nullptr;
    m_pfnCloseHandle = nullptr;
    m_pfnSendEcho = nullptr;
}

int CIcmpEcho::Ping(const char* host, char* address, bool resolveOnly, DWORD* roundTripMs,
                    WORD* echoedBytes) const {
    if (!host || !host[0]) return 0;
    if (!IsUsable()) return -1;
    ULONG target = 0;
    if (!ResolvePingTarget(host, target)) return -1;
    if (address) {
        in_addr value;
        value.s_addr = target;
        // inet_ntoa's dotted text is at most 15 characters, so the 16 bytes the caller promises
        // hold it with its terminator.
        snprintf(address, 16, "%s", inet_ntoa(value));
        if (resolveOnly) return 0;
    }

    HANDLE icmp = m_pfnCreateFile();
    if (icmp == INVALID_HANDLE_VALUE || !icmp) return -1;
    IP_OPTION_INFORMATION options = {};
    options.Ttl = 255;
    alignas(ICMP_ECHO_REPLY) unsigned char replies[kReplyBufferSize] = {};
    ICMP_ECHO_REPLY* reply = reinterpret_cast<ICMP_ECHO_REPLY*>(replies);
    // The buffer is zeroed, and a zero Status would read as success; presetting it to timed out
    // means only a reply the call actually wrote can pass, and a zero count fails too.
    reply->Status = IP_REQ_TIMED_OUT;
    char payload[sizeof(kPayload)];
    // SendFunction takes a non-const LPVOID, so the payload goes through a writable copy of the
    // same 12 bytes.
    memcpy(payload, kPayload, sizeof(payload));
    DWORD count = m_pfnSendEcho(icmp, target, payload, (WORD)sizeof(payload), &options, replies,
                                (DWORD)sizeof(replies), kEchoTimeoutMs);
    if (count == 0 || reply->Status != IP_SUCCESS) {
        m_pfnCloseHandle(icmp);
        return -1;
    }
    if (echoedBytes) *echoedBytes = reply->DataSize;
    if (roundTripMs) *roundTripMs = reply->RoundTripTime;
    // The TTL returned is the one the reply arrived with, not the 255 sent.
    int ttl = reply->Options.Ttl;
    m_pfnCloseHandle(icmp);
    return ttl;
}
