#pragma once
// The plug-in's own log: C:\kresllog\KRSetupSkinDll.log, appended to on every
// call while the marker file C:\kresllog\ESL_EnableDebug exists (looked for on
// every call). Callers end their messages with "\n".
#include <windows.h>

#include <string>

void PluginLog(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// The entry prefix "[DEBUG hh:mm:ss ms] ", each time field at least two
// characters wide and blank-padded (0 prints as two blanks).
std::string FormatPluginLogPrefix(const SYSTEMTIME& time);

constexpr const char* kPluginLogPath = "C:\\kresllog\\KRSetupSkinDll.log";
constexpr const char* kPluginLogMarkerPath = "C:\\kresllog\\ESL_EnableDebug";
