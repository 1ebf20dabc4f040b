#include "startup_steps.h"

#include "registry_store.h"

namespace {

constexpr const char* kInstanceProperty = "Nimbex";

BOOL CALLBACK FindMarkedWindow(HWND hwnd, LPARAM found) {
    if ((INT_PTR)GetPropA(hwnd, kInstanceProperty) != 1) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

}  // namespace

bool IsOemVendor(const std::string& registryPath) {
    std::string vendor;
    return !ReadRegistryString(registryPath.c_str(), "vendor", vendor) || vendor != "korvel";
}

void SwapPendingSkin(const std::string& skinDir) {
    const std::string pending = skinDir + "skin_new.zip";
    const std::string current = skinDir + "skin.zip";
    if (GetFileAttributesA(pending.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (GetFileAttributesA(current.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileA(current.c_str());
    MoveFileA(pending.c_str(), current.c_str());
}

std::string ComposeWindowTitle(const std::string& aboutText, const std::string& version) {
    return aboutText + " Ver " + version;
}

HWND FindRunningCopy() {
    HWND found = nullptr;
    EnumWindows(&FindMarkedWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void MarkRunningCopy(HWND hwnd) {
    SetPropA(hwnd, kInstanceProperty, (HANDLE)1);
}
