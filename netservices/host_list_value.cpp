#include "host_list_value.h"

std::string JoinHostListValue(const std::vector<std::string>& list) {
    std::string value;
    for (const std::string& address : list) value += address + ";";
    return value;
}

void SplitHostListValue(const std::string& value, std::vector<std::string>& list) {
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        if (end > start) list.push_back(value.substr(start, end - start));
        start = end + 1;
    }
}
