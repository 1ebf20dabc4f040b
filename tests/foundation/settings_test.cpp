/*
 * Tests where the program and its settings file are found, reading INI values from that file,
 * checking the configured registry path, and reading file version resources. The fixture deletes
 * the settings file after each test, and WriteIni replaces its whole contents.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "settings.h"
#include "test_support.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void TearDown() override { remove(GetSettingsPath().c_str()); }
    static void WriteIni(const std::string& text) { WriteFileBytes(GetSettingsPath(), text); }
};

TEST(ProgramLocation, FolderEndsInBackslashAndHoldsTheSettingsFile) {
    const std::string& path = GetProgramPath();
    const std::string& dir = GetProgramDir();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(dir.back(), '\\');
    EXPECT_EQ(path.compare(0, dir.size(), dir), 0);
    // No backslash comes after the folder, so the path is the folder plus a bare file name.
    EXPECT_EQ(path.find('\\', dir.size()), std::string::npos);
    EXPECT_EQ(GetSettingsPath(), dir + "Language.ini");
}

TEST_F(SettingsTest, MissingFileGivesDefaults) {
    remove(GetSettingsPath().c_str());
    EXPECT_EQ(ReadSetting("Registry", "RegistryPath", kDefaultRegistryPath), "SOFTWARE\\Korvel\\Nimbex");
    EXPECT_EQ(ReadSetting("Text", "TandrixBtnTip", DefaultTandrixBtnTip().c_str()),
              DefaultTandrixBtnTip());
}

// Values longer than 255 characters are cut to 255, and a key that is present but empty gives an
// empty string, not the default.
TEST_F(SettingsTest, ValuesFollowTheProfileRules) {
    WriteIni("[Registry]\r\nRegistryPath=\r\n"
             "[About]\r\nabout001=  \"Quoted Title\"  \r\n"
             "[VendorInfo]\r\nVendorID=42\r\n"
             "[Long]\r\nValue=" + std::string(300, 'v') + "\r\n");
    struct Case { const char* section; const char* key; const char* expected; };
    const std::string cut(255, 'v');
    const Case cases[] = {
        {"Registry", "RegistryPath", ""},       // present but empty: not the default
        {"about", "ABOUT001", "Quoted Title"},  // names case-insensitive, blanks and quotes stripped
        {"VendorInfo", "VendorID", "42"},
        {"VendorInfo", "Missing", "default"},
        {"NoSection", "VendorID", "default"},
        {"Long", "Value", cut.c_str()},         // cut to 255
    };
    for (const Case& c : cases) {
        std::string value = ReadSetting(c.section, c.key, "default");
        EXPECT_EQ(value, c.expected) << c.section << "/" << c.key;
        // The value must not keep the zero padding of a fixed read buffer.
        EXPECT_EQ(value.size(), strlen(value.c_str())) << "no trailing zero bytes";
    }
}

// An empty RegistryPath put the program's values at the root of
// HKEY_LOCAL_MACHINE: what cannot name a key below it gives the default path.
TEST_F(SettingsTest, RegistryPathThatNamesNoKeyGivesTheDefault) {
    // Leading or trailing backslashes, empty parts, control characters, and a value cut at 255 all
    // give the default path.
    struct Case { std::string line; const char* expected; };
    const Case cases[] = {
        {"RegistryPath=SOFTWARE\\Other\\Tool", "SOFTWARE\\Other\\Tool"},
        {"Other=1", kDefaultRegistryPath},  // no value at all
        {"RegistryPath=", kDefaultRegistryPath},
        {"RegistryPath=   ", kDefaultRegistryPath},
        {"RegistryPath=\\SOFTWARE\\Tool", kDefaultRegistryPath},
        {"RegistryPath=SOFTWARE\\Tool\\", kDefaultRegistryPath},
        {"RegistryPath=SOFTWARE\\\\Tool", kDefaultRegistryPath},
        {"RegistryPath=SOFTWARE\\\x01Tool", kDefaultRegistryPath},
        {"RegistryPath=SOFTWARE\\" + std::string(300, 'k'), kDefaultRegistryPath},  // cut at 255
    };
    for (const Case& c : cases) {
        WriteIni("[Registry]\r\n" + c.line + "\r\n");
        EXPECT_EQ(ReadRegistryPathSetting(), c.expected) << c.line;
    }
}

TEST(ProgramVersion, ReadFromTheVersionResourceOrEmpty) {
    // Only the built program carries a version resource; the test executable and a missing file
    // give empty text.
    EXPECT_EQ(GetFileVersionText(DistFile("Nimbex.exe")), "1.0.0.1");
    EXPECT_EQ(GetProgramVersion(), "") << "the test program carries no version resource";
    EXPECT_EQ(GetFileVersionText("C:\\no\\such\\file.exe"), "");
}

}  // namespace
