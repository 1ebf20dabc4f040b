#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <vector>

#include "identity_decode.h"
#include "machine_identity.h"

namespace {

// 256 IDENTIFY words holding a 20-character serial and a 40-character model,
// two characters per word, the first in the high byte.
std::vector<uint16_t> IdentifyWords(const std::string& serial, const std::string& model) {
    std::vector<uint16_t> words(256, 0);
    auto put = [&](int firstWord, const std::string& text, size_t width) {
        std::string field = text;
        field.resize(width, ' ');
        for (size_t i = 0; i < width; i += 2)
            words[firstWord + i / 2] = uint16_t((uint8_t)field[i] << 8 | (uint8_t)field[i + 1]);
    };
    put(10, serial, 20);
    put(27, model, 40);
    return words;
}

TEST(DecodeIdentify, SerialAndModelFromTheirWords) {
    struct Case { std::string serial, model, expectSerial, expectModel; bool acceptable; };
    const Case cases[] = {
        {"WD-WCC4E1234567", "WDC WD10EZEX-08WN4A0", "WD-WCC4E1234567", "WDC WD10EZEX-08WN4A0", true},
        {"        S2R5NX0J6021", "Samsung SSD", "        S2R5NX0J6021", "Samsung SSD", true},  // right-aligned
        {"                    ", "Blank Serial Drive", " ", "Blank Serial Drive", false},
        {"-----------------  ", "", "-----------------", " ", false},  // index 0 is never stripped
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> words = IdentifyWords(c.serial, c.model);
        IdentifyTexts texts = DecodeIdentify(words.data());
        EXPECT_EQ(texts.serial, c.expectSerial) << c.serial;
        EXPECT_EQ(texts.model, c.expectModel) << c.serial;
        EXPECT_EQ(texts.serialAcceptable, c.acceptable) << c.serial;
    }
}

// A STORAGE_DEVICE_DESCRIPTOR whose product id and serial
// fields point at the given strings (an offset of 0 means none).
std::vector<uint8_t> Descriptor(const std::string& product, const std::string& serial) {
    std::string bytes(64, '\0');
    auto place = [&](size_t field, const std::string& text) {
        if (text.empty()) return;
        int32_t offset = (int32_t)bytes.size();
        bytes.replace(field, 4, (const char*)&offset, 4);
        bytes += text;
        bytes += '\0';
    };
    place(16, product);
    place(24, serial);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(DecodeDescriptorString, HexPlainSwappedAndRefused) {
    struct Case { const char* raw; bool swap; const char* expected; };
    const Case cases[] = {
        // 40 hexadecimal digits: 20 characters, then pairs swapped.
        {"57442d5743433445303132333435363738392020", true, "DWW-CCE41032547698"},
        {"ghijklm", true, "hgjilkm"},              // 7 printable, not hexadecimal
        {"  S3Z9NB0K123456  ", false, "S3Z9NB0K123456"},
        {"41424", false, "AB"},                    // a final odd digit is dropped
        {"41 042", false, "A"},                   // a blank reads as "0": the zero byte ends the text
        {"41\x01", false, ""},                     // unprintable: empty
        {"0141", false, "0141"},                   // byte 0x01 is not printable: read as it stands
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = Descriptor("", c.raw);
        long offset = DescriptorSerialOffset(d.data(), d.size());
        EXPECT_EQ(DecodeDescriptorString(d.data(), d.size(), offset, c.swap), c.expected) << c.raw;
    }
}

TEST(DecodeDescriptorString, OffsetsOutsideTheDescriptorGiveEmptyText) {
    std::vector<uint8_t> d = Descriptor("Model X", "SERIAL12345");
    EXPECT_EQ(DecodeDescriptorString(d.data(), d.size(), DescriptorProductIdOffset(d.data(), d.size()), false),
              "Model X");
    EXPECT_EQ(DecodeDescriptorString(d.data(), d.size(), 0, false), "");
    EXPECT_EQ(DecodeDescriptorString(d.data(), d.size(), -5, false), "");
    EXPECT_EQ(DecodeDescriptorString(d.data(), d.size(), (long)d.size(), false), "");
    EXPECT_EQ(DecodeDescriptorString(d.data(), d.size(), 1 << 30, false), "");
    EXPECT_EQ(DescriptorSerialOffset(d.data(), 20), 0) << "field past a short descriptor";

    // A string that runs to the end of the descriptor without a terminator stays inside it.
    std::vector<uint8_t> open(d.begin(), d.end() - 1);
    EXPECT_EQ(DecodeDescriptorString(open.data(), open.size(), DescriptorSerialOffset(open.data(), open.size()), false),
              "SERIAL12345");
}

TEST(MachineIdentity, FirstAcceptableDriveOfARoundWins) {
    ReadDiskIdentity();  // a round starts afresh, whatever this machine's disks say
    const std::string machineSerial = g_machineIdentity.szDiskSerial;
    const std::string machineModel = g_machineIdentity.szDiskModel;
    OfferDrive(" ", "Blank", false);
    OfferDrive("FIRST1", "Model A", true);
    OfferDrive("SECOND", "Model B", true);
    EXPECT_EQ(std::string(g_machineIdentity.szDiskSerial), machineSerial.empty() ? "FIRST1" : machineSerial);
    EXPECT_EQ(std::string(g_machineIdentity.szDiskModel), machineSerial.empty() ? "Model A" : machineModel);
}

TEST(MachineIdentity, AdapterListHoldsOneEntryPerRealAdapter) {
    g_machineIdentity.szAdapterAddresses[0] = '\0';
    ReadAdapterAddresses();
    std::string list = g_machineIdentity.szAdapterAddresses;
    EXPECT_TRUE(std::regex_match(list, std::regex("([0-9A-F]{2}(-[0-9A-F]{2}){5} )*"))) << list;
    ASSERT_LT(list.size(), sizeof(g_machineIdentity.szAdapterAddresses));
}

}  // namespace
