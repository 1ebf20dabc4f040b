#pragma once
// Stand-ins record their calls for tests: when NIMBEX_STANDIN_LOG names a
// file, each call appends one line to it.
#include <windows.h>

#include <cstdio>

inline void RecordStandinCall(const char* line) {
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("NIMBEX_STANDIN_LOG", path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) return;
    if (FILE* log = fopen(path, "ab")) {
        fprintf(log, "%s\n", line);
        fclose(log);
    }
}

// The value of an environment variable that drives a stand-in, or "".
inline bool StandinModeIs(const char* variable, const char* mode) {
    char value[64];
    DWORD length = GetEnvironmentVariableA(variable, value, sizeof(value));
    return length > 0 && length < sizeof(value) && lstrcmpiA(value, mode) == 0;
}
