// Entry point of Nimbex.exe: the application object does the rest.
#include <windows.h>

#include "nimbex_app.h"

CNimbexApp theApp;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int cmdShow) {
    return RunApplication(instance, cmdLine, cmdShow);
}
