/*
 * Converts text between code pages by way of UTF-16: each public function widens with
 * MultiByteToWideChar, then narrows with WideCharToMultiByte. Every call pair first asks for the
 * needed length, then fills a string of exactly that length. Empty input, or a failed stage,
 * yields an empty string.
 */
#include "ansi_text.h"

#include <windows.h>

namespace {

std::wstring ToWide(const std::string& text, UINT codePage, DWORD flags) {
    if (text.empty()) return std::wstring();
    int count = MultiByteToWideChar(codePage, flags, text.data(), (int)text.size(), nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), (int)text.size(), &wide[0], count);
    return wide;
}

std::string FromWide(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return std::string();
    int count = WideCharToMultiByte(codePage, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string text(count, '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), (int)wide.size(), &text[0], count, nullptr, nullptr);
    return text;
}

}  // namespace

std::string UiText(const char* utf8) {
    if (!utf8) return std::string();
    // MB_ERR_INVALID_CHARS makes the widening stage fail on malformed UTF-8, so the whole result
    // is empty.
    return FromWide(ToWide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS), CP_ACP);
}

std::string AnsiToUtf8(const std::string& ansi) {
    return FromWide(ToWide(ansi, CP_ACP, 0), CP_UTF8);
}
