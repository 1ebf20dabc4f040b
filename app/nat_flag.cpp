/*
 * Keeps the NAT flag in a named, session-local paging-file block: a marker LONG followed by the
 * flag LONG. The constructor opens the block or creates it, maps both values, and initialises them
 * when the marker is absent. IsSet, Value and Set then read or write the flag through the view.
 * The free functions create the object lazily, on first use, through a caller-held pointer.
 */
#include "nat_flag.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "diag_log.h"

namespace {

constexpr DWORD kBlockSize = 8;

// Converts the handle to unsigned so it fits the log's %.8X format.
unsigned HandleBits(HANDLE handle) {
    return (unsigned)(uintptr_t)handle;
}

DWORD CurrentSessionId() {
    DWORD session = 0;
    // A failed lookup falls back to session 0.
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) session = 0;
    return session;
}

}  // namespace

// For example, "KRShareMemHaveNATFlag" in session 1 gives "Local\krsharememhavenatflag1". A null
// or empty base name takes the default instead.
std::string NatFlagMappingName(const char* baseName, DWORD sessionId) {
    std::string base = (baseName && baseName[0]) ? baseName : "DefaultSharedMemIntName";
    for (char& c : base)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The 64 spare bytes hold "Local\" and up to ten digits of the session id.
    std::vector<char> name(base.size() + 64, '\0');
    snprintf(name.data(), name.size(), "Local\\%s%u", base.c_str(), (unsigned)sessionId);
    name.back() = '\0';
    return name.data();
}

CNatFlag::CNatFlag(const char* baseName) {
    InitializeSecurityDescriptor(&m_sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&m_sd, TRUE, nullptr, FALSE);  // every account: full access
    m_sa.nLength = sizeof(m_sa);
    m_sa.lpSecurityDescriptor = &m_sd;
    m_sa.bInheritHandle = FALSE;

    std::string name = NatFlagMappingName(baseName, CurrentSessionId());
    m_hMapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
    if (m_hMapping) {
        WriteLog("OpenFileMappingA, input name:%s, return handle:0x%.8X\n", name.c_str(),
                 HandleBits(m_hMapping));
    } else {
        // Reached only when no block of that name could be opened, so this process is the first
        // holder.
        m_hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &m_sa, PAGE_READWRITE, 0, kBlockSize,
                                        name.c_str());
        WriteLog("CreateFileMappingA, input name:%s, return handle:0x%.8X, %d\n", name.c_str(),
                 HandleBits(m_hMapping), (int)GetLastError());
    }
    // Without a handle or a view, m_pFlag stays null: IsSet answers false and Set writes nothing.
    if (!m_hMapping) return;

    void* view = MapViewOfFile(m_hMapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kBlockSize);
    if (!view) return;
    m_pMarker = static_cast<volatile LONG*>(view);
    m_pFlag = m_pMarker + 1;
    // A new paging-file block reads zero, so a missing marker means no process has initialised it
    // yet.
    if (*m_pMarker == kNatFlagMarker) {
        WriteLog("Buffer has been inited, we just use it\n");
    } else {
        WriteLog("Buffer first created and not inited, we init it\n");
        *m_pFlag = 0;
        *m_pMarker = kNatFlagMarker;
        m_bCreated = true;
    }
}

CNatFlag::~CNatFlag() {
    // The cast drops volatile for the API. The view is unmapped before its mapping handle is
    // closed.
    if (m_pMarker) UnmapViewOfFile(const_cast<LONG*>(m_pMarker));
    m_pMarker = nullptr;
    m_pFlag = nullptr;
    if (m_hMapping) CloseHandle(m_hMapping);
    m_hMapping = nullptr;
}

bool CNatFlag::IsSet() const {
    // Any value other than 1, such as 2, reads as not set.
    return m_pFlag && *m_pFlag == 1;
}

void CNatFlag::Set(int value) {
    WriteLog("SetNATFlag:%d\n", value);
    if (m_pFlag) *m_pFlag = value;
}

bool IsNatFlagSet(CNatFlag*& pNatFlag) {
    // The object is created with the default base name, and the caller owns it until
    // ReleaseNatFlag.
    if (!pNatFlag) pNatFlag = new CNatFlag();
    return pNatFlag->IsSet();
}

void SetNatFlag(CNatFlag* pNatFlag, int value) {
    // Unlike IsNatFlagSet, this never creates the object.
    if (pNatFlag) pNatFlag->Set(value);
}

void ReleaseNatFlag(CNatFlag*& pNatFlag) {
    // A null pointer is allowed here.
    delete pNatFlag;
    pNatFlag = nullptr;
}
