#pragma once
// Installation point of the process's unhandled-exception handler. Until the
// crash reporter is part of the program, a crash takes the platform's default
// path; start-up already calls this at the place the handler belongs.
void InstallCrashHandler();
