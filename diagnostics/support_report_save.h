#pragma once
// The support report on the machine: gathering its facts, saving it where the
// user finds it and putting it on the clipboard. Blocking; the gathering
// reads the layers (layers_read.h), so run it on a worker thread. The
// clipboard call belongs on the UI thread that owns the window passed.
#include <winsock2.h>  // before windows.h, for the files that include both

#include <string>
#include <vector>

#include "support_report.h"

// Version, Windows version, the active adapter, the layers of domain (none
// for ""), the log's last lines when logging is on. The caller adds the last
// check's and link check's results it holds.
SupportFacts GatherSupportFacts(const std::string& domain);

// The active adapter: addresses, gateway, DNS servers and where they come from.
AdapterFacts ReadActiveAdapterFacts();

enum class ReportWrite { Written, Exists, Failed };
// Writes text to path as a new file. An existing file is left untouched
// (Exists) unless replace is set; a failed write leaves no file behind.
ReportWrite WriteReportFile(const std::string& path, const std::string& text, bool replace);
// Writes text to folder (ending in a backslash) + name, never over a file:
// when that name is taken, the first free of "name-2.txt" to "name-99.txt"
// (the number before the extension). Returns the path, "" when none served.
std::string SaveReportInFolder(const std::string& folder, const std::string& name, const std::string& text);
// Saves text on the user's Desktop under a timestamped name, or in the
// program's folder when that fails (SaveReportInFolder). Returns the path, ""
// when both failed.
std::string SaveSupportReport(const std::string& text);
// The last count lines of the log file at path, read from its end whatever
// its size (kLogTailBytes at most); empty when it cannot be read.
std::vector<std::string> ReadLogTail(const std::string& path, size_t count);
// Puts ANSI text on the clipboard (CF_TEXT); false when the clipboard is busy.
bool CopyTextToClipboard(HWND owner, const std::string& text);

constexpr size_t kReportLogLines = 40;
// The end of the log that ReadLogTail reads: room for many times
// kReportLogLines entries of the longest kind.
constexpr unsigned long kLogTailBytes = 256ul * 1024;
