/*
 * Defines the process-wide start-up values; the registry path starts at its default.
 */
#include "app_globals.h"

#include "settings.h"

std::string g_strRegistryPath = kDefaultRegistryPath;
bool g_bOemVendor = false;
bool g_bStartedByAutorun = false;
