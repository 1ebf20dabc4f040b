/*
 * Exposes a skinned window's controls to screen readers through MSAA. Each CUiAccessible holds
 * only the window handle and a control number. Every call goes through Resolve, which looks up the
 * paint manager and the control again, so an object whose control is gone answers
 * CO_E_OBJNOTCONNECTED. Flatten and UiAccessibleRole decide which controls appear, and
 * UiAccessibleChildId gives them numbers. UiAccessibleMessage is the window-procedure hook:
 * WM_GETOBJECT gets a client object from AnswerClient, and the message posted by
 * accDoDefaultAction comes back on the window's thread to DoDefaultAction.
 */
#include "ui_accessible.h"

#include <ole2.h>
#include <oleacc.h>

#include "ui_button.h"
#include "ui_container.h"
#include "ui_control.h"
#include "ui_edit.h"
#include "ui_focus.h"
#include "ui_list.h"
#include "ui_option.h"
#include "ui_paint_manager.h"
#include "ui_progress.h"

namespace {

// mingw's import library has IID_IAccessible as oleacc's data export, not the GUID.
const IID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Posted to the window: wParam is the control's number.
UINT DefaultActionMessage()
{
    // The function-local static registers the name once per process, so the post in
    // accDoDefaultAction and the check in UiAccessibleMessage compare against the same number.
    static const UINT message = RegisterWindowMessageA("NimbexUiDefaultAction");
    return message;
}

// A null control counts as having no interface, which lets IsListRow pass GetParent() straight in.
bool Is(CControlUI* c, const char* kind) { return c && c->GetInterface(kind) != nullptr; }

// A row is any direct child of a List, whatever its own type; the root has no parent and so is
// never a row.
bool IsListRow(CControlUI* c) { return c && Is(c->GetParent(), "List"); }

// ForEach callback that builds a row's name by joining non-empty texts with single spaces, e.g.
// texts "a", "", "b" give "a b".
void CollectTexts(CControlUI* c, void* data)
{
    std::string& out = *static_cast<std::string*>(data);
    if (c->GetText().empty()) return;
    if (!out.empty()) out += ' ';
    out += c->GetText();
}

// Collects the visible descendants that have a role, in child order. A child with a role is added
// and not descended into, because its own children come from its own UiAccessibleChildren call. A
// roleless child is looked through, so its children join this level.
void Flatten(CControlUI* node, std::vector<CControlUI*>& out)
{
    auto* container = static_cast<CContainerUI*>(node->GetInterface("Container"));
    // A control that is not a container has no children to give.
    if (!container) return;
    for (int i = 0; i < container->GetCount(); ++i) {
        CControlUI* child = container->GetItemAt(i);
        // A hidden child and everything under it are left out.
        if (!child->IsVisible()) continue;
        if (UiAccessibleRole(child)) out.push_back(child);
        else if (!IsListRow(child)) Flatten(child, out);
    }
}

CControlUI* FindById(CControlUI* root, int id)
{
    struct Search {
        int id;
        CControlUI* found;
    } search = {id, nullptr};
    // Id 0 means no number has been given yet, so it never matches. The whole tree is walked, and
    // if ids repeat, the last match in visiting order is kept.
    if (root && id > 0)
        root->ForEach(
            [](CControlUI* c, void* data) {
                auto* s = static_cast<Search*>(data);
                if (c->GetAccId() == s->id) s->found = c;
            },
            &search);
    return search.found;
}

// The nearest ancestor a reader sees, or nullptr for the client object.
CControlUI* AccessibleParent(CControlUI* c)
{
    // Starts at the parent, so a control is never its own parent, and roleless ancestors are
    // skipped just as Flatten skips them.
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent())
        if (UiAccessibleRole(p)) return p;
    return nullptr;
}

BSTR ToBstr(const std::string& ansi)
{
    // Empty text yields a null BSTR, which Text reports as S_FALSE.
    if (ansi.empty()) return nullptr;
    // The first call only measures the UTF-16 length, and the second fills the buffer that
    // SysAllocStringLen sized for it.
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (b) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), b, n);
    return b;
}

