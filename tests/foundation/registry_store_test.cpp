/*
 * Tests the registry helpers on a scratch key under HKEY_LOCAL_MACHINE. SetUp and TearDown delete
 * the whole test tree, so each test starts with no key. SetRaw writes bytes of any type straight
 * through the Win32 API, which gives ReadRegistryString values that WriteRegistryString would not
 * produce. The autorun tests use the Run key under a test-only value name and delete that value
 * first.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "registry_store.h"

namespace {

constexpr const char* kTestKey = "SOFTWARE\\NimbexTests\\Store";

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\NimbexTests"); }
    void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\NimbexTests"); }

    static void SetRaw(const char* name, DWORD type, const std::string& bytes) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr), ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size());
        RegCloseKey(key);
    }
};

TEST_F(RegistryStoreTest, WriteCreatesTheKeyAndReadGivesTheTextBack) {
    ASSERT_TRUE(WriteRegistryString(kTestKey, "DefaultDomain", "demo.kvdns.net"));
    std::string value;
    EXPECT_TRUE(ReadRegistryString(kTestKey, "DefaultDomain", value));
    EXPECT_EQ(value, "demo.kvdns.net");
    EXPECT_TRUE(WriteRegistryString(kTestKey, "Empty", ""));
    EXPECT_TRUE(ReadRegistryString(kTestKey, "Empty", value));
    EXPECT_EQ(value, "");
}

// The two failures differ: a key that cannot be opened leaves the output untouched, while an
// opened key with a missing value empties it.
TEST_F(RegistryStoreTest, FailedReadsLeaveTheTextAsThePlatformLeftIt) {
    std::string value = "kept";
    EXPECT_FALSE(ReadRegistryString("SOFTWARE\\NimbexTests\\Missing", "X", value));
    EXPECT_EQ(value, "kept") << "key cannot be opened: unchanged";

    ASSERT_TRUE(WriteRegistryString(kTestKey, "Other", "1"));
    EXPECT_FALSE(ReadRegistryString(kTestKey, "Missing", value));
    EXPECT_EQ(value, "") << "key opened, value missing: empty";
}

// Whatever the type, one trailing zero byte is dropped: "ab\0\0" gives "ab\0", and the DWORD 42
// loses its last zero byte. Binary data ending in 0x7f is kept whole.
TEST_F(RegistryStoreTest, ReadsAnyTypeAndSizeAsBytes) {
    struct Case { const char* name; DWORD type; std::string stored; std::string expected; };
    const std::string big(100 * 1024, 'k');
    const Case cases[] = {
        {"Long", REG_SZ, big + std::string(1, '\0'), big},           // second query
        {"Exactly512", REG_SZ, std::string(511, 'e') + std::string(1, '\0'), std::string(511, 'e')},
        {"TwoZeros", REG_SZ, std::string("ab\0\0", 4), std::string("ab\0", 3)},
        {"Binary", REG_BINARY, std::string("\x01\x00\xff\x7f", 4), std::string("\x01\x00\xff\x7f", 4)},
        {"Number", REG_DWORD, std::string("\x2a\x00\x00\x00", 4), std::string("\x2a\x00\x00", 3)},
    };
    for (const Case& c : cases) {
        SetRaw(c.name, c.type, c.stored);
        std::string value;
        EXPECT_TRUE(ReadRegistryString(kTestKey, c.name, value)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST_F(RegistryStoreTest, DeleteFailsForMissingValuesAndKeys) {
    ASSERT_TRUE(WriteRegistryString(kTestKey, "FlushDNS", "1"));
    EXPECT_TRUE(DeleteRegistryValue(kTestKey, "FlushDNS"));
    // A second delete of the same value fails because there is nothing left to delete.
    EXPECT_FALSE(DeleteRegistryValue(kTestKey, "FlushDNS"));
    EXPECT_FALSE(DeleteRegistryValue("SOFTWARE\\NimbexTests\\Missing", "FlushDNS"));
}

TEST(Autorun, ValueNameAndDataForAPathWithSpaces) {
    const std::string exe = "C:\\Program Files\\Korvel Nimbex\\Nimbex.exe";
    // The value name is the file name without its extension; the data is the quoted full path
    // followed by " -autorun".
    EXPECT_EQ(AutorunValueName(exe), "Nimbex");
    EXPECT_EQ(AutorunValueData(exe), "\"C:\\Program Files\\Korvel Nimbex\\Nimbex.exe\" -autorun");
}

TEST(Autorun, SwitchOnAndOffAndCompareWithoutCase) {
    const std::string exe = "C:\\Program Files\\Korvel Nimbex\\NimbexAutorunTest.exe";
    const char* name = "NimbexAutorunTest";
    DeleteRegistryValue(kRunKeyPath, name);

    EXPECT_FALSE(IsAutorunEnabledFor(exe));
    ASSERT_TRUE(SetAutorunFor(exe, true));
    EXPECT_TRUE(IsAutorunEnabledFor(exe));

    // IsAutorunEnabledFor compares the whole stored data with the expected data, ignoring letter
    // case but not the folder.
    WriteRegistryString(kRunKeyPath, name,
                        "\"c:\\PROGRAM FILES\\korvel nimbex\\NIMBEXAUTORUNTEST.EXE\" -AUTORUN");
    EXPECT_TRUE(IsAutorunEnabledFor(exe)) << "differs only in letter case";

    WriteRegistryString(kRunKeyPath, name, "\"C:\\Other\\NimbexAutorunTest.exe\" -autorun");
    EXPECT_FALSE(IsAutorunEnabledFor(exe)) << "another folder";

    EXPECT_TRUE(SetAutorunFor(exe, false));
    EXPECT_FALSE(IsAutorunEnabledFor(exe));
    EXPECT_FALSE(SetAutorunFor(exe, false)) << "nothing left to delete";
}

}  // namespace
