/*
 * Tests saving and log reading for the support report in a scratch folder for each process.
 * WriteReportFile returns Exists, Written or Failed depending on the replace flag and the path.
 * SaveReportInFolder picks the first free numbered name. ReadLogTail reads a log's last lines from
 * its end. LastLinesOfTail drops a leading cut line unless told the text starts the file.
 */
#include <winsock2.h>
#include <windows.h>

#include <gmock/gmock.h>

#include "ansi_text.h"
#include "support_report.h"
#include "support_report_save.h"
#include "test_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// A folder of its own under the temporary folder, emptied and removed at the end.
class ReportFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps parallel test processes out of each other's folder. GetTempPathA's
        // result already ends in a backslash.
        m_folder = std::string(temp) + "nx_report_" + std::to_string(GetCurrentProcessId()) + "\\";
        // A folder left by an earlier run with the same id is reused instead of failing the test.
        ASSERT_TRUE(CreateDirectoryA(m_folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA((m_folder + "*").c_str(), &data);
        if (search != INVALID_HANDLE_VALUE) {
            // The . and .. entries also pass through here; DeleteFileA fails on them and that
            // failure is ignored. Only files one level deep are removed before the folder itself.
            do DeleteFileA((m_folder + data.cFileName).c_str());
            while (FindNextFileA(search, &data));
            FindClose(search);
        }
        RemoveDirectoryA(m_folder.c_str());
    }
    std::string m_folder;
};

// A report goes over an existing file only when asked to; the window's saving
// numbers its names instead of writing over an earlier report.
TEST_F(ReportFolderTest, AReportNeverWritesOverAFileUnlessAskedTo) {
    const std::string path = m_folder + "r.txt";
    WriteFileBytes(path, "the user's own file");
    EXPECT_EQ(WriteReportFile(path, "report", false), ReportWrite::Exists);
    EXPECT_EQ(ReadFileBytes(path), "the user's own file");
    EXPECT_EQ(WriteReportFile(path, "report", true), ReportWrite::Written);
    EXPECT_EQ(ReadFileBytes(path), "report");
    EXPECT_EQ(WriteReportFile(m_folder + "no\\such\\folder.txt", "report", false), ReportWrite::Failed);

    // r.txt is taken, so the first save gets r-2.txt. The next save finds r-2 taken as well and
    // gets r-3.txt. The original file is never touched.
    EXPECT_EQ(SaveReportInFolder(m_folder, "r.txt", "second"), m_folder + "r-2.txt");
    EXPECT_EQ(SaveReportInFolder(m_folder, "r.txt", "third"), m_folder + "r-3.txt");
    EXPECT_EQ(SaveReportInFolder(m_folder, "new.txt", "fresh"), m_folder + "new.txt");
    EXPECT_EQ(ReadFileBytes(path), "report");
    EXPECT_EQ(ReadFileBytes(m_folder + "r-2.txt"), "second");
    EXPECT_EQ(ReadFileBytes(m_folder + "r-3.txt"), "third");
    EXPECT_EQ(SaveReportInFolder(m_folder + "missing\\", "r.txt", "x"), "");
}

// The log section holds the log's last lines whatever the log's size: a log
// far over any whole-file read limit is read from its end.
TEST_F(ReportFolderTest, TheLogsLastLinesAreReadFromItsEndWhateverItsSize) {
    const std::string big = m_folder + "big.log";
    HANDLE file = CreateFileA(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end = {};
    // Setting the end 40 MB out makes the file that long without writing the gap. The entries are
    // then written after it.
    end.QuadPart = 40ll * 1024 * 1024;  // a gap of 40 MB before the entries (sparse where the disk allows)
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    std::string entries = "cut entry\r\n";
    // After the cut line come entries 1 to 100. The expectations below imply kReportLogLines is
    // 40, which keeps entries 61 to 100.
    for (int i = 1; i <= 100; ++i) entries += "12-12 10:00:00 1: entry " + std::to_string(i) + "\r\n";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, entries.data(), (DWORD)entries.size(), &written, nullptr));
    CloseHandle(file);

    const std::vector<std::string> lines = ReadLogTail(big, kReportLogLines);
    ASSERT_EQ(lines.size(), kReportLogLines);
    EXPECT_EQ(lines.front(), "12-12 10:00:00 1: entry 61");
    EXPECT_EQ(lines.back(), "12-12 10:00:00 1: entry 100");

    SupportFacts facts;
    facts.loggingOn = true;
    facts.logLines = lines;
    const std::string text = AnsiToUtf8(SupportReportText(facts));
    EXPECT_THAT(text, HasSubstr("【诊断日志】\r\n12-12 10:00:00 1: entry 61\r\n"));
    EXPECT_THAT(text, HasSubstr("entry 100\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("【诊断日志】\r\n（无）")));

    const std::string small = m_folder + "small.log";
    WriteFileBytes(small, "first\r\nsecond\r\nthird");
    // A last line without a line ending is still returned. A file read whole keeps its first line
    // as well.
    EXPECT_THAT(ReadLogTail(small, kReportLogLines), ElementsAre("first", "second", "third"));
    EXPECT_THAT(ReadLogTail(m_folder + "missing.log", kReportLogLines), IsEmpty());
}

TEST(SupportReport, AnEndOfTextStartsAtItsFirstWholeLine) {
    // With false, the text is taken to start mid-line, so "ut line" is dropped and b and c remain
    // within the limit of five. A text with no line break at all yields nothing. With true, the
    // first line is kept.
    EXPECT_THAT(LastLinesOfTail("ut line\r\nb\r\nc\r\n", false, 5), ElementsAre("b", "c"));
    EXPECT_THAT(LastLinesOfTail("\nb\nc", false, 1), ElementsAre("c"));
    EXPECT_THAT(LastLinesOfTail("all of one cut line", false, 5), IsEmpty());
    EXPECT_THAT(LastLinesOfTail("a\r\nb", true, 5), ElementsAre("a", "b"));
}

}  // namespace
