/*
 * Makes sure the virtual network adapter exists, and installs it with the helper programs beside
 * the executable when it does not. The registry's DeviceID picks one of two profiles; that
 * profile's description is stored in g_strVirtualAdapterDesc and then searched for in the adapter
 * list. When the adapter is missing, the programs run in order (remove, install, configure), each
 * one waited for, with the view checked for a stop between them. The profile is then written back
 * to the registry, and the adapter is polled until it shows up.
 */
#include "virtual_adapter.h"

#include <cstring>

#include "ansi_text.h"
#include "diag_log.h"
#include "dns_config.h"
#include "fixed_wait.h"
#include "login_view.h"
#include "registry_store.h"
#include "settings.h"

const AdapterProfile kSharedAdapterProfile = {"krlan01", "Korvel Virtual Ethernet Adapter", "Korvel",
                                              "TapWriteQueue"};
const AdapterProfile kOwnAdapterProfile = {"krnode01", "KRNode Virtual Adapter", "KRNode",
                                           "krNodeTapWriteQueue"};

namespace {

constexpr ULONG kFirstListBufferSize = 648;

AdapterPresenceCheck g_pfnPresenceCheck = nullptr;

// Starts one program hidden and waits for it, so that a removal cannot
// overtake the installation that follows it.
void RunAndWait(const AdapterCommand& command) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    // The command line is copied to a writable string, since CreateProcessA may modify the buffer
    // it is given.
    std::string commandLine = command.commandLine;
    if (!CreateProcessA(command.program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        WriteLog("CreateProcess failed:%s %lu\n", commandLine.c_str(), (unsigned long)GetLastError());
        return;
    }
    // A timeout is only logged; the program is not ended, and the next step runs anyway.
    if (WaitForSingleObject(process.hProcess, kAdapterProgramTimeoutMs) != WAIT_OBJECT_0)
        WriteLog("%s did not end in time\n", commandLine.c_str());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool AdapterPresent() {
    return g_pfnPresenceCheck ? g_pfnPresenceCheck() : IsVirtualAdapterPresent();
}

}  // namespace

const AdapterProfile& ChooseAdapterProfile(const std::string& deviceId) {
    // Only the shared profile's exact device id selects that profile; an empty or any other value
    // gives the own profile.
    return deviceId == kSharedAdapterProfile.deviceId ? kSharedAdapterProfile : kOwnAdapterProfile;
}

std::vector<AdapterCommand> AdapterCommands(const std::string& programDir, const char* deviceId) {
    const std::string installer = programDir + "InstallTAP.exe";
    const std::string configurer = programDir + "NICConfiguration.exe";
    const std::string id = deviceId;
    // The quoted program path leads each command line as its first argument.
    return {{installer, "\"" + installer + "\" -DelTAP=" + id},
            {installer, "\"" + installer + "\" -InsTAP=" + id},
            {configurer, "\"" + configurer + "\" -" + id}};
}

bool AdapterListHasDescription(const IP_ADAPTER_INFO* adapters, const std::string& description) {
    for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next)
        if (strstr(adapter->Description, description.c_str())) return true;
    return false;
}

std::string AdapterProfileKey() {
    return ReadSetting("KERNEL", "StunClientReg", kDefaultStunClientReg);
}

bool IsVirtualAdapterPresent() {
    std::vector<unsigned char> buffer(kFirstListBufferSize, 0);
    ULONG size = (ULONG)buffer.size();
    ULONG error = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    // The first call uses a fixed-size buffer; on overflow the buffer is grown to the size the
    // call reported, and the list is read again.
    if (error == ERROR_BUFFER_OVERFLOW) {
        buffer.assign(size, 0);
        error = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    if (error != ERROR_SUCCESS) {
        WriteLog("GetAdaptersInfo failed\n");
        return false;
    }
    return AdapterListHasDescription(reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()),
                                     g_strVirtualAdapterDesc);
}

void ProvisionVirtualAdapter(ILoginView* view) {
    const std::string key = AdapterProfileKey();
    std::string current;
    ReadRegistryString(key.c_str(), "DeviceID", current);
    const AdapterProfile& profile = ChooseAdapterProfile(current);
    g_strVirtualAdapterDesc = profile.description;
    if (AdapterPresent()) {
        WriteLog("already installed the adapter\n");
        return;
    }
    WriteLog("not install the adapter\n");
    if (view) view->ShowNotice(UiText(u8"正在安装网卡，若弹出安装警告，请点击“安装”或“确认”"));
    // The notice waits for the user, who may have changed the domain or left
    // meanwhile; each program may then take up to two minutes.
    for (const AdapterCommand& command : AdapterCommands(GetProgramDir(), profile.deviceId)) {
        if (view && view->ShouldStop()) {
            WriteLog("adapter installation abandoned: the login was stopped\n");
            return;
        }
        RunAndWait(command);
    }
    // These values are written whatever the programs did, since RunAndWait reports failures only
    // in the log.
    WriteRegistryString(key.c_str(), "DeviceID", profile.deviceId);
    WriteRegistryString(key.c_str(), "VirtualNICID", profile.nicName);
    WriteRegistryString(key.c_str(), "MutexName", profile.mutexName);
    // The adapter is polled once a second, up to kAdapterAppearChecks times; if it never appears,
    // the function returns without a further note.
    for (int check = 0; check < kAdapterAppearChecks; ++check) {
        if (AdapterPresent()) return;
        FixedWait(1000);
    }
}

void SetAdapterPresenceForTest(AdapterPresenceCheck check) {
    g_pfnPresenceCheck = check;
}
