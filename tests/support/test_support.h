#pragma once
// Small helpers for tests that run under Wine.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A Unix path as Wine sees it (drive Z: maps the Unix root).
std::string WinPathFromUnix(const std::string& unixPath);
// An environment variable, "" when unset.
std::string EnvText(const char* name);
// Whole-file read and write in binary mode; ReadFileBytes gives "" for a missing file.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// A shipped file of the tested build, e.g. DistFile("Nimbex.exe").
std::string DistFile(const std::string& name);

// A zip archive at path holding each (entry name, bytes), compressed as skin.zip is.
void WriteZipArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// Runs step (a short pump or sleep) until done() answers true or timeoutMs
// have passed; answers done(). Every wait of a test is bounded this way.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::function<void()>& step);
// The same with a 10 ms sleep as the step (nothing to pump).
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// How often part occurs in text (overlaps not counted).
int CountOf(const std::string& text, const std::string& part);
// True when each part occurs in text after the one before it.
bool InOrder(const std::string& text, const std::vector<std::string>& parts);
