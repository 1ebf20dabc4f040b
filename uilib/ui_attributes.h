#pragma once
// Parsing of skin attribute values; plain data in, plain data out.
#include <windows.h>
#include <string>

// "l,t,r,b" (integers, may be negative). Returns false and leaves rc unchanged on bad input.
bool ParseUiRect(const std::string& text, RECT& rc);
// "w,h".
bool ParseUiSize(const std::string& text, SIZE& sz);
// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB".
bool ParseUiColor(const std::string& text, DWORD& argb);
// "true" (any case) or "1".
bool ParseUiBool(const std::string& text);

// An image reference: a bare file name, or "file='x.png' source='l,t,r,b'
// dest='l,t,r,b' corner='l,t,r,b'". A source whose right or bottom is 0 means the
// whole image in that direction.
struct UiImageSpec {
    std::string file;
    bool hasSource = false;
    RECT source = {0, 0, 0, 0};
    bool hasDest = false;
    RECT dest = {0, 0, 0, 0};
    RECT corner = {0, 0, 0, 0};
};

// Returns false for an empty reference or one whose parts do not parse.
bool ParseUiImageSpec(const std::string& text, UiImageSpec& spec);
