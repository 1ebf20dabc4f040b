#pragma once
// Runs a program to its end with its output captured (tests only).
#include <windows.h>

#include <string>

struct ProgramRun {
    DWORD exitCode = (DWORD)-1;
    std::string out;
    std::string err;
};

// commandLine as for CreateProcess; extraEnvironment "NAME=value" is set for
// the child only ("" for none). Lines end in "\n" (CR LF turned to LF).
// Gives up (exit code -1) after two minutes.
ProgramRun RunProgram(const std::string& commandLine, const std::string& extraEnvironment = "");
