/*
 * Reads the simulator's request log, the file named by NX_SIM_LOG, and filters it for tests. Each
 * log line is one record of tab-separated key=value fields. SimRecords reads and parses the whole
 * file on every call, so SimRequests and SimHoldEnds always see the log as it stands at that
 * moment. ClearSimRequests empties the log so a test sees only its own traffic. Addresses come
 * from NX_SIM_<NAME> variables, and URLs always use port 5353.
 */
#include "sim_world.h"

#include <sstream>

#include "test_support.h"

namespace {

std::string LogPath() {
    return WinPathFromUnix(EnvText("NX_SIM_LOG"));
}

SimRequest ParseRecord(const std::string& line) {
    SimRequest record;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) {
        size_t equals = field.find('=');
        // A field with no '=' makes equals npos, so the key is the whole field and equals + 1
        // wraps to 0. Keys not listed below are ignored.
        std::string key = field.substr(0, equals), value = field.substr(equals + 1);
        if (key == "event") record.event = value;
        else if (key == "addr") record.addr = value;
        else if (key == "method") record.method = value;
        else if (key == "path") record.path = value;
        else if (key == "host") record.host = value;
        else if (key == "agent") record.agent = value;
        else if (key == "type") record.type = value;
    }
    return record;
}

std::vector<SimRequest> SimRecords() {
    std::vector<SimRequest> records;
    // A missing or unreadable log reads as "", which gives no records.
    std::istringstream lines(ReadFileBytes(LogPath()));
    std::string line;
    while (std::getline(lines, line)) records.push_back(ParseRecord(line));
    return records;
}

}  // namespace

std::string SimAddress(const char* name) {
    return EnvText((std::string("NX_SIM_") + name).c_str());
}

std::string SimUrl(const char* name, const std::string& path) {
    return "http://" + SimAddress(name) + ":5353" + path;
}

// An empty addr keeps requests to every address. Hold-end events never count as requests.
std::vector<SimRequest> SimRequests(const std::string& addr) {
    std::vector<SimRequest> requests;
    for (const SimRequest& record : SimRecords())
        if (record.event == "request" && (addr.empty() || record.addr == addr)) requests.push_back(record);
    return requests;
}

// Gives every event other than "request" logged for that address, in log order.
std::vector<std::string> SimHoldEnds(const std::string& addr) {
    std::vector<std::string> ends;
    for (const SimRequest& record : SimRecords())
        if (record.event != "request" && record.addr == addr) ends.push_back(record.event);
    return ends;
}

void ClearSimRequests() {
    // Truncates the log rather than deleting it, so the file still exists for the simulator and
    // for the next read.
    WriteFileBytes(LogPath(), "");
}
