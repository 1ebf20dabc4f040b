#pragma once
// Helpers for the diagnostics tests in the provider's world (the records of
// tests/world/provider_records.txt, addresses from NXW_* variables).
#include <string>

#include "process_run.h"
#include "program_key.h"
#include "world_support.h"

// nxdiag.exe beside the test program; extra environment "NAME=value" or "".
ProgramRun Nxdiag(const std::string& arguments, const std::string& environment = "");

// The provider DNS server the program remembers under its key ("" deletes it);
// key: another program key, as a window test hands its workers.
void SaveProviderServer(const std::string& server, const std::string& key = ProgramKeyPath());
std::string SavedProviderServer();
// Forgets every remembered lookup (host.ini beside the programs).
void ForgetHostList();

// Lines of text, each ending in "\n".
std::string Lines(std::initializer_list<std::string> lines);

constexpr const char* kFastWaits = "NIMBEX_FIXED_WAIT_PERCENT=1";
