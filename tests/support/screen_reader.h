#pragma once
// A screen reader's view of a window, through the platform's accessibility
// interfaces only (oleacc): AccessibleObjectFromWindow, AccessibleChildren and
// the IAccessible properties. Works on a window of this or another process;
// the calling thread must have joined a COM apartment.
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

// mingw's import library has IID_IAccessible as oleacc's data export, not the GUID.
extern const IID kScreenReaderIidAccessible;

struct AccNode {
    int depth = 0;       // 0: the window's client object
    long role = 0;
    std::string name;    // UTF-8
    std::string value;   // UTF-8
    long state = 0;
    RECT location = {0, 0, 0, 0};   // screen coordinates
};

// The client object of a window, or nullptr.
IAccessible* AccClientOf(HWND hwnd);
// The client object and everything under it, depth first, in child order.
std::vector<AccNode> AccTree(HWND hwnd);
// "push button", "static text", ...: the role as the platform names it.
std::string AccRoleText(long role);
// One line per node: indent, role and name (what a test prints).
std::string AccTreeText(const std::vector<AccNode>& tree);
// Asks the node of that name (depth first) for its default action.
HRESULT AccDoDefaultActionByName(HWND hwnd, const std::string& utf8Name);
