/*
 * Checks the start-up hand-offs to the crash-report and update libraries. The fixture copies those
 * libraries beside the test program when asked and points NIMBEX_STANDIN_LOG at a call log that
 * Calls() reads back. It also swaps the missing-dependency action for a counter, so that path only
 * bumps a count. TearDown restores the action and deletes both libraries and the log after every
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "handoff_checks.h"
#include "library_loader.h"
#include "settings.h"
#include "test_support.h"

namespace {

int g_nMissingDependency = 0;
void RecordMissingDependency() { ++g_nMissingDependency; }

// Copies the stand-ins beside the test program, or removes them, per test.
class HandoffTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nMissingDependency = 0;
        SetMissingDependencyActionForTest(&RecordMissingDependency);
        log = GetProgramDir() + "standin_calls.txt";
        // The log is deleted first so Calls() holds only this test's calls; removing a file that
        // is not there just fails.
        remove(log.c_str());
        SetEnvironmentVariableA("NIMBEX_STANDIN_LOG", log.c_str());
        SetEnvironmentVariableA("NIMBEX_STANDIN_SILENT", "1");
        // A null value deletes the variable, so a mode set by an earlier test does not carry over.
        SetEnvironmentVariableA("NIMBEX_AUTOUPDATE_MODE", nullptr);
    }
    void TearDown() override {
        SetMissingDependencyActionForTest(nullptr);
        Remove("AutoUpdate.dll");
        Remove("CrashReport.dll");
        remove(log.c_str());
    }
    // FALSE lets the copy overwrite an earlier one; a failed ASSERT here returns only from
    // Install, not from the calling test.
    static void Install(const char* dll) {
        ASSERT_TRUE(CopyFileA(DistFile(dll).c_str(), ProgramDirLibraryPath(dll).c_str(), FALSE)) << dll;
    }
    static void Remove(const char* dll) { DeleteFileA(ProgramDirLibraryPath(dll).c_str()); }
    std::string Calls() const { return ReadFileBytes(log); }
    std::string log;
};

TEST_F(HandoffTest, LibraryPathIsBesideTheProgram) {
    EXPECT_EQ(ProgramDirLibraryPath("AutoUpdate.dll"), GetProgramDir() + "AutoUpdate.dll");
}

TEST_F(HandoffTest, CrashReportModeOnlyForTheReporterRestart) {
    EXPECT_FALSE(CheckCrashReportMode("Nimbex.exe -CrashReport")) << "no library: carry on";
    Install("CrashReport.dll");
    EXPECT_TRUE(CheckCrashReportMode("\"C:\\Nimbex\\Nimbex.exe\" -CrashReport"));
    EXPECT_FALSE(CheckCrashReportMode("\"C:\\Nimbex\\Nimbex.exe\" -autorun"));
    // Start-up passes the command line after the program name, where the
    // restart's switch comes first.
    EXPECT_TRUE(CheckCrashReportMode("-CrashReport"));
    EXPECT_FALSE(CheckCrashReportMode("-CrashReports")) << "only the word itself";
    EXPECT_FALSE(CheckCrashReportMode(""));
}

// With the library installed, no mode gives 0 and logs the identity query, the update call with
// name, HKLM and key, then the applet. Mode "update" gives nonzero without the missing-dependency
// action, and "bad-identity" gives 0 but fires that action once.
TEST_F(HandoffTest, UpdaterOutcomes) {
    Install("AutoUpdate.dll");
    EXPECT_EQ(HandOffToUpdater("Nimbex", "SOFTWARE\\Korvel\\Nimbex"), 0);
    RunUpdateApplet();
    EXPECT_EQ(Calls(), "GetAuDllIdentity\nDoAutoUpdate Nimbex HKLM SOFTWARE\\Korvel\\Nimbex\nRunAuApplet\n");

    SetEnvironmentVariableA("NIMBEX_AUTOUPDATE_MODE", "update");
    EXPECT_NE(HandOffToUpdater("Nimbex", "SOFTWARE\\Korvel\\Nimbex"), 0);
    EXPECT_EQ(g_nMissingDependency, 0);

    SetEnvironmentVariableA("NIMBEX_AUTOUPDATE_MODE", "bad-identity");
    EXPECT_EQ(HandOffToUpdater("Nimbex", "SOFTWARE\\Korvel\\Nimbex"), 0);
    EXPECT_EQ(g_nMissingDependency, 1) << "a foreign update library is refused";
}

TEST_F(HandoffTest, MissingUpdateLibraryEndsTheProgramButAMissingAppletDoesNot) {
    Remove("AutoUpdate.dll");
    HandOffToUpdater("Nimbex", "SOFTWARE\\Korvel\\Nimbex");
    EXPECT_EQ(g_nMissingDependency, 1);
    RunUpdateApplet();  // nothing to run, nothing happens
    EXPECT_EQ(g_nMissingDependency, 1);
}

}  // namespace
