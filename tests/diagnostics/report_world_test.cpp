/*
 * Runs the report command twice. First it targets the system hosts file without --replace and
 * checks that the run fails and the bytes stay the same. Then it targets a scratch file with
 * --replace and checks that the old text is gone. Finally it checks that the help text states the
 * rule.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include "ansi_text.h"
#include "hosts_file.h"
#include "provider_world.h"
#include "test_support.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class MainWorldReport : public WorldTest {};

// nxdiag report writes over no file unless --replace asks it to: the hosts
// file named by mistake stays as it was.
TEST_F(MainWorldReport, AnExistingFileIsRefusedUnlessReplaceIsGiven) {
    const std::string hosts = SystemHostsPath();
    ASSERT_TRUE(FileExists(hosts));
    const std::string before = ReadFileBytes(hosts);
    ProgramRun run = Nxdiag("report healthy.kvdns.net \"" + hosts + "\"", kFastWaits);
    const std::string after = ReadFileBytes(hosts);
    // The hosts file is put back before any expectation is checked, so a report that wrote anyway
    // never leaves the system file changed.
    if (after != before) WriteFileBytes(hosts, before);
    EXPECT_EQ(run.exitCode, 1u) << run.out;
    EXPECT_THAT(run.err, HasSubstr("already exists; nothing written (--replace writes over it)"));
    EXPECT_EQ(after, before);

    const std::string path = "C:\\nx_report_replaced.txt";
    WriteFileBytes(path, "an earlier file\r\n");
    run = Nxdiag("report healthy.kvdns.net " + path + " --replace", kFastWaits);
    // The report is saved in the ANSI code page, so it is turned into UTF-8 before it is matched
    // against the UTF-8 heading literal.
    const std::string text = AnsiToUtf8(ReadFileBytes(path));
    DeleteFileA(path.c_str());
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_THAT(text, HasSubstr("Nimbex 支持报告"));
    EXPECT_THAT(text, Not(HasSubstr("an earlier file")));

    const ProgramRun help = Nxdiag("--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_THAT(help.out, HasSubstr("nxdiag report DOMAIN FILE [--replace]\n"
                                    "  (an existing FILE is refused unless --replace is given)"));
}

}  // namespace
