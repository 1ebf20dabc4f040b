#pragma once
// Small helpers for tests that run under Wine.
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
