/*
 * Reads a window's accessibility tree through oleacc, as a screen reader would. AccClientOf gets
 * the window's client IAccessible. Walk visits that object and each descendant depth first: it
 * recurses into children that are objects and reports simple children (integer ids) through their
 * parent. Describe turns one (object, child) pair into an AccNode. AccTree collects every node and
 * AccTreeText formats them. AccDoDefaultActionByName stops at the first node whose name matches.
 */
#include "screen_reader.h"

#include <functional>

const IID kScreenReaderIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

namespace {

// Takes ownership of text and frees it. The first call measures with -1, so n includes the
// terminator: "OK" gives n = 3 and then a size of 2. The buffer is at least 1 byte, so &out[0] is
// valid even when the conversion fails.
std::string Utf8(BSTR text) {
    if (!text) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(strlen(out.c_str()));
    SysFreeString(text);
    return out;
}

// The child argument that stands for an object itself rather than one of its simple children.
VARIANT Self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

// Each property is read on its own. A failed or non-integer role or state stays 0. Name and value
// are taken only on S_OK. Location turns width and height into right and bottom: x = 10 with w =
// 80 gives right = 90.
AccNode Describe(IAccessible* acc, const VARIANT& child, int depth) {
    AccNode node;
    node.depth = depth;
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(acc->get_accRole(child, &v)) && v.vt == VT_I4) node.role = v.lVal;
    VariantClear(&v);
    if (SUCCEEDED(acc->get_accState(child, &v)) && v.vt == VT_I4) node.state = v.lVal;
    VariantClear(&v);
    BSTR text = nullptr;
    if (acc->get_accName(child, &text) == S_OK) node.name = Utf8(text);
    // Utf8 has freed the string; resetting the pointer keeps the next call from starting with the
    // freed one.
    text = nullptr;
    if (acc->get_accValue(child, &text) == S_OK) node.value = Utf8(text);
    long x = 0, y = 0, w = 0, h = 0;
    if (SUCCEEDED(acc->accLocation(&x, &y, &w, &h, child))) node.location = {x, y, x + w, y + h};
    return node;
}

// Calls visit(object, child) for acc and every descendant, depth first.
void Walk(IAccessible* acc, int depth, const std::function<bool(IAccessible*, const VARIANT&, int)>& visit) {
    // A false from visit skips this object's children; for the client object, that ends the whole
    // walk.
    if (!visit(acc, Self(), depth)) return;
    long count = 0;
    if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return;
    // One VARIANT per reported child. AccessibleChildren fills got of them, at most count.
    std::vector<VARIANT> kids(static_cast<size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(acc, 0, count, kids.data(), &got))) return;
    for (long i = 0; i < got; ++i) {
        VARIANT& kid = kids[static_cast<size_t>(i)];
        // An object child is queried for IAccessible, walked one level deeper, then released.
        if (kid.vt == VT_DISPATCH && kid.pdispVal) {
            IAccessible* sub = nullptr;
            if (SUCCEEDED(kid.pdispVal->QueryInterface(kScreenReaderIidAccessible, reinterpret_cast<void**>(&sub)))) {
                Walk(sub, depth + 1, visit);
                sub->Release();
            }
        } else if (kid.vt == VT_I4) {
            // The visitor's answer is ignored here, so the later siblings are still visited.
            visit(acc, kid, depth + 1);
        }
        // Releases what the child array held, whatever its type, after any sub-interface has been
        // released.
        VariantClear(&kid);
    }
}

}  // namespace

// The caller owns the returned reference and must Release it.
IAccessible* AccClientOf(HWND hwnd) {
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), kScreenReaderIidAccessible,
                                          reinterpret_cast<void**>(&acc))))
        return nullptr;
    return acc;
}

// Gives an empty tree when the window has no client object.
std::vector<AccNode> AccTree(HWND hwnd) {
    std::vector<AccNode> tree;
    IAccessible* client = AccClientOf(hwnd);
    if (!client) return tree;
    Walk(client, 0, [&](IAccessible* acc, const VARIANT& child, int depth) {
        tree.push_back(Describe(acc, child, depth));
        return true;
    });
    client->Release();
    return tree;
}

// Roles not in the table print as "role N", e.g. "role 0" for a node whose role could not be read.
std::string AccRoleText(long role) {
    // The platform's own role texts follow the system language; tests print these.
    static const struct {
        long role;
        const char* text;
    } kRoles[] = {
        {ROLE_SYSTEM_CLIENT, "client"},         {ROLE_SYSTEM_WINDOW, "window"},
        {ROLE_SYSTEM_PUSHBUTTON, "push button"}, {ROLE_SYSTEM_RADIOBUTTON, "radio button"},
        {ROLE_SYSTEM_CHECKBUTTON, "check button"}, {ROLE_SYSTEM_TEXT, "editable text"},
        {ROLE_SYSTEM_STATICTEXT, "static text"}, {ROLE_SYSTEM_LIST, "list"},
        {ROLE_SYSTEM_LISTITEM, "list item"},     {ROLE_SYSTEM_PROGRESSBAR, "progress bar"},
        {ROLE_SYSTEM_GRAPHIC, "graphic"},        {ROLE_SYSTEM_ANIMATION, "animation"},
        {ROLE_SYSTEM_GROUPING, "grouping"},
    };
    for (const auto& r : kRoles)
        if (r.role == role) return r.text;
    return "role " + std::to_string(role);
}

std::string AccTreeText(const std::vector<AccNode>& tree) {
    std::string out;
    for (const AccNode& node : tree)
        out += std::string(static_cast<size_t>(node.depth) * 2, ' ') + AccRoleText(node.role) + ": " + node.name + "\n";
    return out;
}

// Gives E_FAIL without a client object, and DISP_E_MEMBERNOTFOUND when no node has exactly that
// UTF-8 name. Otherwise it gives the action's own result.
HRESULT AccDoDefaultActionByName(HWND hwnd, const std::string& utf8Name) {
    IAccessible* client = AccClientOf(hwnd);
    if (!client) return E_FAIL;
    HRESULT result = DISP_E_MEMBERNOTFOUND;
    bool done = false;
    Walk(client, 0, [&](IAccessible* acc, const VARIANT& child, int depth) {
        // Walk ignores the visitor's answer for simple children, so this flag keeps later siblings
        // from matching again.
        if (done) return false;
        if (Describe(acc, child, depth).name == utf8Name) {
            result = acc->accDoDefaultAction(child);
            done = true;
        }
        return !done;
    });
    client->Release();
    return result;
}
