// Entry point of Nimbex.exe: the application object does the rest.
#include <windows.h>

#include "nimbex_app.h"
#include "worker_bodies.h"

CNimbexApp theApp(ProgramWorkers());

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int cmdShow) {
    return RunApplication(instance, cmdLine, cmdShow);
}
