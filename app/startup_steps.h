#pragma once
// The steps of start-up that decide something, apart from the window.
#include <windows.h>

#include <string>

#include "startup_args.h"

// True unless the registry value is exactly "korvel" (a missing value counts as a reseller).
bool IsOemVendor(const std::string& registryPath);

// skinDir + "skin_new.zip", when present, replaces skinDir + "skin.zip".
// Failures are not reported.
void SwapPendingSkin(const std::string& skinDir);

// "<about text> Ver <file version>"; the about text may be empty.
std::string ComposeWindowTitle(const std::string& aboutText, const std::string& version);

// The first top-level window whose "Nimbex" property reads 1, or nullptr.
HWND FindRunningCopy();
// Marks hwnd as the running copy.
void MarkRunningCopy(HWND hwnd);
