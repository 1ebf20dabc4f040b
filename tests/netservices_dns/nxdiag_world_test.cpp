/*
 * Runs nxdiag.exe as a child process through RunProgram and checks its exit code, stdout and
 * stderr. Exit code 0 means success, 1 means a failure reported on exactly one stderr line, and 2
 * means a usage error. SetAdapterRegistry sets up the active adapter's connection name and
 * configured DNS server. CommandsRecordedDuring collects the netsh and ipconfig commands started
 * inside its lambda, so refused requests can be shown to start none.
 */
#include <winsock2.h>

#include <gmock/gmock.h>

#include <algorithm>

#include "ansi_text.h"
#include "process_run.h"
#include "world_support.h"

using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// RunProgram has already turned CR LF into LF, so this counts one per line; "a\nb" counts 1.
int LineCount(const std::string& text) {
    return (int)std::count(text.begin(), text.end(), '\n');
}

// The environment argument is one NAME=value pair, set only for this run.
ProgramRun Nxdiag(const std::string& arguments, const std::string& environment = "") {
    return RunProgram("\"" + RunDir() + "nxdiag.exe\" " + arguments, environment);
}

TEST_F(MainWorld, NxdiagReportsTheDnsConfiguration) {
    const std::string guid = AdapterGuidWithAddress(World("ADAPTER"));
    const std::string name = UiText("本地连接");
    // An empty server in the registry is what nxdiag reports as "dns: DHCP".
    SetAdapterRegistry(guid, name, "");
    ProgramRun run = Nxdiag("dns-config");
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_THAT(run.out, HasSubstr("gateway: " + World("GATEWAY") + "\n"));
    EXPECT_THAT(run.out, HasSubstr("adapter: " + guid + "\n"));
    EXPECT_THAT(run.out, HasSubstr("first dns: " + World("LOCAL1") + "\n"));
    EXPECT_THAT(run.out, HasSubstr("second dns: " + World("LOCAL2") + "\n"));
    EXPECT_THAT(run.out, HasSubstr("connection: " + name + "\n"));
    EXPECT_THAT(run.out, HasSubstr("dns: DHCP\n"));
}

