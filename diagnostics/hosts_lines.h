#pragma once
// The hosts file as the resolver reads it, on plain text: the lines that name
// a domain and the same text with some of them commented out. No platform
// calls here (hosts_file.h reads and writes the file).
//
// Reading: a line ends at CR LF, at LF, or at a CR on its own (so
// "a\rb" is two lines, as editors show it); "#" starts a comment; fields are
// separated by blanks, tabs and any other control byte (a NUL included); the
// first field must be a dotted IPv4 address (lines with any other address are
// not ours to compare: the check compares A records); the names after it are
// compared ignoring case.
#include <string>
#include <vector>

struct HostsLine {
    int number = 0;        // from 1, as an editor counts (line ends as above)
    std::string address;   // the dotted IPv4 address the line gives the domain
    std::string text;      // the line as written, cut to kHostsLineShown characters, control bytes as blanks
};

bool operator==(const HostsLine& a, const HostsLine& b);
inline bool operator!=(const HostsLine& a, const HostsLine& b) { return !(a == b); }

constexpr size_t kHostsLineShown = 160;

// Every line that names domain, in file order. Empty for an empty domain.
std::vector<HostsLine> FindHostsLines(const std::string& content, const std::string& domain);

// Whether content still holds each of lines (as FindHostsLines gave them from
// an earlier reading) at its number, with the same text and address for
// domain. Lines added elsewhere do not matter; a line moved, changed or gone
// does.
bool HostsLinesStillThere(const std::string& content, const std::string& domain,
                          const std::vector<HostsLine>& lines);

// content with "#" put in front of each line numbered in numbers; every
// other byte, line ends included, stays as it was. Numbers past the end are
// passed over.
std::string CommentOutHostsLines(const std::string& content, const std::vector<int>& numbers);
