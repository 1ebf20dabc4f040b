#pragma once
// The few platform types the skin attribute parsers speak in, for their native
// fuzz build. LONG is the host's long: strtol clamps to it, so values beyond
// 32 bits parse here where the platform's strtol would clamp them.
#include <cstdint>
#include <strings.h>

typedef long LONG;
typedef uint32_t DWORD;
typedef const char* LPCSTR;

struct RECT {
    LONG left, top, right, bottom;
};
struct SIZE {
    LONG cx, cy;
};

inline int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
