/*
 * Reads, writes and deletes string values under HKEY_LOCAL_MACHINE, with each call opening and
 * closing its own key. The autorun functions derive a value name and data from an executable path,
 * then compare or write them through these three calls.
 */
#include "registry_store.h"

#include <windows.h>

#include "settings.h"

namespace {

// Lower-cases ASCII A to Z only, as the Run value comparison wants.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace

bool ReadRegistryString(const char* keyPath, const char* valueName, std::string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, keyPath, &key) != ERROR_SUCCESS) return false;

    // Reads first into 512 bytes; on any failure, the size reported back is used for one retry.
    DWORD size = 512;
    out.resize(size);
    LONG status = RegQueryValueExA(key, valueName, nullptr, nullptr, (BYTE*)&out[0], &size);
    if (status != ERROR_SUCCESS) {
        // Longer than 512 bytes: size now holds what the value needs.
        out.resize(size);
        // A zero-length value is queried with no buffer.
        status = RegQueryValueExA(key, valueName, nullptr, nullptr,
                                  size ? (BYTE*)&out[0] : nullptr, &size);
        // A value that grew between the two reads counts as a failure rather than being read in
        // part.
        if (status != ERROR_SUCCESS || size > out.size()) {
            out.clear();
            RegCloseKey(key);
            return false;
        }
    }
    RegCloseKey(key);
    // Drops one stored terminator: "abc" written with its zero reads back as 4 bytes and ends as
    // "abc".
    if (size != 0 && out[size - 1] == '\0') --size;
    out.resize(size);
    return true;
}

bool WriteRegistryString(const char* keyPath, const char* valueName, const std::string& text) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, keyPath, &key) != ERROR_SUCCESS &&
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size includes the terminating zero, which ReadRegistryString strips again.
    LONG status = RegSetValueExA(key, valueName, 0, REG_SZ, (const BYTE*)text.c_str(),
                                 (DWORD)text.size() + 1);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool DeleteRegistryValue(const char* keyPath, const char* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, keyPath, &key) != ERROR_SUCCESS) return false;
    LONG status = RegDeleteValueA(key, valueName);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::string AutorunValueName(const std::string& exePath) {
    size_t slash = exePath.rfind('\\');
    // For example, C:\Apps\Tool.EXE gives Tool; the extension test ignores ASCII case, and a path
    // without a backslash is used whole.
    std::string name = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
    if (name.size() >= 4 && AsciiLower(name.substr(name.size() - 4)) == ".exe")
        name.resize(name.size() - 4);
    return name;
}

std::string AutorunValueData(const std::string& exePath) {
    return "\"" + exePath + "\" -autorun";
}

bool IsAutorunEnabledFor(const std::string& exePath) {
    std::string value;
    if (!ReadRegistryString(kRunKeyPath, AutorunValueName(exePath).c_str(), value)) return false;
    // Both sides are lower-cased, so a Run value that differs only in ASCII case still counts as
    // enabled.
    return AsciiLower(value) == AsciiLower(AutorunValueData(exePath));
}

bool SetAutorunFor(const std::string& exePath, bool enable) {
    std::string name = AutorunValueName(exePath);
    if (enable) return WriteRegistryString(kRunKeyPath, name.c_str(), AutorunValueData(exePath));
    // Disabling returns false if the value is already absent or the Run key cannot be opened.
    return DeleteRegistryValue(kRunKeyPath, name.c_str());
}

bool IsAutorunEnabled() {
    return IsAutorunEnabledFor(GetProgramPath());
}

bool SetAutorun(bool enable) {
    return SetAutorunFor(GetProgramPath(), enable);
}
