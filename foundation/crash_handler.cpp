#include "crash_handler.h"

void InstallCrashHandler() {}
