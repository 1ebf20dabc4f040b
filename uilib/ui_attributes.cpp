/*
 * Parses skin attribute strings into RECT, SIZE, ARGB colours and image references. Rects and
 * sizes share one comma-list reader that requires an exact count. An image reference is either a
 * bare file name or quoted name='value' pairs, and its rect values go back through ParseUiRect.
 */
#include "ui_attributes.h"
#include <cstdlib>
#include <cctype>
#include <vector>

namespace {

// Reads exactly count base-10 integers separated by commas, with spaces allowed around each. " 1,
// -2 " with count 2 gives {1,-2}, while "1,2,3" fails because text is left over. On failure out
// may hold a partial list.
bool ParseIntList(const std::string& text, std::vector<long>& out, size_t count)
{
    out.clear();
    const char* p = text.c_str();
    for (size_t i = 0; i < count; ++i) {
        while (*p == ' ') ++p;
        char* end = nullptr;
        long v = strtol(p, &end, 10);
        if (end == p) return false;
        out.push_back(v);
        p = end;
        while (*p == ' ') ++p;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == '\0';
}

// Reads name='value' pairs; false when the text is not in that form.
bool ParseQuotedPairs(const std::string& text, std::vector<std::pair<std::string, std::string>>& pairs)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i == text.size()) break;
        size_t eq = text.find('=', i);
        // Each pair needs = followed at once by a quote; name='' gives an empty value.
        if (eq == std::string::npos || eq + 1 >= text.size() || text[eq + 1] != '\'') return false;
        size_t close = text.find('\'', eq + 2);
        if (close == std::string::npos) return false;
        std::string name = text.substr(i, eq - i);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        pairs.emplace_back(name, text.substr(eq + 2, close - eq - 2));
        i = close + 1;
    }
    // Text made only of spaces yields no pairs and is refused.
    return !pairs.empty();
}

}  // namespace

bool ParseUiRect(const std::string& text, RECT& rc)
{
    std::vector<long> v;
    if (!ParseIntList(text, v, 4)) return false;
    rc = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseUiSize(const std::string& text, SIZE& sz)
{
    std::vector<long> v;
    if (!ParseIntList(text, v, 2)) return false;
    sz = {v[0], v[1]};
    return true;
}

bool ParseUiColor(const std::string& text, DWORD& argb)
{
    std::string hex;
    if (text.size() > 1 && text[0] == '#') hex = text.substr(1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) hex = text.substr(2);
    else return false;
    // Only 6 or 8 digits are taken, so the value always fits a DWORD. Six digits get an opaque
    // alpha: "#336699" becomes 0xFF336699.
    if (hex.size() != 6 && hex.size() != 8) return false;
    for (char c : hex)
        if (!isxdigit(static_cast<unsigned char>(c))) return false;
    DWORD v = static_cast<DWORD>(strtoul(hex.c_str(), nullptr, 16));
    argb = hex.size() == 6 ? (0xFF000000u | v) : v;
    return true;
}

bool ParseUiBool(const std::string& text)
{
    // Anything else, including "yes" or empty text, is false.
    return _stricmp(text.c_str(), "true") == 0 || text == "1";
}

bool ParseUiImageSpec(const std::string& text, UiImageSpec& spec)
{
    spec = UiImageSpec();
    // Without any quote the whole text is the file name, spaces included.
    if (text.find('\'') == std::string::npos) {
        spec.file = text;
        return !spec.file.empty();
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!ParseQuotedPairs(text, pairs)) return false;
    for (const auto& kv : pairs) {
        if (kv.first == "file") {
            spec.file = kv.second;
        } else if (kv.first == "source") {
            if (!ParseUiRect(kv.second, spec.source)) return false;
            spec.hasSource = true;
        } else if (kv.first == "dest") {
            if (!ParseUiRect(kv.second, spec.dest)) return false;
            spec.hasDest = true;
        } else if (kv.first == "corner") {
            if (!ParseUiRect(kv.second, spec.corner)) return false;
        }
        // Other keys (fade, mask...) are ignored: the image still draws.
    }
    // A reference with no file key fails even when its rects parsed.
    return !spec.file.empty();
}
