#pragma once
// Pure decoding of what disks report about themselves: ATA IDENTIFY words
// and the strings of a storage device descriptor. No platform calls here.
#include <cstddef>
#include <cstdint>
#include <string>

struct DriveTexts {
    std::string serial;  // leading blanks kept, trailing blanks removed
    std::string model;
};

// The serial (words 10 to 19) and model (words 27 to 46) of 256 IDENTIFY
// words, high byte first. serialAcceptable tells whether the raw 20-character
// serial field has a letter or digit at index 0 or index 19.
struct IdentifyTexts : DriveTexts {
    bool serialAcceptable = false;
};
IdentifyTexts DecodeIdentify(const uint16_t words[256]);

// The acceptance test of a serial text: a letter or digit at index 0 or 19.
bool IsAcceptableSerial(const std::string& serial);

// A string of a storage device descriptor of `size` bytes, found at `offset`:
// read as hexadecimal pairs when it is one, else as it stands (empty if it
// holds an unprintable character); pairs swapped on request; blanks trimmed.
// Offsets of zero, below zero or past the descriptor yield "".
std::string DecodeDescriptorString(const uint8_t* descriptor, size_t size, long offset,
                                   bool swapPairs);

// Offsets of the product id and serial number in a STORAGE_DEVICE_DESCRIPTOR,
// read safely from its bytes (0 when the descriptor is too short).
long DescriptorProductIdOffset(const uint8_t* descriptor, size_t size);
long DescriptorSerialOffset(const uint8_t* descriptor, size_t size);
