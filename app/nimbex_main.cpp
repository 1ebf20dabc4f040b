// Entry point of Nimbex.exe. The window arrives with the UI library; for now
// the program only records its start in the diagnostic log and ends.
#include <windows.h>

#include "diag_log.h"
#include "settings.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    WriteLog("Nimbex %s start\n", GetProgramVersion().c_str());
    return 0;
}
