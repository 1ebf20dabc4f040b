/*
 * Finds the hosts lines that pin a domain to an IPv4 address and rewrites content with chosen
 * lines commented out. FindHostsLines and CommentOutHostsLines step through lines with the same
 * LineAt, counting from 1, so a number taken from one names the same line in the other.
 * HostsLinesStillThere reruns FindHostsLines on fresh content and compares whole HostsLine values
 * against the earlier ones.
 */
#include "hosts_lines.h"

#include <algorithm>

#include "netsh_command.h"

namespace {

// Blanks, tabs, every other byte below space, and DEL split fields; bytes above 0x7f, as in
// non-ASCII names, count as field text.
bool IsSeparator(char c) { return (unsigned char)c <= ' ' || c == 0x7f; }

// Folds only ASCII A to Z, so bytes outside ASCII must match exactly; a length mismatch fails at
// once.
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
    // Everything from the first '#' on is dropped, so a '#' inside a field also ends the line's
    // fields; a line with no '#' is kept whole because find gives npos.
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

// Where the line that begins at start ends, and where the next one begins:
// past CR LF, LF or a CR on its own.
struct LineSpan {
    size_t textEnd, next;
};

LineSpan LineAt(const std::string& content, size_t start) {
    const size_t end = content.find_first_of("\r\n", start);
    // A last line with no line end runs to the end of content, and next equals the size so the
    // callers' loops stop.
    if (end == std::string::npos) return {content.size(), content.size()};
    size_t next = end + 1;
    // Only a CR directly followed by LF is one break; e.g. "a\r\r\nb" gives "a", an empty line,
    // then "b".
    if (content[end] == '\r' && next < content.size() && content[next] == '\n') ++next;
    return {end, next};
}

// The line cut for showing, control bytes (a NUL included) as blanks.
std::string ShownText(const std::string& line) {
    std::string text = line.substr(0, kHostsLineShown);
    for (char& c : text)
        if ((unsigned char)c < ' ' || c == 0x7f) c = ' ';
    return text;
}

}  // namespace

bool operator==(const HostsLine& a, const HostsLine& b) {
    return a.number == b.number && a.address == b.address && a.text == b.text;
}

std::vector<HostsLine> FindHostsLines(const std::string& content, const std::string& domain) {
    std::vector<HostsLine> found;
    if (domain.empty()) return found;
    int number = 0;
    for (size_t start = 0; start < content.size();) {
        const LineSpan span = LineAt(content, start);
        const std::string line = content.substr(start, span.textEnd - start);
        // Counted before the field checks, so blank and comment-only lines still advance the
        // number.
        ++number;
        start = span.next;
        const std::vector<std::string> fields = LineFields(line);
        // Only the first field is tested as an address; the break below makes a line that names
        // the domain twice yield one entry.
        if (fields.size() < 2 || !IsDottedIpv4(fields[0])) continue;
        for (size_t i = 1; i < fields.size(); ++i) {
            if (!SameNameIgnoringCase(fields[i], domain)) continue;
            found.push_back({number, fields[0], ShownText(line)});
            break;
        }
    }
    return found;
}

bool HostsLinesStillThere(const std::string& content, const std::string& domain,
                          const std::vector<HostsLine>& lines) {
    const std::vector<HostsLine> now = FindHostsLines(content, domain);
    for (const HostsLine& line : lines)
        if (std::find(now.begin(), now.end(), line) == now.end()) return false;
    return true;
}

std::string CommentOutHostsLines(const std::string& content, const std::vector<int>& numbers) {
    std::string result;
    // Each commented line grows by one byte, so this covers the result when every number names a
    // line.
    result.reserve(content.size() + numbers.size());
    int number = 1;
    for (size_t start = 0; start < content.size(); ++number) {
        const LineSpan span = LineAt(content, start);
        // Duplicate numbers still add a single '#' because find only tests presence; e.g. "a\nb"
        // with {2,2} gives "a\n#b".
        if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) result += '#';
        result.append(content, start, span.next - start);
        start = span.next;
    }
    return result;
}
