#pragma once
// The program's own command-line switches, read from plain argument arrays.

// argv[1], read from its second character on, is "autorun" in any letter case
// ("-autorun", "/AUTORUN"); further arguments are ignored.
bool IsAutorunArgument(int argc, char** argv);
