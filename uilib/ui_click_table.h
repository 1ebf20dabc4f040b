#pragma once
// A window's clicks as a table: one row per control name and the member that
// the click runs. Every skinned window dispatches its clicks through it.
//
//   static const UiClickRoute<CMyWnd> kClicks[] = {{"btn_ok", &CMyWnd::Confirm}};
//   void CMyWnd::Notify(TNotifyUI& msg) {
//       UiDispatchClick(this, kClicks, msg);
//       WindowImplBase::Notify(msg);
//   }
#include <cstddef>

#include "ui_defs.h"
#include "ui_control.h"

template <class Window>
struct UiClickRoute {
    const char* control;        // the sender's name, compared without case
    void (Window::*handler)();
};

// Runs the first row that names the sender of a click notification; false
// when msg is no click or no row names its sender.
template <class Window, size_t N>
bool UiDispatchClick(Window* window, const UiClickRoute<Window> (&routes)[N], const TNotifyUI& msg) {
    if (!msg.pSender || !UiSameText(msg.sType, UI_NOTIFY_CLICK)) return false;
    const std::string& name = msg.pSender->GetName();
    for (const UiClickRoute<Window>& route : routes)
        if (UiSameText(name, route.control)) {
            (window->*route.handler)();
            return true;
        }
    return false;
}
