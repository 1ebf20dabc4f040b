#pragma once
// Text values under HKEY_LOCAL_MACHINE, and the start-with-Windows switch
// (a value under the Run key). Each call opens and closes its own key.
#include <string>

// True when the value was read; out then holds its bytes less one trailing
// zero byte. On failure out is "" if the key opened, unchanged if it did not.
bool ReadRegistryString(const char* keyPath, const char* valueName, std::string& out);
// Creates the key when missing and stores text as REG_SZ.
bool WriteRegistryString(const char* keyPath, const char* valueName, const std::string& text);
// False when the key cannot be opened or the value cannot be deleted.
bool DeleteRegistryValue(const char* keyPath, const char* valueName);

bool IsAutorunEnabled();
bool SetAutorun(bool enable);

// The autorun value for an executable path: its file name without ".exe",
// and the quoted path followed by " -autorun".
std::string AutorunValueName(const std::string& exePath);
std::string AutorunValueData(const std::string& exePath);
bool IsAutorunEnabledFor(const std::string& exePath);
bool SetAutorunFor(const std::string& exePath, bool enable);

constexpr const char* kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