// A failure prints one line on stderr; success prints nothing there.
TEST_F(MainWorld, NxdiagLookupsAndPingExitByTheirOutcome) {
    // Output and error are substrings to find. An empty error also requires stderr to be empty,
    // and any other error must be exactly one line.
    struct Case { std::string arguments; DWORD exitCode; std::string output, error; };
    const std::string local1 = World("LOCAL1");
    const Case cases[] = {
        {"query " + local1 + " both.nxtest", 0, "code: 0\nresult: 10.9.1.53\n", ""},
        {"query " + local1 + " nosuch.nxtest A", 1, "code: 3\n", "nxdiag: query failed (code 3): "},
        {"query \"\" both.nxtest", 0, "result: 10.9.1.53\n", ""},
        {"nslookup " + local1 + " second-only.nxtest", 1, "",
         "nxdiag: no address for second-only.nxtest from server " + local1 + "\n"},
        {"nslookup " + World("LOCAL2") + " second-only.nxtest", 0, "10.9.2.", ""},
        {"resolve provider-only.nxtest", 0, "10.9.3.1\n", ""},
        {"resolve nosuch.nxtest", 1, "", "nxdiag: no address found for nosuch.nxtest\n"},
        {"ping 127.0.0.1 1", 0, "reply from 127.0.0.1: bytes=12 ", ""},
        {"ping " + World("DEAD") + " 1", 1, "no reply from " + World("DEAD"), "nxdiag: no reply from "},
        {"ping nosuch.nxtest 1", 1, "cannot resolve nosuch.nxtest", "nxdiag: no reply from nosuch.nxtest\n"},
        {"flush", 0, "flushed", ""},
    };
    for (const Case& c : cases) {
        ProgramRun run = Nxdiag(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.out << run.err;
        EXPECT_THAT(run.out, HasSubstr(c.output)) << c.arguments;
        EXPECT_THAT(run.err, HasSubstr(c.error)) << c.arguments;
        EXPECT_EQ(LineCount(run.err), c.error.empty() ? 0 : 1) << c.arguments << "\n" << run.err;
    }
}

// A server that is not an address gave code 3 with an empty message.
TEST_F(MainWorld, NxdiagQueryFailuresCarryAMessage) {
    // One server is a host name that does not resolve and the other never answers. Both must still
    // print a non-empty message and a stderr line carrying the code.
    for (const std::string& server : {std::string("not-an-address.nxtest"), World("DEAD")}) {
        ProgramRun run = Nxdiag("query " + server + " both.nxtest");
        EXPECT_EQ(run.exitCode, 1u) << server << "\n" << run.out;
        EXPECT_THAT(run.out, ContainsRegex("message: \\S")) << server;
        EXPECT_THAT(run.err, ContainsRegex("^nxdiag: query failed \\(code \\d\\): \\S")) << server;
    }
}

TEST_F(MainWorld, NxdiagBadArgumentsGiveAUsageLineAndExitTwo) {
    // Covers a missing command or argument, an unknown command, an unaccepted record type, a ping
    // count of zero or not a number, and extra words after a command.
    const char* cases[] = {"", "no-such-command", "query", "query 127.0.0.1 a.nxtest MX",
                           "nslookup 127.0.0.1", "resolve", "ping", "ping 127.0.0.1 0",
                           "ping 127.0.0.1 many", "switch-dns", "restore-dns",
                           "nat-flag set", "nat-flag set x", "dns-config extra", "flush now"};
    for (const char* arguments : cases) {
        ProgramRun run = Nxdiag(arguments);
        EXPECT_EQ(run.exitCode, 2u) << arguments;
        EXPECT_THAT(run.err, HasSubstr("usage: nxdiag")) << arguments;
    }
}

TEST_F(MainWorld, NxdiagSwitchAndRestoreRunNetshBesideIt) {
    const std::string guid = AdapterGuidWithAddress(World("ADAPTER"));
    SetAdapterRegistry(guid, "eth0", World("LOCAL1"));
    const std::string fast = "NIMBEX_FIXED_WAIT_PERCENT=1";
    // Switching sets the new server as the static first one, keeps the old first server at index
    // 2, then flushes the cache.
    EXPECT_THAT(CommandsRecordedDuring([&] {
                    ProgramRun run = Nxdiag("switch-dns 10.1.1.1", fast);
                    EXPECT_EQ(run.exitCode, 0u);
                    EXPECT_EQ(run.out, "DNS servers changed\n");
                }),
                ElementsAre("netsh.exe interface ip set dns \"eth0\" static 10.1.1.1",
                            "netsh.exe interface ip add dns \"eth0\" " + World("LOCAL1") + " index=2",
                            "ipconfig /flushdns"));
    EXPECT_THAT(CommandsRecordedDuring([&] {
                    EXPECT_EQ(Nxdiag("restore-dns DHCP", fast).exitCode, 0u);
                }),
                ElementsAre("netsh.exe interface ip set dns \"eth0\" dhcp", "ipconfig /flushdns"));
    EXPECT_THAT(CommandsRecordedDuring([&] {
                    EXPECT_EQ(Nxdiag("restore-dns 10.2.2.2", fast).exitCode, 0u);
                }),
                ElementsAre("netsh.exe interface ip set dns \"eth0\" static 10.2.2.2", "ipconfig /flushdns"))
        << "without SECOND the connection keeps one server";
    // Switching to the server that is already first runs nothing and says so.
    ProgramRun same = Nxdiag("switch-dns " + World("LOCAL1"), fast);
    EXPECT_EQ(same.exitCode, 0u);
    EXPECT_THAT(same.out, HasSubstr("nothing to change"));
    SetAdapterRegistry(guid, "eth0", "");
}

// Words such as "none" or "static" reached netsh and cleared the connection's
// servers; an over-long server ended with 0 and no word; empty names printed nothing.
TEST_F(MainWorld, NxdiagRefusesBadValuesWithOneLineAndRunsNothing) {
    const std::string guid = AdapterGuidWithAddress(World("ADAPTER"));
    SetAdapterRegistry(guid, "eth0", World("LOCAL1"));
    const std::string local1 = World("LOCAL1");
    // 5000 characters. Refusals show only its first 37 characters followed by "...".
    const std::string huge(5000, '7');
    struct Case { std::string arguments; std::string error; };
    const Case cases[] = {
        {"switch-dns none", "'none' is not a server address"},
        {"switch-dns 10.1.1.256", "'10.1.1.256' is not a server address"},
        {"switch-dns \"10.1.1.1 index=1\"", "is not a server address"},
        {"switch-dns " + huge, "'" + std::string(37, '7') + "...' is not a server address"},
        {"restore-dns static dhcp", "'static' is not a server address"},
        {"restore-dns dhcp", "'dhcp' is not a server address"},
        {"restore-dns \"\"", "a server is empty"},
        {"restore-dns 8.8.8.8 \"\"", "a server is empty"},
        {"restore-dns 10.1.1.1 \"10.2.2.2 validate=no\"", "is not a server address"},
        {"query " + local1 + " \"\"", "the name is empty"},
        {"query " + local1 + " " + huge, "is longer than 253 characters"},
        {"query " + huge + " both.nxtest", "the server '777"},
        {"nslookup " + local1 + " \"\"", "the name is empty"},
        {"nslookup " + local1 + " " + huge, "is longer than 253 characters"},
        {"resolve \"\"", "the name is empty"},
        {"resolve " + huge, "is longer than 253 characters"},
        {"ping \"\"", "the host is empty"},
        // A second server after DHCP was dropped without a word; numbers past
        // the flag's range were clamped; a server went into the account URL as typed.
        {"restore-dns DHCP 10.2.2.2", "no SECOND"},
        {"nat-flag set 99999999999", "'99999999999' is out of range"},
        {"nat-flag set -2147483649", "is out of range"},
        {"account vip.kvdns.net \"10.1.1.1/x?a=1#\"", "'10.1.1.1/x?a=1#' is not a server address or host name"},
    };
    const std::string fast = "NIMBEX_FIXED_WAIT_PERCENT=1";
    for (const Case& c : cases) {
        // Only the first 60 characters of each case appear in failure messages. Every refusal must
        // exit with 1, print nothing on stdout and one "nxdiag: " line on stderr, and start no
        // command.
        const std::string shown = c.arguments.substr(0, 60);
        EXPECT_THAT(CommandsRecordedDuring([&] {
                        ProgramRun run = Nxdiag(c.arguments, fast);
                        EXPECT_EQ(run.exitCode, 1u) << shown;
                        EXPECT_THAT(run.err, StartsWith("nxdiag: ")) << shown;
                        EXPECT_THAT(run.err, HasSubstr(c.error)) << shown;
                        EXPECT_EQ(LineCount(run.err), 1) << shown << "\n" << run.err;
                        EXPECT_EQ(run.out, "") << shown;
                    }),
                    IsEmpty())
            << shown;
    }
    SetAdapterRegistry(guid, "eth0", "");
}

// With no connection name the commands ran against "".
TEST_F(MainWorld, NxdiagWithoutAConnectionNameChangesNothing) {
    const std::string guid = AdapterGuidWithAddress(World("ADAPTER"));
    // The connection name is empty, so every DNS change must be refused before any netsh call.
    SetAdapterRegistry(guid, "", World("LOCAL1"));
    for (const char* arguments : {"switch-dns 10.1.1.1", "restore-dns DHCP", "restore-dns 10.1.1.1 10.2.2.2"}) {
        EXPECT_THAT(CommandsRecordedDuring([&] {
                        ProgramRun run = Nxdiag(arguments, "NIMBEX_FIXED_WAIT_PERCENT=1");
                        EXPECT_EQ(run.exitCode, 1u) << arguments;
                        EXPECT_EQ(run.err, "nxdiag: the active adapter has no connection name; nothing changed\n")
                            << arguments;
                    }),
                    IsEmpty());
    }
    SetAdapterRegistry(guid, "eth0", "");
}

// The NoRouteWorld fixture has no active adapter. dns-config exits with 1 and switch-dns starts
// nothing.
TEST_F(NoRouteWorld, NxdiagWithoutAnActiveAdapterChangesNothing) {
    EXPECT_EQ(Nxdiag("dns-config").exitCode, 1u);
    EXPECT_THAT(CommandsRecordedDuring([&] {
                    ProgramRun run = Nxdiag("switch-dns 10.1.1.1", "NIMBEX_FIXED_WAIT_PERCENT=1");
                    EXPECT_EQ(run.exitCode, 1u);
                    EXPECT_THAT(run.err, HasSubstr("no active adapter"));
                }),
                IsEmpty());
}

}  // namespace
