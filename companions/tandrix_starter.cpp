// Stand-in for the remote-assistance starter library, TandrixStarterDll.dll.
// StartTandrixClient (cdecl, by name) shows the vendor number it was given in
// a message box and returns when the user closes it. NIMBEX_STANDIN_SILENT=1
// skips the box for tests; NIMBEX_STANDIN_LOG records
// "StartTandrixClient VENDOR".
#include <windows.h>

#include <string>

#include "ansi_text.h"
#include "standin_log.h"

extern "C" __declspec(dllexport) void __cdecl StartTandrixClient(const char* vendorId) {
    const std::string vendor = vendorId ? vendorId : "(null)";
    RecordStandinCall(("StartTandrixClient " + vendor).c_str());
    if (StandinModeIs("NIMBEX_STANDIN_SILENT", "1")) return;
    std::string text = UiText(u8"远程协助（替身）已启动，厂商编号：") + vendor;
    MessageBoxA(nullptr, text.c_str(), "Tandrix", MB_ICONINFORMATION);
}
