#pragma once
// Command line of skinview.exe:
//   skinview.exe --zip PATH\skin.zip --file main.xml [--select TAB=INDEX]...
//                [--hide NAME]... [--show NAME]... [--text NAME=TEXT]... [--size W,H]
// --size sets the client size the program would give the window.
// Changes apply in the order given, after the window is built.
#include <string>
#include <vector>

struct SkinViewChange {
    enum Kind { Select, Hide, Show, Text, Size } kind;
    std::string name;
    std::string value;   // page index for Select, text for Text, "W,H" for Size
};

struct SkinViewArgs {
    std::string zipPath;
    std::string file;
    std::vector<SkinViewChange> changes;
};

// False with a reason in `error` for a missing value, an unknown option, or
// no --zip/--file.
bool ParseSkinViewArgs(const std::vector<std::string>& args, SkinViewArgs& out, std::string& error);
