/*
 * Answers test-driver requests that arrive at a skinned window as WM_COPYDATA. UiRemoteParse
 * splits the tab-separated request. UiRemoteAnswer then runs an action verb (click, type, key,
 * chars) through the ui_automation helpers, or runs a query verb through Query and sends the
 * answer text back to the sender with a nested WM_COPYDATA before returning. FindShown and
 * CollectTexts walk the control tree through the Container interface.
 */
#include "ui_remote.h"

#include <cstdlib>
#include "ui_automation.h"
#include "ui_container.h"
#include "ui_control.h"
#include "ui_paint_manager.h"

namespace {

void CollectTexts(CControlUI* control, std::string& out)
{
    // Depth first, parent before children; each non-empty text ends with a newline, so texts A and
    // B answer as "A\nB\n".
    if (!control->GetText().empty()) out += control->GetText() + "\n";
    auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
    if (!container) return;
    for (int i = 0; i < container->GetCount(); ++i) CollectTexts(container->GetItemAt(i), out);
}

// The answer of a query verb; false for a verb that is no query.
bool Query(CPaintManagerUI& pm, const std::string& verb, const char* name, std::string& answer)
{
    if (verb == "text") answer = UiGetText(pm, name);
    else if (verb == "shown") answer = UiIsShown(pm, name) ? "1" : "0";
    else if (verb == "visible") answer = UiIsVisible(pm, name) ? "1" : "0";
    else if (verb == "enabled") answer = UiIsEnabled(pm, name) ? "1" : "0";
    else if (verb == "bkimage") answer = UiGetBkImage(pm, name);
    else if (verb == "gifimage") answer = UiGetGifImage(pm, name);
    else if (verb == "cursel") answer = std::to_string(UiGetCurSel(pm, name));
    else if (verb == "focus") {
        answer = UiFocusedName(pm);
        return true;
    }
    else if (verb == "texts") {
        // texts on an unknown name answers an empty string but still counts as a query.
        if (CControlUI* control = UiFind(pm, name)) CollectTexts(control, answer);
    } else return false;
    return true;
}

// Pages may repeat a name (each page's back button): the one shown wins.
CControlUI* FindShown(CControlUI* control, const std::string& name)
{
    // A hidden control hides its whole subtree, so the search does not enter it; children are
    // searched in order and the first match wins.
    if (!control || !control->IsVisible()) return nullptr;
    if (control->GetName() == name) return control;
    auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
    if (!container) return nullptr;
    for (int i = 0; i < container->GetCount(); ++i)
        if (CControlUI* found = FindShown(container->GetItemAt(i), name)) return found;
    return nullptr;
}

}  // namespace

bool UiRemoteEnabled()
{
    char value[4] = {};
    // The call returns the value's length, so only a value of exactly one character, '1', turns
    // the remote on; "10" returns 2.
    return GetEnvironmentVariableA(kUiRemoteVariable, value, sizeof(value)) == 1 && value[0] == '1';
}

bool UiRemoteParse(const std::string& request, std::string& verb, std::string& name, std::string& argument)
{
    const size_t first = request.find('\t');
    // A request with no tab, or with an empty verb, is not a request.
    if (first == std::string::npos || first == 0) return false;
    const size_t second = request.find('\t', first + 1);
    verb = request.substr(0, first);
    // "type\tsearch\tcat\tdog" gives verb type, name search and argument "cat\tdog": everything
    // after the second tab, tabs included.
    name = request.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    argument = second == std::string::npos ? std::string() : request.substr(second + 1);
    // An empty name fails even for verbs that ignore it, so key, chars and focus still need some
    // placeholder name.
    return !name.empty();
}

LRESULT UiRemoteAnswer(CPaintManagerUI& pm, HWND sender, const COPYDATASTRUCT& request)
{
    // WM_COPYDATA with another tag is left alone and gets result 0.
    if (request.dwData != kUiRemoteTag || !request.lpData) return 0;
    std::string verb, name, argument;
    // cbData bounds the string, so the data need not end with a null.
    if (!UiRemoteParse(std::string(static_cast<const char*>(request.lpData), request.cbData), verb, name, argument))
        return 0;
    if (verb == "click") {
        CControlUI* shown = FindShown(pm.GetRoot(), name);
        // When no shown control has the name, this falls back to the first control of that name
        // anywhere, hidden or not.
        return UiClickControl(pm, shown ? shown : UiFind(pm, name.c_str())) ? 1 : 0;
    }
    if (verb == "type") return UiTypeText(pm, name.c_str(), argument) ? 1 : 0;
    if (verb == "key") {
        const std::string kShift = "shift+";
        // "shift+9" gives Shift held and virtual key 9; "abc" parses to 0 and is refused, as is
        // any value above 0xFE.
        const bool shift = argument.compare(0, kShift.size(), kShift) == 0;
        const UINT vk = static_cast<UINT>(std::strtoul(argument.c_str() + (shift ? kShift.size() : 0), nullptr, 10));
        if (vk == 0 || vk > 0xFE) return 0;
        UiPostKey(pm, vk, shift);
        return 1;
    }
    if (verb == "chars") {
        UiPostChars(pm, argument);
        return 1;
    }
    std::string answer;
    if (!Query(pm, verb, name.c_str(), answer)) return 0;
    if (sender && IsWindow(sender)) {
        // The reply points into answer, which lives until SendMessageA returns, so the sender has
        // to copy the data while it handles the message.
        COPYDATASTRUCT reply = {kUiRemoteTag, static_cast<DWORD>(answer.size()),
                                const_cast<char*>(answer.data())};
        SendMessageA(sender, WM_COPYDATA, reinterpret_cast<WPARAM>(pm.GetPaintWindow()),
                     reinterpret_cast<LPARAM>(&reply));
    }
    // The result says whether the named control exists; focus has no control to find and always
    // counts as done.
    return verb == "focus" || UiFind(pm, name.c_str()) ? 1 : 0;
}
