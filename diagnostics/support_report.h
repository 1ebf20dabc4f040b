#pragma once
// The support report for the provider's support staff, on plain data: what
// the machine looks like and what the diagnostics found, as Chinese text
// (ANSI, CRLF line ends). support_report_save.h gathers the facts and saves
// the text. The report carries no secrets: log lines that may hold a key or
// a signature are masked before they go in.
#include <string>
#include <vector>

#include "layers_model.h"

struct AdapterFacts {
    bool found = false;           // false: no active adapter (no default route)
    std::string name;             // connection name or adapter description
    std::vector<std::string> addresses;  // "address/mask"
    std::string gateway;
    std::vector<std::string> dnsServers;
    bool dnsFromDhcp = false;
};

struct SupportFacts {
    std::string time;             // "yyyy-mm-dd hh:mm:ss"
    std::string version;          // the program's file version
    std::string windowsVersion;   // "10.0.19045" and the like
    std::string domain;           // "" when none is logged in
    AdapterFacts adapter;
    std::vector<LayerRow> layers;             // empty when not read
    std::vector<std::string> checkLines;      // the last check: its stages and answer rows
    std::string linkTranscript;               // the last link check's transcript
    bool loggingOn = false;
    std::vector<std::string> logLines;        // the log's last lines (raw)
};

// The report's text: a title and the sections in this order, each with a
// "【...】" heading: 基本信息, 网络连接, 解析层, 结论, 最近一次检测,
// 最近一次链路检测, 诊断日志. A section without data says so.
std::string SupportReportText(const SupportFacts& facts);

// A log line with anything that may be key material masked: values of
// key/sign/secret/token/password parameters and every run of 16 or more
// hexadecimal or base64 characters become "***".
std::string MaskSecrets(const std::string& line);

// The last count lines of a log's text (line ends dropped).
std::vector<std::string> LastLines(const std::string& text, size_t count);
// The same for the end of a longer text: unless tail is the whole text, what
// comes before its first line end is the rest of a cut line, and is dropped.
std::vector<std::string> LastLinesOfTail(const std::string& tail, bool wholeText, size_t count);

// "Nimbex支持报告-yyyymmdd-hhmmss.txt" (ANSI) for the given local time parts.
std::string SupportReportFileName(int year, int month, int day, int hour, int minute, int second);
