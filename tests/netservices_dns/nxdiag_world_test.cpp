#include <winsock2.h>

#include <gmock/gmock.h>

#include "ansi_text.h"
#include "process_run.h"
#include "world_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

ProgramRun Nxdiag(const std::string& arguments, const std::string& environment = "") {
    return RunProgram("\"" + RunDir() + "nxdiag.exe\" " + arguments, environment);
}

TEST_F(MainWorld, NxdiagReportsTheDnsConfiguration) {
    const std::string guid = AdapterGuidWithAddress(World("ADAPTER"));
    const std::string name = UiText("本地连接");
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

TEST_F(MainWorld, NxdiagLookupsAndPingExitByTheirOutcome) {
    struct Case { std::string arguments; DWORD exitCode; std::string output; };
    const std::string local1 = World("LOCAL1");
    const Case cases[] = {
        {"query " + local1 + " both.nxtest", 0, "code: 0\nresult: 10.9.1.53\n"},
        {"query " + local1 + " nosuch.nxtest A", 1, "code: 3\n"},
        {"query \"\" both.nxtest", 0, "result: 10.9.1.53\n"},
        {"nslookup " + local1 + " second-only.nxtest", 1, ""},
        {"nslookup " + World("LOCAL2") + " second-only.nxtest", 0, "10.9.2."},
        {"resolve provider-only.nxtest", 0, "10.9.3.1\n"},
        {"ping 127.0.0.1 1", 0, "reply from 127.0.0.1: bytes=12 "},
        {"ping " + World("DEAD") + " 1", 1, "no reply from " + World("DEAD")},
        {"ping nosuch.nxtest 1", 1, "cannot resolve nosuch.nxtest"},
        {"flush", 0, "flushed"},
    };
    for (const Case& c : cases) {
        ProgramRun run = Nxdiag(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.out << run.err;
        EXPECT_THAT(run.out, HasSubstr(c.output)) << c.arguments;
    }
}

TEST_F(MainWorld, NxdiagBadArgumentsGiveAUsageLineAndExitTwo) {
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
    EXPECT_THAT(CommandsRecordedDuring([&] {
                    EXPECT_EQ(Nxdiag("switch-dns 10.1.1.1", fast).exitCode, 0u);
                }),
                ElementsAre("netsh.exe interface ip set dns \"eth0\" static 10.1.1.1",
                            "netsh.exe interface ip add dns \"eth0\" " + World("LOCAL1") + " index=2",
                            "ipconfig /flushdns"));
    EXPECT_THAT(CommandsRecordedDuring([&] {
                    EXPECT_EQ(Nxdiag("restore-dns DHCP", fast).exitCode, 0u);
                }),
                ElementsAre("netsh.exe interface ip set dns \"eth0\" dhcp", "ipconfig /flushdns"));
    for (const char* arguments : {"switch-dns \"10.1.1.1 index=1\"",
                                  "restore-dns 10.1.1.1 \"10.2.2.2 validate=no\""}) {
        EXPECT_THAT(CommandsRecordedDuring([&] {
                        ProgramRun run = Nxdiag(arguments, fast);
                        EXPECT_EQ(run.exitCode, 1u) << arguments;
                        EXPECT_THAT(run.err, HasSubstr("not a server address")) << arguments;
                    }),
                    IsEmpty());
    }
    SetAdapterRegistry(guid, "eth0", "");
}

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
