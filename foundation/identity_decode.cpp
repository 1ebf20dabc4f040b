/*
 * Turns raw device identity data into text: the serial and model from a block of 256 16-bit words,
 * and strings inside a descriptor at offsets read from its 32-bit fields at bytes 16 and 24. A
 * descriptor string is read as hexadecimal pairs when it is made only of them, or else as plain
 * printable text. It may have each byte pair swapped, and is then trimmed of spaces.
 */
#include "identity_decode.h"

#include <cstring>

namespace {

bool IsClassicAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsClassicPrint(unsigned char c) {
    return c >= 0x20 && c <= 0x7e;
}

// Characters first..last of IDENTIFY words, high byte first, as a C array.
void WordsToChars(const uint16_t* words, int firstWord, int lastWord, char* out) {
    int n = 0;
    for (int w = firstWord; w <= lastWord; ++w) {
        // Words 10..19 fill the 20 serial characters of serial[21], and words 27..46 fill the 40
        // of model[41], each leaving room for the terminator.
        out[n++] = char(words[w] >> 8);
        out[n++] = char(words[w] & 0xff);
    }
    out[n] = '\0';
}

// Blanks at the end become terminators, from index `from` down to index 1.
void StripTrailingBlanks(char* text, int from) {
    for (int i = from; i >= 1 && text[i] == ' '; --i) text[i] = '\0';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// The hexadecimal reading: false when the text is not hexadecimal pairs of
// zero or printable bytes.
bool ReadHexPairs(const std::string& text, std::string& out) {
    out.clear();
    int high = -1;
    for (char raw : text) {
        // A space reads as the digit 0 and capitals as lowercase, so "4142" gives "AB"; a lone
        // digit at the end is dropped.
        char c = raw == ' ' ? '0' : (char)((raw >= 'A' && raw <= 'Z') ? raw - 'A' + 'a' : raw);
        if (!IsHexDigit(c)) return false;
        if (high < 0) {
            high = HexValue(c);
            continue;
        }
        unsigned char byte = (unsigned char)(high * 16 + HexValue(c));
        high = -1;
        // A zero byte passes here, but the resize below cuts the text at it.
        if (byte != 0 && !IsClassicPrint(byte)) return false;
        out.push_back((char)byte);
    }
    out.resize(strnlen(out.c_str(), out.size()));  // a zero byte ends the text
    return true;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

long ReadOffsetField(const uint8_t* descriptor, size_t size, size_t fieldOffset) {
    // A missing descriptor, or fewer than four bytes at the field, gives offset 0, which
    // DecodeDescriptorString reads as no string.
    if (!descriptor || size < fieldOffset + 4) return 0;
    int32_t value;
    memcpy(&value, descriptor + fieldOffset, 4);
    return value;
}

}  // namespace

bool IsAcceptableSerial(const std::string& serial) {
    return (!serial.empty() && IsClassicAlnum(serial[0])) ||
           (serial.size() > 19 && IsClassicAlnum(serial[19]));
}

IdentifyTexts DecodeIdentify(const uint16_t words[256]) {
    char serial[21], model[41];
    WordsToChars(words, 10, 19, serial);
    WordsToChars(words, 27, 46, model);
    StripTrailingBlanks(serial, 19);
    // An empty model gives -1 here, and the loop does not run.
    StripTrailingBlanks(model, (int)strlen(model) - 1);

    IdentifyTexts texts;
    // Index 19 is tested on the field itself: a zero byte earlier on ends the
    // text but not the field.
    texts.serialAcceptable = IsClassicAlnum(serial[0]) || IsClassicAlnum(serial[19]);
    texts.serial = serial;
    texts.model = model;
    return texts;
}

std::string DecodeDescriptorString(const uint8_t* descriptor, size_t size, long offset,
                                   bool swapPairs) {
    // The string runs to its zero byte or to the descriptor's end, whichever comes first.
    if (!descriptor || offset <= 0 || (size_t)offset >= size) return std::string();
    const char* start = (const char*)descriptor + offset;
    std::string raw(start, strnlen(start, size - (size_t)offset));

    std::string text;
    if (!ReadHexPairs(raw, text)) {
        for (char c : raw)
            if (!IsClassicPrint((unsigned char)c)) return std::string();
        text = raw;
    }
    if (swapPairs)
        for (size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
    return Trim(text);
}

long DescriptorProductIdOffset(const uint8_t* descriptor, size_t size) {
    return ReadOffsetField(descriptor, size, 16);
}

long DescriptorSerialOffset(const uint8_t* descriptor, size_t size) {
    return ReadOffsetField(descriptor, size, 24);
}
