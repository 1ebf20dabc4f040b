// The program's command line as the start-up reads it: the input split at
// zero bytes into argv entries (argv[0] first), with the platform's closing
// null pointer.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "startup_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0; start < size;) {
        const void* zero = memchr(text + start, 0, size - start);
        size_t end = zero ? (size_t)(static_cast<const char*>(zero) - text) : size;
        args.emplace_back(text + start, end - start);
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    bool hidden = IsAutorunArgument((int)args.size(), argv.data());
    if (hidden) FUZZ_CHECK(args.size() > 1 && args[1].size() == 8);
    return 0;
}
