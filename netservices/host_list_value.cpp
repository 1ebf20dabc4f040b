/*
 * Converts between the value text stored in host.ini and an address list. Each piece between ";"
 * is kept only when IsDottedIpv4 accepts it or it passes the host-name check here.
 */
#include "host_list_value.h"

#include "netsh_command.h"

namespace {

bool IsLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool IsHostName(const std::string& text) {
    if (text.empty() || text.size() > 253) return false;
    size_t start = 0;
    bool lastAllDigits = false;
    // Every label is checked, the last one included; a leading, trailing or doubled dot gives an
    // empty label and is refused.
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        const std::string label = text.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        lastAllDigits = true;
        for (char c : label) {
            if (!IsLabelCharacter(c)) return false;
            if (c < '0' || c > '9') lastAllDigits = false;
        }
        start = end + 1;
    }
    return !lastAllDigits;
}

}  // namespace

std::string JoinHostListValue(const std::vector<std::string>& list) {
    std::string value;
    for (const std::string& address : list) value += address + ";";
    return value;
}

bool IsAddressOrHostName(const std::string& text) {
    return IsDottedIpv4(text) || IsHostName(text);
}

void SplitHostListValue(const std::string& value, std::vector<std::string>& list, bool cut) {
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) {
            if (cut) break;
            end = value.size();
        }
        const std::string piece = value.substr(start, end - start);
        if (IsAddressOrHostName(piece)) list.push_back(piece);
        start = end + 1;
    }
}
