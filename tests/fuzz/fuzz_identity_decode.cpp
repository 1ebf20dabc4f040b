// What disks report about themselves: the first 512 bytes as ATA IDENTIFY
// words (zero-filled when shorter), the whole input as a storage device
// descriptor whose offsets point at its strings (libFuzzer hands the input
// over in a heap block of exactly its size: a read past its end is caught).
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "identity_decode.h"

namespace {

void DecodeAt(const uint8_t* descriptor, size_t size, long offset) {
    for (bool swap : {false, true}) {
        std::string text = DecodeDescriptorString(descriptor, size, offset, swap);
        if (offset <= 0 || (size_t)offset >= size) FUZZ_CHECK(text.empty());
        else FUZZ_CHECK(text.size() <= size - (size_t)offset);
        FUZZ_CHECK(text.find('\0') == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint16_t words[256] = {};
    memcpy(words, data, size < sizeof(words) ? size : sizeof(words));
    IdentifyTexts texts = DecodeIdentify(words);
    FUZZ_CHECK(texts.serial.size() <= 20 && texts.model.size() <= 40);
    IsAcceptableSerial(texts.serial);

    DecodeAt(data, size, DescriptorProductIdOffset(data, size));
    DecodeAt(data, size, DescriptorSerialOffset(data, size));
    return 0;
}
