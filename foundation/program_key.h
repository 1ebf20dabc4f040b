#pragma once
// The program's key under HKEY_LOCAL_MACHINE and what it says about the build.
#include <string>

// Language.ini Registry/RegistryPath, or the default key when it is missing,
// empty or names no key.
// The one place the path is read; the program fixes it at start-up.
std::string ProgramKeyPath();

// A reseller build: true unless the key's value "vendor" is exactly "korvel"
// (a missing value counts as a reseller).
bool IsOemVendor(const std::string& registryPath);
