/*
 * Tests CNatFlag, a flag kept in a named shared-memory block. The block name is built from a base
 * name and a session id. The object that creates the block zeroes it, and later objects with the
 * same name share it. The free functions create the object on first use and release it, and a run
 * of nxdiag shows that another process reads and writes the same block.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include <windows.h>

#include "nat_flag.h"
#include "process_run.h"
#include "test_support.h"

namespace {

TEST(NatFlagName, LowerCaseBaseAndSessionId) {
    // The name is "Local\\", then the base in lower case, then the session id. An empty base falls
    // back to a fixed default.
    EXPECT_EQ(NatFlagMappingName(kNatFlagBaseName, 1), "Local\\krsharememhavenatflag1");
    EXPECT_EQ(NatFlagMappingName(kNatFlagBaseName, 0), "Local\\krsharememhavenatflag0");
    EXPECT_EQ(NatFlagMappingName("", 3), "Local\\defaultsharedmemintname3");
}

TEST(NatFlag, FirstOpenerInitialisesLaterOnesShareTheBlock) {
    CNatFlag first("NxTestNatFlagA");
    ASSERT_TRUE(first.HasView());
    EXPECT_TRUE(first.CreatedHere());
    EXPECT_EQ(first.Value(), 0);
    first.Set(1);

    CNatFlag second("NxTestNatFlagA");
    ASSERT_TRUE(second.HasView());
    EXPECT_FALSE(second.CreatedHere()) << "the marker was found: the flag stays";
    EXPECT_TRUE(second.IsSet());
    second.Set(2);
    // A value of 2 written through second is read back by first, which proves that both objects
    // use one block. IsSet is true only for exactly 1.
    EXPECT_FALSE(first.IsSet()) << "only exactly 1 counts as set";
    EXPECT_EQ(first.Value(), 2);
}

TEST(NatFlag, WindowOperationsCreateOnFirstUseAndRelease) {
    CNatFlag* pNatFlag = nullptr;
    // After the first SetNatFlag and the IsNatFlagSet call, the pointer is non-null but the flag
    // is still clear. Only the second SetNatFlag stores the 1, and ReleaseNatFlag sets the pointer
    // back to null.
    SetNatFlag(pNatFlag, 1);  // no object yet: nothing happens
    EXPECT_FALSE(IsNatFlagSet(pNatFlag));
    ASSERT_NE(pNatFlag, nullptr);
    SetNatFlag(pNatFlag, 1);
    EXPECT_TRUE(IsNatFlagSet(pNatFlag));
    ReleaseNatFlag(pNatFlag);
    EXPECT_EQ(pNatFlag, nullptr);
}

TEST(NatFlag, AnotherProcessSeesAndWritesTheSameFlag) {
    // The default-named flag is the one that nxdiag's nat-flag command opens. A 1 set here must be
    // seen there, and nxdiag's "set 0" must clear it here.
    CNatFlag flag;
    ASSERT_TRUE(flag.HasView());
    flag.Set(1);
    const std::string nxdiag = "\"" + DistFile("nxdiag.exe") + "\"";
    ProgramRun seen = RunProgram(nxdiag + " nat-flag");
    EXPECT_EQ(seen.exitCode, 0u) << seen.err;
    EXPECT_NE(seen.out.find("block: opened"), std::string::npos) << seen.out;
    EXPECT_NE(seen.out.find("nat flag: 1 (set)"), std::string::npos) << seen.out;

    ProgramRun cleared = RunProgram(nxdiag + " nat-flag set 0");
    EXPECT_EQ(cleared.exitCode, 0u) << cleared.err;
    EXPECT_FALSE(flag.IsSet());
}

}  // namespace
