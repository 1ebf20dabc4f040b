#include "startup_args.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Equal without regard to the case of ASCII letters; lower must be lower case.
bool EqualsIgnoringCase(const char* text, const char* lower) {
    for (; *text && *lower; ++text, ++lower)
        if (LowerAscii(*text) != *lower) return false;
    return *text == *lower;
}

}  // namespace

bool IsAutorunArgument(int argc, char** argv) {
    return argc > 1 && argv && argv[1] && argv[1][0] && EqualsIgnoringCase(argv[1] + 1, "autorun");
}
