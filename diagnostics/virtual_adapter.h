#pragma once
// The TAP adapter a NAT account's tunnel needs. Two profiles exist: the one
// shared with the provider's DDNS client ("krlan01") and our own; the
// profile key records which one is in use. InstallTAP.exe and
// NICConfiguration.exe beside the program remove, install and configure the
// device; each is awaited before the next starts.
#include <winsock2.h>
#include <iphlpapi.h>

#include <string>
#include <vector>

class ILoginView;

struct AdapterProfile {
    const char* deviceId;
    const char* description;  // what the adapter list shows
    const char* nicName;      // VirtualNICID
    const char* mutexName;    // MutexName
};
extern const AdapterProfile kSharedAdapterProfile;  // krlan01
extern const AdapterProfile kOwnAdapterProfile;     // krnode01

// Makes sure the adapter exists: sets g_strVirtualAdapterDesc, and when the
// adapter is missing shows the installation notice through view (null: none),
// runs the three programs, records the profile and waits up to ten seconds
// for the adapter to appear. A stop request of the view (tested before each
// program) ends it where it is. Runs on the login worker's thread.
void ProvisionVirtualAdapter(ILoginView* view);
// Some adapter's description contains g_strVirtualAdapterDesc (exact case).
bool IsVirtualAdapterPresent();

// Pure parts, on plain data.
// The shared profile for a DeviceID of exactly "krlan01", our own otherwise.
const AdapterProfile& ChooseAdapterProfile(const std::string& deviceId);
// Program path and command line of the delete, install and configure steps.
struct AdapterCommand {
    std::string program;
    std::string commandLine;
};
std::vector<AdapterCommand> AdapterCommands(const std::string& programDir, const char* deviceId);
bool AdapterListHasDescription(const IP_ADAPTER_INFO* adapters, const std::string& description);

// The profile key: Language.ini KERNEL/StunClientReg under HKEY_LOCAL_MACHINE.
std::string AdapterProfileKey();

// Seam for tests: what counts as the adapter being there (nullptr: the list).
using AdapterPresenceCheck = bool (*)();
void SetAdapterPresenceForTest(AdapterPresenceCheck check);

constexpr DWORD kAdapterProgramTimeoutMs = 120000;
constexpr int kAdapterAppearChecks = 10;
