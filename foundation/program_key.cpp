/*
 * Gets the program's registry path from settings and identifies reseller builds by the key's
 * vendor value.
 */
#include "program_key.h"

#include "registry_store.h"
#include "settings.h"

std::string ProgramKeyPath() {
    return ReadRegistryPathSetting();
}

bool IsOemVendor(const std::string& registryPath) {
    std::string vendor;
    return !ReadRegistryString(registryPath.c_str(), "vendor", vendor) || vendor != "korvel";
}
