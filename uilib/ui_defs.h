#pragma once
// Shared types of the skinned UI library: notifications, input events and the
// interfaces a window implements to hear from its paint manager.
#include <windows.h>
#include <string>

class CControlUI;
class CPaintManagerUI;

// Notification types a window's INotifyUI sink receives.
#define UI_NOTIFY_CLICK         "click"
#define UI_NOTIFY_TIMER         "timer"
#define UI_NOTIFY_TEXTCHANGED   "textchanged"
#define UI_NOTIFY_SETFOCUS      "setfocus"
#define UI_NOTIFY_KILLFOCUS     "killfocus"
#define UI_NOTIFY_SELECTCHANGED "selectchanged"
#define UI_NOTIFY_ITEMCLICK     "itemclick"

// One notification: its type, the control it concerns and the input that caused it.
// For "timer", wParam is the control's timer id.
struct TNotifyUI {
    std::string sType;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Input the paint manager hands to controls.
enum UiEventType {
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEMOVE,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_SCROLLWHEEL,   // wParam: the wheel delta (positive: away from the user)
    UIEVENT_TIMER,         // wParam: the control's timer id
    UIEVENT_SETFOCUS,
    UIEVENT_KILLFOCUS,
};

struct TEventUI {
    UiEventType Type;
    CControlUI* pSender = nullptr;
    POINT ptMouse = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A window hears its controls' notifications through this sink.
class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;
};

// A pre-message filter sees every message that the library's message loops take
// for a window or one of its child windows before it is dispatched; setting
// bHandled stops the dispatch and makes the result the message's answer.
class IMessageFilterUI {
public:
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Lets a window supply controls for class names the library does not know.
class IDialogBuilderCallback {
public:
    virtual CControlUI* CreateControl(LPCSTR pstrClass) = 0;
};

// Library diagnostics: OutputDebugString, plus the sink set by the program.
void UiTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void UiSetTraceSink(void (*sink)(const char* line));

// Case-insensitive comparison of ANSI texts (names, class names, notification types).
bool UiSameText(const std::string& a, const char* b);
