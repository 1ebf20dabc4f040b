#pragma once
// The NAT flag shared with the provider's DDNS client: an 8-byte named block
// in the paging file, "Local\<base name in lower case><session id>", holding
// the marker 0x12345678 at offset 0 and the flag (1 = a NAT login is active on
// this machine) at offset 4. Whoever comes first creates and initialises it;
// the block lives while either program holds it open. Plain 32-bit reads and
// writes, no lock: the login worker and the UI thread both touch it.
#include <windows.h>

#include <string>

constexpr const char* kNatFlagBaseName = "KRShareMemHaveNATFlag";
constexpr LONG kNatFlagMarker = 0x12345678;

class CNatFlag {
public:
    // Opens the block or creates it (null DACL, not inherited); logs each step.
    explicit CNatFlag(const char* baseName = kNatFlagBaseName);
    ~CNatFlag();  // unmaps the view and closes the handle
    CNatFlag(const CNatFlag&) = delete;
    CNatFlag& operator=(const CNatFlag&) = delete;

    bool HasView() const { return m_pFlag != nullptr; }
    bool CreatedHere() const { return m_bCreated; }  // this process initialised the block
    bool IsSet() const;     // the flag reads exactly 1
    LONG Value() const { return m_pFlag ? *m_pFlag : 0; }
    void Set(int value);    // logs "SetNATFlag:%d" and writes, when mapped

private:
    HANDLE m_hMapping = nullptr;
    volatile LONG* m_pMarker = nullptr;
    volatile LONG* m_pFlag = nullptr;
    SECURITY_DESCRIPTOR m_sd = {};
    SECURITY_ATTRIBUTES m_sa = {};
    bool m_bCreated = false;
};

// The window-side operations on its m_pNatFlag member.
bool IsNatFlagSet(CNatFlag*& pNatFlag);       // creates the object on first use
void SetNatFlag(CNatFlag* pNatFlag, int value);  // nothing without an object
void ReleaseNatFlag(CNatFlag*& pNatFlag);

// "Local\\" + lower-cased base name (empty: DefaultSharedMemIntName) + session id.
std::string NatFlagMappingName(const char* baseName, DWORD sessionId);
