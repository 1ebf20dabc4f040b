#pragma once
// Where skin files come from: a folder, or an archive in that folder. Process-wide,
// set once at start-up; safe to read from any thread.
#include <windows.h>
#include <string>

void UiSetInstance(HINSTANCE instance);
HINSTANCE UiGetInstance();
// The folder always ends in a backslash once set (an empty folder stays empty).
void UiSetResourcePath(const std::string& folder);
std::string UiGetResourcePath();
// From now on skin files are read from this archive inside the resource folder;
// an empty name reads plain files from the folder again.
void UiSetResourceZip(const std::string& zipName);
std::string UiGetResourceZip();

// Reads one skin file. An absolute path ("C:\...", "\\server\...") is read from
// disk; any other name from the archive when one is set, else from the folder.
// Returns false (and logs) when the file or the archive is missing or unreadable.
bool UiReadResource(const std::string& name, std::string& bytes);

// Reads one entry of a zip archive (name compared without regard to case).
bool UiReadZipEntry(const std::string& zipPath, const std::string& entry, std::string& bytes);
