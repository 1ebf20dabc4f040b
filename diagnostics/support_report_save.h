#pragma once
// The support report on the machine: gathering its facts, saving it where the
// user finds it and putting it on the clipboard. Blocking; the gathering
// reads the layers (layers_read.h), so run it on a worker thread. The
// clipboard call belongs on the UI thread that owns the window passed.
#include <winsock2.h>  // before windows.h, for the files that include both

#include <string>

#include "support_report.h"

// Version, Windows version, the active adapter, the layers of domain (none
// for ""), the log's last lines when logging is on. The caller adds the last
// check's and link check's results it holds.
SupportFacts GatherSupportFacts(const std::string& domain);

// The active adapter: addresses, gateway, DNS servers and where they come from.
AdapterFacts ReadActiveAdapterFacts();

// Writes text to path (created or replaced); false when it cannot.
bool WriteReportFile(const std::string& path, const std::string& text);
// Saves text on the user's Desktop under a timestamped name, or in the
// program's folder when that fails. Returns the path, "" when both failed.
std::string SaveSupportReport(const std::string& text);
// Puts ANSI text on the clipboard (CF_TEXT); false when the clipboard is busy.
bool CopyTextToClipboard(HWND owner, const std::string& text);

constexpr size_t kReportLogLines = 40;
