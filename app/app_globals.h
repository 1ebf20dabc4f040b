#pragma once
// Process-wide values fixed during start-up and only read afterwards.
#include <string>

// The program's key under HKEY_LOCAL_MACHINE (Language.ini Registry/RegistryPath).
extern std::string g_strRegistryPath;
// A reseller build: the registry value "vendor" is not exactly "korvel".
extern bool g_bOemVendor;
// Started by Windows at log-on with the autorun switch.
extern bool g_bStartedByAutorun;
