/*
 * RunProgram starts a command line with its stdout and stderr redirected into pipes. It optionally
 * sets one extra environment variable for the child, reads both pipes until the child closes them,
 * waits for the exit code, and removes the CR of each CR LF.
 */
#include <winsock2.h>

#include "process_run.h"

#include <thread>

namespace {

// ReadFile fails or reads 0 bytes once every write end is closed, which ends the loop.
std::string DrainPipe(HANDLE pipe) {
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(pipe, chunk, sizeof(chunk), &got, nullptr) && got > 0) text.append(chunk, got);
    return text;
}

// Console output in text mode ends its lines with CR LF.
std::string WithoutCarriageReturns(std::string text) {
    // The CR of each CR LF is erased, so "a\r\nb\r\n" becomes "a\nb\n".
    size_t at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
    return text;
}

}  // namespace

ProgramRun RunProgram(const std::string& commandLine, const std::string& extraEnvironment) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return run;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) return run;
    // Only the write ends are marked to be inherited by the child.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    std::string name, value, previous;
    bool hadPrevious = false;
    // The variable is set in this process because CreateProcessA gets no environment block, so the
    // child inherits this process's environment. It is restored or removed after the start.
    if (!extraEnvironment.empty()) {
        size_t equals = extraEnvironment.find('=');
        name = extraEnvironment.substr(0, equals);
        value = extraEnvironment.substr(equals + 1);
        char old[1024];
        DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof(old));
        // A value of 1024 characters or more makes the length at least the buffer size. It then
        // counts as having no previous value, and the variable is removed afterwards.
        hadPrevious = length > 0 && length < sizeof(old);
        if (hadPrevious) previous = old;
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into its command-line buffer, so it gets a copy it can change.
    std::string mutableLine = commandLine;
    BOOL started = CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    if (!name.empty()) SetEnvironmentVariableA(name.c_str(), hadPrevious ? previous.c_str() : nullptr);
    // This process's write ends must be closed before reading. Otherwise the pipes never report
    // their end, and DrainPipe would block after the child exits.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (started) {
        // stderr is drained on another thread while stdout is read here. A child that fills one
        // pipe therefore cannot stall while this side waits on the other.
        std::thread errReader([&] { run.err = DrainPipe(errRead); });
        run.out = DrainPipe(outRead);
        errReader.join();
        // exitCode is set only if the child ends within 120000 ms. Otherwise it keeps ProgramRun's
        // initial value.
        if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    run.out = WithoutCarriageReturns(run.out);
    run.err = WithoutCarriageReturns(run.err);
    return run;
}
