#include "hosts_lines.h"

#include <algorithm>

#include "netsh_command.h"

namespace {

bool IsSeparator(char c) { return (unsigned char)c <= ' ' || c == 0x7f; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The fields of one line before its comment.
std::vector<std::string> LineFields(const std::string& line) {
    std::vector<std::string> fields;
    const std::string body = line.substr(0, line.find('#'));
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && IsSeparator(body[i])) ++i;
        size_t start = i;
        while (i < body.size() && !IsSeparator(body[i])) ++i;
        if (i > start) fields.push_back(body.substr(start, i - start));
    }
    return fields;
}

// The line cut for showing, control bytes (a NUL included) as blanks.
std::string ShownText(const std::string& line) {
    std::string text = line.substr(0, kHostsLineShown);
    for (char& c : text)
        if ((unsigned char)c < ' ' || c == 0x7f) c = ' ';
    return text;
}

}  // namespace

std::vector<HostsLine> FindHostsLines(const std::string& content, const std::string& domain) {
    std::vector<HostsLine> found;
    if (domain.empty()) return found;
    int number = 0;
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        start = end + 1;
        const std::vector<std::string> fields = LineFields(line);
        if (fields.size() < 2 || !IsDottedIpv4(fields[0])) continue;
        for (size_t i = 1; i < fields.size(); ++i) {
            if (!SameNameIgnoringCase(fields[i], domain)) continue;
            found.push_back({number, fields[0], ShownText(line)});
            break;
        }
    }
    return found;
}

std::string CommentOutHostsLines(const std::string& content, const std::vector<int>& numbers) {
    std::string result;
    result.reserve(content.size() + numbers.size());
    int number = 1;
    bool lineStart = true;
    for (char c : content) {
        if (lineStart && std::find(numbers.begin(), numbers.end(), number) != numbers.end()) result += '#';
        lineStart = false;
        result += c;
        if (c == '\n') {
            ++number;
            lineStart = true;
        }
    }
    return result;
}
