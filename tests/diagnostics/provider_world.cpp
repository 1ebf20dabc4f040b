/*
 * Implements the provider-world helpers. Nxdiag starts the diagnostic program from the run folder
 * with an optional extra environment. The provider server is written to a program key, deleted
 * when empty, or read back from the program's own key. ForgetHostList deletes the host list file.
 */
#include <winsock2.h>

#include "provider_world.h"

#include <windows.h>

#include "check_all.h"
#include "host_list.h"
#include "registry_store.h"

ProgramRun Nxdiag(const std::string& arguments, const std::string& environment) {
    // The program path is quoted so that a run folder containing spaces stays one argument.
    return RunProgram("\"" + RunDir() + "nxdiag.exe\" " + arguments, environment);
}

void SaveProviderServer(const std::string& server, const std::string& key) {
    if (server.empty())
        DeleteRegistryValue(key.c_str(), kProviderServerValue);
    else
        WriteRegistryString(key.c_str(), kProviderServerValue, server);
}

std::string SavedProviderServer() {
    std::string server;
    ReadRegistryString(ProgramKeyPath().c_str(), kProviderServerValue, server);
    return server;
}

void ForgetHostList() { DeleteFileA(HostListPath().c_str()); }

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
