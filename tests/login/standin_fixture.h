/*
 * A gtest base class for tests that run programs copied from the build: SetUp deletes any old call
 * log and exports its path and a silent flag through the environment, Install copies a built file
 * into the program directory and remembers the name it was copied under, Calls splits the log into
 * lines, and TearDown deletes each remembered copy and the log.
 */
#pragma once
// Copies stand-ins from the tested build beside this test program and points
// their call log at a fresh file; removes both afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "library_loader.h"
#include "settings.h"
#include "test_support.h"

class StandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = GetProgramDir() + "standin_calls.txt";
        remove(log.c_str());
        SetEnvironmentVariableA("NIMBEX_STANDIN_LOG", log.c_str());
        SetEnvironmentVariableA("NIMBEX_STANDIN_SILENT", "1");
    }
    void TearDown() override {
        for (const std::string& file : installed) DeleteFileA(ProgramDirLibraryPath(file.c_str()).c_str());
        remove(log.c_str());
    }
    void Install(const char* file, const char* asName = nullptr) {
        std::string target = ProgramDirLibraryPath(asName ? asName : file);
        ASSERT_TRUE(CopyFileA(DistFile(file).c_str(), target.c_str(), FALSE)) << file;
        // The target name is kept, not the source name, so TearDown removes exactly what was
        // copied.
        installed.push_back(asName ? asName : file);
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadFileBytes(log));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    std::string log;
    std::vector<std::string> installed;
};
