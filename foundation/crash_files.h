#pragma once
// Where a crash leaves ERRORLOG.TXT and CRASH.DMP: beside the executable, or,
// when its folder cannot be written (a read-only or locked-down install), in
// the user's own folder for the program, which the report-mode start looks in
// as well.
#include <cstddef>
#include <string>

// "Nimbex\" in the user's local application data folder, or in the temporary
// folder where there is none, with its trailing backslash; false when neither
// is known or out is too small. Allocates nothing: the crash handler prepares
// it at installation and creates the folder only when it is needed.
bool CrashFallbackFolder(char* out, size_t size);

// The folder holding the newer ERRORLOG.TXT of the two, with its trailing
// backslash; "" when neither holds one.
std::string CrashFilesFolder();
