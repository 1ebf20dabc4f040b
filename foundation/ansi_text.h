#pragma once
// User texts are written in UTF-8 in the sources. The program stores and shows
// them in the ANSI code page (936 on the target systems), so every built-in
// user text passes through UiText once, at run time.
#include <string>

// Converts UTF-8 text to the system's ANSI code page. Characters the code page
// lacks become the platform's default character; invalid UTF-8 yields "".
std::string UiText(const char* utf8);

// The reverse, for consoles and tests that read what the program wrote.
std::string AnsiToUtf8(const std::string& ansi);
