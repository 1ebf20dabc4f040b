/*
 * Tests the diagnostic log: its line prefix, the marker file that switches logging on, the length
 * cuts, the tunnel callback, writes from several threads at once, rotation at a size limit, and
 * FormatText's limit. The fixture deletes the log and marker, pins the clock to FixedClock and
 * resets the switch both before and after each test. Each test therefore starts with no file and
 * an undecided switch. The switch is decided by the first WriteLog, so tests that expect output
 * call CreateMarker before writing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "diag_log.h"
#include "test_support.h"

namespace {

// Stands in for the system clock so that every prefix in these tests reads "03-07 09:05:02 41: ".
void WINAPI FixedClock(SYSTEMTIME* now) {
    *now = SYSTEMTIME{};
    now->wMonth = 3;
    now->wDay = 7;
    now->wHour = 9;
    now->wMinute = 5;
    now->wSecond = 2;
    now->wMilliseconds = 41;
}

class DiagLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        remove(kLogFilePath);
        remove(kLogMarkerPath);
        SetLogClockForTest(&FixedClock);
        // The switch is cached per process; resetting it makes the next WriteLog look for the
        // marker again.
        ResetLogSwitchForTest();
    }
    void TearDown() override {
        remove(kLogFilePath);
        remove(kLogMarkerPath);
        SetLogClockForTest(nullptr);
        ResetLogSwitchForTest();
    }
    static void CreateMarker() { WriteFileBytes(kLogMarkerPath, ""); }
    static std::string LogText() { return ReadFileBytes(kLogFilePath); }
};

// Milliseconds are printed without zero padding, unlike the other fields: 7 ms gives "7", not
// "007".
TEST(LogPrefix, MonthDayTimeAndBareMilliseconds) {
    struct Case { WORD month, day, hour, minute, second, ms; const char* expected; };
    const Case cases[] = {
        {3, 7, 9, 5, 2, 41, "03-07 09:05:02 41: "},
        {3, 1, 0, 0, 0, 7, "03-01 00:00:00 7: "},
        {12, 31, 23, 59, 59, 999, "12-31 23:59:59 999: "},
    };
    for (const Case& c : cases) {
        SYSTEMTIME t = {};
        t.wMonth = c.month; t.wDay = c.day; t.wHour = c.hour;
        t.wMinute = c.minute; t.wSecond = c.second; t.wMilliseconds = c.ms;
        EXPECT_EQ(FormatLogPrefix(t), c.expected);
    }
}

TEST_F(DiagLogTest, NoMarkerWritesNothingAndMarkerIsReadOncePerProcess) {
    for (int i = 0; i < 5; ++i) WriteLog("entry %d\n", i);
    EXPECT_FALSE(FileExists(kLogFilePath));

    CreateMarker();
    WriteLog("after marker\n");
    // The first WriteLog above found no marker and fixed the switch off, so a marker made
    // afterwards changes nothing until a reset.
    EXPECT_FALSE(FileExists(kLogFilePath)) << "the switch must not be re-read";

    ResetLogSwitchForTest();  // as at the next start
    WriteLog("next start\n");
    // A trailing "\n" in the message is written to the file as "\r\n".
    EXPECT_EQ(LogText(), "03-07 09:05:02 41: next start\r\n");
}

TEST_F(DiagLogTest, AppendsEntriesAndRunsOnWithoutLineEnd) {
    CreateMarker();
    // With no trailing newline no line end is added, so the next entry continues on the same line.
    WriteLog("First DNS is empty");
    WriteLog("Backup the DNS %s, %s\n", "10.0.0.1", "10.0.0.2");
    EXPECT_EQ(LogText(),
              "03-07 09:05:02 41: First DNS is empty"
              "03-07 09:05:02 41: Backup the DNS 10.0.0.1, 10.0.0.2\r\n");
}

TEST_F(DiagLogTest, LongMessageIsCutTo1023Characters) {
    CreateMarker();
    std::string message(2000, 'x');
    WriteLog("%s", message.c_str());
    // The 2000 characters are cut to 1023 after the prefix, and no line end is added because the
    // message had none.
    EXPECT_EQ(LogText(), "03-07 09:05:02 41: " + std::string(1023, 'x'));
}

// A long line lost its line end, so every later entry ran on in it.
TEST_F(DiagLogTest, LongLineIsCutAndKeepsItsLineEnd) {
    CreateMarker();
    WriteLog("%s\n", std::string(5000, 'x').c_str());
    WriteLog("next\n");
    // A line end in a cut message is kept: 1022 characters plus the newline fill the 1023 places,
    // and the newline becomes "\r\n".
    EXPECT_EQ(LogText(), "03-07 09:05:02 41: " + std::string(1022, 'x') + "\r\n03-07 09:05:02 41: next\r\n");
}

TEST_F(DiagLogTest, TunnelMessagesLandInTheLog) {
    CreateMarker();
    // The callback's first argument is not needed here; the text gets a "VPN:" prefix and a line
    // end.
    TunnelLogCallback(nullptr, "connected");
    EXPECT_EQ(LogText(), "03-07 09:05:02 41: VPN:connected\r\n");
}

// Copies of the program that start together write at the same time: each
// entry lands whole, none overwrites another (it did with a seek, then a write).
TEST_F(DiagLogTest, EntriesWrittenAtTheSameTimeAllLandWhole) {
    CreateMarker();
    WriteLog("first\n");   // the switch is decided before the writers start
    const int kWriters = 4, kEntries = 150;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            for (int i = 0; i < kEntries; ++i) WriteLog("writer %d entry %d\n", w, i);
        });
    for (std::thread& writer : writers) writer.join();
    const std::string log = LogText();
    // 601 line ends: the first entry plus 4 writers times 150 entries each.
    EXPECT_EQ(CountOf(log, "\r\n"), 1 + kWriters * kEntries);
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEntries; ++i)
            missing += CountOf(log, ": writer " + std::to_string(w) + " entry " + std::to_string(i) + "\r\n") == 1 ? 0 : 1;
    EXPECT_EQ(missing, 0);
}

// The log grew without bound for as long as the marker stayed: a tray program
// that runs for months, clearing the cache every minute, filled the disk's root.
TEST_F(DiagLogTest, AFullLogStartsAnewAndKeepsTheOneBefore) {
    const std::string older = std::string(kLogFilePath) + ".1";
    remove(older.c_str());
    // The limit is lowered to 1000 bytes so that 200 entries of 46 bytes rotate the file several
    // times.
    SetLogRotateBytesForTest(1000);
    CreateMarker();
    for (int i = 0; i < 200; ++i) WriteLog("entry %03d of a long month\n", i);   // 46 bytes each
    const std::string log = LogText(), before = ReadFileBytes(older.c_str());
    // The file can pass the limit by at most one entry, so a write that crosses the limit is still
    // completed in the file before it rotates.
    EXPECT_LE(log.size(), 1000u + 46u);
    EXPECT_GE(before.size(), 1000u);
    EXPECT_LE(before.size(), 1000u + 46u);
    EXPECT_NE(log.find(": entry 199 of a long month\r\n"), std::string::npos) << "the newest entry";
    EXPECT_EQ(log.find(": entry 000"), std::string::npos);
    // The two files hold the newest entries without a gap.
    const size_t lastBefore = before.rfind(": entry ");
    ASSERT_NE(lastBefore, std::string::npos);
    char next[32];
    // Takes the three digits that follow ": entry " (8 characters) and builds the successor, e.g.
    // 120 gives ": entry 121 ".
    snprintf(next, sizeof(next), ": entry %03d ", std::stoi(before.substr(lastBefore + 8, 3)) + 1);
    EXPECT_EQ(log.find(": entry "), log.find(next)) << "the new log begins where the one before ends";
    SetLogRotateBytesForTest(0);
    remove(older.c_str());
}

TEST(FormatText, KeepsUpTo512CharactersAndLeavesLongerResultsOut) {
    std::string target = "before";
    FormatText(target, "%s", std::string(512, 'a').c_str());
    EXPECT_EQ(target, std::string(512, 'a'));

    target = "before";
    FormatText(target, "%s", std::string(513, 'b').c_str());
    // A 513-character result is over the limit, so target keeps its earlier text.
    EXPECT_EQ(target, "before");

    FormatText(target, "%d.%d.%d.%d", 1, 2, 3, 4);
    EXPECT_EQ(target, "1.2.3.4");
}

}  // namespace