// Rows are checked first, so a control that is both a list row and a button gets the row's action;
// nullptr means no default action.
const char* DefaultActionOf(CControlUI* c)
{
    // Chinese, as every text the user hears from this program.
    if (IsListRow(c)) return "\xb5\xa5\xbb\xf7";                       // 单击 in code page 936
    if (Is(c, "Option")) return "\xd1\xa1\xd4\xf1";                     // 选择
    if (Is(c, "Button")) return "\xb0\xb4\xcf\xc2";                     // 按下
    return nullptr;
}

std::string ValueOf(CControlUI* c)
{
    if (auto* edit = static_cast<CEditUI*>(c->GetInterface("Edit"))) return edit->GetText();
    if (auto* bar = static_cast<CProgressUI*>(c->GetInterface("Progress"))) {
        int range = bar->GetMaxValue() - bar->GetMinValue();
        // Percent from min to max, truncated by integer division: min 0, max 200 and value 50 give
        // 25%. An empty or inverted range reports 0%.
        int percent = range > 0 ? (bar->GetValue() - bar->GetMinValue()) * 100 / range : 0;
        return std::to_string(percent) + "%";
    }
    return std::string();
}

// One IAccessible node: m_id 0 is the window's client object, otherwise it is a control's number.
// Objects start with one reference, are handed out as IDispatch, and delete themselves when the
// count reaches zero.
class CUiAccessible final : public IAccessible {
public:
    CUiAccessible(HWND hwnd, int id) : m_hwnd(hwnd), m_id(id) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // IAccessible derives from IDispatch, so one pointer answers all three interfaces.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIidAccessible) {
            *ppv = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) delete this;
        return static_cast<ULONG>(refs);
    }

    // IDispatch: readers use the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        // No type information is offered, so callers must use the IAccessible methods themselves.
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        Target t;
        HRESULT hr = Resolve(SelfVariant(), t);
        if (FAILED(hr)) return hr;
        // The client object's parent is the standard window object that the system builds for
        // m_hwnd.
        if (!t.control) return AccessibleObjectFromWindow(m_hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                                          reinterpret_cast<void**>(parent));
        // up is nullptr when no ancestor has a role, and NewObject turns that into the client
        // object.
        CControlUI* up = AccessibleParent(t.control);
        *parent = NewObject(*t.pm, up);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        Target t;
        HRESULT hr = Resolve(SelfVariant(), t);
        if (FAILED(hr)) return hr;
        *count = static_cast<long>(Children(t).size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        Target t;
        HRESULT hr = Resolve(child, t);
        if (FAILED(hr)) return hr;
        // The client object is never handed out as a child. A control asked for CHILDID_SELF gets
        // a new object for itself.
        if (!t.control) return E_INVALIDARG;
        *out = NewObject(*t.pm, t.control);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return Text(child, name, [this](Target& t) {
            if (t.control) return UiAccessibleName(t.control);
            // The client object is named by the window title, read as ANSI into a buffer that
            // holds at most 255 characters.
            char title[256] = {};
            GetWindowTextA(m_hwnd, title, sizeof(title));
            return std::string(title);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return Text(child, value, [](Target& t) { return t.control ? ValueOf(t.control) : std::string(); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        return Text(child, text, [](Target& t) {
            // The tooltip, unless it is the name already.
            if (!t.control || UiAccessibleName(t.control) == t.control->GetToolTip()) return std::string();
            return t.control->GetToolTip();
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!role) return E_POINTER;
        VariantInit(role);
        Target t;
        HRESULT hr = Resolve(child, t);
        if (FAILED(hr)) return hr;
        role->vt = VT_I4;
        role->lVal = t.control ? UiAccessibleRole(t.control) : ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!state) return E_POINTER;
        VariantInit(state);
        Target t;
        HRESULT hr = Resolve(child, t);
        if (FAILED(hr)) return hr;
        state->vt = VT_I4;
        if (t.control) state->lVal = UiAccessibleState(*t.pm, t.control);
        else state->lVal = STATE_SYSTEM_FOCUSABLE | (GetFocus() == m_hwnd && !t.pm->GetFocus() ? STATE_SYSTEM_FOCUSED : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override
    {
        if (help) *help = nullptr;
        // S_FALSE with a null BSTR says that no help text exists.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override
    {
        return Text(child, keys, [](Target& t) {
            // Only a cancel control reports a shortcut, and it is always Esc.
            return t.control && t.control->IsCancel() ? std::string("Esc") : std::string();
        });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        Target t;
        HRESULT hr = Resolve(SelfVariant(), t);
        if (FAILED(hr)) return hr;
        // Reports the focused control anywhere in the window, not only among this object's
        // children. A control asking about itself gets CHILDID_SELF.
        CControlUI* focused = t.pm->GetFocus();
        if (!focused) return S_FALSE;
        if (focused == t.control) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
        } else {
            focus->vt = VT_DISPATCH;
            focus->pdispVal = NewObject(*t.pm, focused);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (selection) VariantInit(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return Text(child, action, [](Target& t) {
            const char* name = t.control ? DefaultActionOf(t.control) : nullptr;
            return std::string(name ? name : "");
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        Target t;
        HRESULT hr = Resolve(child, t);
        if (FAILED(hr)) return hr;
        // Only taking focus is done, and only for tab stops; any other request returns S_FALSE and
        // changes nothing.
        if (!(flags & SELFLAG_TAKEFOCUS) || !UiIsTabStop(t.control)) return S_FALSE;
        t.pm->SetFocus(t.control);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        Target t;
        HRESULT hr = Resolve(child, t);
        if (FAILED(hr)) return hr;
        // Layout is brought up to date first, so positions include changes still pending.
        t.pm->UpdateLayout();
        RECT rc;
        if (t.control) rc = t.control->GetPos();
        else GetClientRect(m_hwnd, &rc);
        // GetPos and GetClientRect are in client coordinates, so only the top-left corner is
        // mapped to the screen, while width and height stay as they were computed.
        POINT origin = {rc.left, rc.top};
        ClientToScreen(m_hwnd, &origin);
        *left = origin.x;
        *top = origin.y;
        *width = rc.right - rc.left;
        *height = rc.bottom - rc.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        if (!end) return E_POINTER;
        VariantInit(end);
        Target t;
        HRESULT hr = Resolve(start, t);
        if (FAILED(hr)) return hr;
        CControlUI* found = nullptr;
        if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
            std::vector<CControlUI*> kids = Children(t);
            if (!kids.empty()) found = direction == NAVDIR_FIRSTCHILD ? kids.front() : kids.back();
        } else if ((direction == NAVDIR_NEXT || direction == NAVDIR_PREVIOUS) && t.control) {
            // Siblings are the children of the nearest ancestor with a role, or of the client
            // object when there is none, the same grouping the tree was flattened with.
            Target up = {t.pm, AccessibleParent(t.control)};
            std::vector<CControlUI*> siblings = Children(up);
            for (size_t i = 0; i < siblings.size(); ++i) {
                if (siblings[i] != t.control) continue;
                // The last sibling has no next and the first has no previous, and both cases end
                // in S_FALSE.
                if (direction == NAVDIR_NEXT && i + 1 < siblings.size()) found = siblings[i + 1];
                if (direction == NAVDIR_PREVIOUS && i > 0) found = siblings[i - 1];
            }
        }
        if (!found) return S_FALSE;
        end->vt = VT_DISPATCH;
        end->pdispVal = NewObject(*t.pm, found);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override
    {
        if (!hit) return E_POINTER;
        VariantInit(hit);
        Target t;
        HRESULT hr = Resolve(SelfVariant(), t);
        if (FAILED(hr)) return hr;
        POINT pt = {x, y};
        ScreenToClient(m_hwnd, &pt);
        CControlUI* at = t.pm->FindControl(pt);
        // A roleless control under the point is replaced by its nearest ancestor with a role, or
        // by nullptr (the client object) when it has none.
        if (at && !UiAccessibleRole(at)) at = AccessibleParent(at);
        RECT client;
        GetClientRect(m_hwnd, &client);
        // A point outside the client rectangle reports no hit.
        if (!PtInRect(&client, pt)) return S_FALSE;
        // A hit on this object itself answers CHILDID_SELF. Any other hit, including nullptr for
        // the client object, becomes a new object.
        if (at == t.control) {
            hit->vt = VT_I4;
            hit->lVal = CHILDID_SELF;
        } else {
            hit->vt = VT_DISPATCH;
            hit->pdispVal = NewObject(*t.pm, at);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        Target t;
        HRESULT hr = Resolve(child, t);
        if (FAILED(hr)) return hr;
        // DISP_E_MEMBERNOTFOUND says the object has no default action at all, while E_FAIL below
        // says it has one that cannot run now.
        if (!t.control || !DefaultActionOf(t.control)) return DISP_E_MEMBERNOTFOUND;
        if (!t.control->IsEnabled() || !t.control->IsShown()) return E_FAIL;
        // A control reached by its child index may still have number 0, which FindById never
        // matches, so a number is given before GetAccId is posted.
        UiAccessibleChildId(*t.pm, t.control);
        // Posting returns to the reader at once. DoDefaultAction checks the control again when the
        // message arrives.
        return PostMessageA(m_hwnd, DefaultActionMessage(), static_cast<WPARAM>(t.control->GetAccId()), 0) ? S_OK
                                                                                                          : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    struct Target {
        CPaintManagerUI* pm = nullptr;
        CControlUI* control = nullptr;   // nullptr: the client object
    };

    static VARIANT SelfVariant()
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = CHILDID_SELF;
        return v;
    }

    IDispatch* NewObject(CPaintManagerUI& pm, CControlUI* control)
    {
        // Subtracts kUiAccIdBase from the child id to get the control's plain number, giving the
        // control a number first if it has none; nullptr becomes the client object (0).
        return new CUiAccessible(m_hwnd, control ? static_cast<int>(UiAccessibleChildId(pm, control) - kUiAccIdBase) : 0);
    }

    static std::vector<CControlUI*> Children(const Target& t)
    {
        if (t.control) return UiAccessibleChildren(t.control);
        CControlUI* root = t.pm->GetRoot();
        if (!root) return {};
        // The client object's children are the root itself when the root has a role, otherwise the
        // flattened tree under it.
        if (UiAccessibleRole(root)) return {root};
        return UiAccessibleChildren(root);
    }

    // This object (or one of its children) as it is now.
    HRESULT Resolve(const VARIANT& child, Target& t)
    {
        // Only VT_I4 child ids are accepted.
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (!IsWindow(m_hwnd)) return CO_E_OBJNOTCONNECTED;
        // A call from another thread is refused before the control tree is touched.
        if (GetWindowThreadProcessId(m_hwnd, nullptr) != GetCurrentThreadId()) return RPC_E_WRONG_THREAD;
        t.pm = CPaintManagerUI::FromWindow(m_hwnd);
        if (!t.pm || !t.pm->GetRoot()) return CO_E_OBJNOTCONNECTED;
        // The object's own control is looked up by number on every call, so once it leaves the
        // tree every call fails.
        t.control = m_id ? FindById(t.pm->GetRoot(), m_id) : nullptr;
        if (m_id && !t.control) return CO_E_OBJNOTCONNECTED;
        if (child.lVal == CHILDID_SELF) return S_OK;
        // Only the client object accepts the kUiAccIdBase + number form that WinEvents carry, e.g.
        // 0x10005 finds control 5.
        if (!m_id && child.lVal > kUiAccIdBase) {
            t.control = FindById(t.pm->GetRoot(), child.lVal - kUiAccIdBase);
            return t.control ? S_OK : E_INVALIDARG;
        }
        std::vector<CControlUI*> kids = Children(t);
        // Otherwise the id is a 1-based index into the current children: with three children 1..3
        // are valid, and 0 or 4 give E_INVALIDARG.
        if (child.lVal < 1 || child.lVal > static_cast<LONG>(kids.size())) return E_INVALIDARG;
        t.control = kids[static_cast<size_t>(child.lVal - 1)];
        return S_OK;
    }

    template <class F>
    HRESULT Text(const VARIANT& child, BSTR* out, F text)
    {
        // Shared body of the string getters: resolve the target, let text produce ANSI, then
        // convert it. Empty text gives a null BSTR and S_FALSE.
        if (!out) return E_POINTER;
        *out = nullptr;
        Target t;
        HRESULT hr = Resolve(child, t);
        if (FAILED(hr)) return hr;
        *out = ToBstr(text(t));
        return *out ? S_OK : S_FALSE;
    }

    // Starts at 1 for the creator's reference.
    LONG m_refs = 1;
    HWND m_hwnd;
    int m_id;   // the control's number; 0: the client object
};

void DoDefaultAction(CPaintManagerUI& pm, int id)
{
    // Runs when the posted message arrives. The control is looked up again and skipped if it went
    // away or was disabled or hidden in the meantime.
    CControlUI* c = FindById(pm.GetRoot(), id);
    if (!c || !c->IsEnabled() || !c->IsShown()) return;
    // A list row is not pressed. Its list is notified of an item click with the row's index.
    if (IsListRow(c)) {
        auto* list = static_cast<CListUI*>(c->GetParent()->GetInterface("List"));
        pm.SendNotify(c, UI_NOTIFY_ITEMCLICK, static_cast<WPARAM>(list->GetItemIndex(c)));
        return;
    }
    c->PressByKey();   // may close the window
}

LRESULT AnswerClient(CPaintManagerUI& pm, WPARAM wParam)
{
    // The window's thread joins an apartment once, for the reader's calls to arrive here.
    static thread_local bool joined = false;
    if (!joined) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        joined = true;
    }
    // The new object starts with one reference, and LresultFromObject takes its own, so releasing
    // ours afterwards leaves the reader's reference alive.
    CUiAccessible* client = new CUiAccessible(pm.GetPaintWindow(), 0);
    LRESULT result = LresultFromObject(kIidAccessible, wParam, client);
    client->Release();
    return result;
}

}  // namespace

long UiAccessibleRole(CControlUI* c)
{
    // The checks run in order and the first match decides, so a row is a list item whatever its
    // type.
    if (!c) return 0;
    if (IsListRow(c)) return ROLE_SYSTEM_LISTITEM;
    if (Is(c, "List")) return ROLE_SYSTEM_LIST;
    if (auto* option = static_cast<COptionUI*>(c->GetInterface("Option")))
        return option->GetGroup().empty() ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_RADIOBUTTON;
    if (Is(c, "Button")) return ROLE_SYSTEM_PUSHBUTTON;
    if (Is(c, "Edit")) return ROLE_SYSTEM_TEXT;
    if (Is(c, "Progress")) return ROLE_SYSTEM_PROGRESSBAR;
    // A label with neither text nor accname is left out.
    if (Is(c, "Label")) return c->GetText().empty() && c->GetAccName().empty() ? 0 : ROLE_SYSTEM_STATICTEXT;
    // From here on only an accname brings a control in; a container without one is looked through.
    if (c->GetAccName().empty()) return 0;
    if (Is(c, "Container")) return ROLE_SYSTEM_GROUPING;
    if (Is(c, "GifAnim")) return ROLE_SYSTEM_ANIMATION;
    return ROLE_SYSTEM_GRAPHIC;
}

std::string UiAccessibleName(CControlUI* c)
{
    if (!c) return std::string();
    if (auto* edit = static_cast<CEditUI*>(c->GetInterface("Edit"))) {
        if (!c->GetAccName().empty()) return c->GetAccName();
        // An edit's text is its value, so its name comes from its accname, then its placeholder,
        // then its tooltip.
        return edit->GetTipValue().empty() ? c->GetToolTip() : edit->GetTipValue();
    }
    // A row is named by joining the texts of the controls under it.
    if (IsListRow(c)) {
        std::string texts;
        c->ForEach(&CollectTexts, &texts);
        return texts;
    }
    // A container is named only by its accname and does not borrow its children's texts.
    if (Is(c, "Container")) return c->GetAccName();
    if (!c->GetText().empty()) return c->GetText();
    return c->GetAccName().empty() ? c->GetToolTip() : c->GetAccName();
}

std::vector<CControlUI*> UiAccessibleChildren(CControlUI* node)
{
    std::vector<CControlUI*> out;
    // A list row has no children for readers, because its contents already went into its name.
    if (node && UiAccessibleRole(node) != ROLE_SYSTEM_LISTITEM) Flatten(node, out);
    return out;
}

long UiAccessibleState(CPaintManagerUI& pm, CControlUI* c)
{
    long state = 0;
    if (!c->IsShown()) state |= STATE_SYSTEM_INVISIBLE;
    if (!c->IsEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
    if (c->IsFocusable() && c->IsEnabled()) state |= STATE_SYSTEM_FOCUSABLE;
    if (pm.GetFocus() == c) state |= STATE_SYSTEM_FOCUSED;
    if (auto* option = static_cast<COptionUI*>(c->GetInterface("Option")))
        if (option->IsSelected()) state |= STATE_SYSTEM_CHECKED;
    if (auto* edit = static_cast<CEditUI*>(c->GetInterface("Edit"))) {
        if (edit->IsReadOnly()) state |= STATE_SYSTEM_READONLY;
    } else if (!Is(c, "Button") && !Is(c, "List") && !IsListRow(c)) {
        state |= STATE_SYSTEM_READONLY;
    }
    if (IsListRow(c)) {
        auto* list = static_cast<CListUI*>(c->GetParent()->GetInterface("List"));
        state |= STATE_SYSTEM_SELECTABLE;
        // The current row is selected, and it is also focused when its list has focus.
        if (list->GetCurrentRow() == c) state |= STATE_SYSTEM_SELECTED | (list->IsFocused() ? STATE_SYSTEM_FOCUSED : 0);
    }
    return state;
}

LONG UiAccessibleChildId(CPaintManagerUI& pm, CControlUI* control)
{
    // Numbers are given on first use from the paint manager's counter and stored on the control,
    // so a control keeps the same child id afterwards.
    if (!control->GetAccId()) control->SetAccId(pm.NextAccId());
    return kUiAccIdBase + control->GetAccId();
}

void UiRaiseWinEvent(CPaintManagerUI& pm, DWORD event, CControlUI* control)
{
    HWND hwnd = pm.GetPaintWindow();
    if (!hwnd || !control) return;
    // The event names the client object with kUiAccIdBase + number, the form Resolve accepts from
    // the client object.
    NotifyWinEvent(event, hwnd, OBJID_CLIENT, UiAccessibleChildId(pm, control));
}

bool UiAccessibleMessage(CPaintManagerUI& pm, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (uMsg == WM_GETOBJECT) {
        // The object id arrives in lParam as a DWORD and is read as a LONG to compare with the
        // negative OBJID_CLIENT. Other ids, and a window with no root yet, fall through to default
        // handling.
        if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT || !pm.GetRoot()) return false;
        lRes = AnswerClient(pm, wParam);
        return true;
    }
    // The message posted by accDoDefaultAction; wParam carries the control's number.
    if (uMsg == DefaultActionMessage()) {
        DoDefaultAction(pm, static_cast<int>(wParam));
        lRes = 0;
        return true;
    }
    return false;
}
