#pragma once
// WindowImplBase: the base of every skinned window. At creation it strips the
// system caption, builds the window's skin file from the skin archive and
// attaches it; afterwards it routes each window message to one virtual
// operation, answers hit tests from the skin's caption and size box, clips the
// window to the skin's round corners, keeps maximising within the monitor's work
// area, and handles the standard buttons ("btn_close", "btn_mini", "btn_cancel")
// and the Return and Escape keys (OnDefaultKey).
//
// Subclasses supply GetWindowClassName and GetSkinFileName and may replace
// OnSysCommand, OnInitWindow, HandleCustomMessage, OnDefaultKey and Notify.
// The owner deletes the object after its window is gone, unless m_bDeleteOnFinal.
// The order of the virtual operations below is part of the contract: keep it.
#include <string>
#include "uilib.h"

class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
public:
    WindowImplBase();

    // Slots 0 to 5 come from CWindowWnd (class name, superclass, class style,
    // HandleMessage, OnFinalMessage, destructor).
    LPCSTR GetSuperClassName() const override;
    UINT GetClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    ~WindowImplBase() override;

    // The archive every window reads its skin from unless it names another.
    static constexpr const char* kSkinZip = "skin.zip";
    virtual std::string GetSkinZipName();                                              // 6
    virtual std::string GetSkinFileName() = 0;                                         // 7
    virtual CControlUI* FindControl(LPCSTR pstrName);                                  // 8
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);  // 9
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);  // 14
    virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);  // 18
    virtual void OnInitWindow();                                                            // 19
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);      // 20
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseHover(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);  // 27
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);  // 28
    virtual LRESULT OnDefaultKey(WPARAM key);                                                // 29
    virtual void OnCloseClick();                                                             // 30
    virtual void OnTimerNotify(TNotifyUI& msg);                                              // 31

    // INotifyUI, IMessageFilterUI, IDialogBuilderCallback.
    void Notify(TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    CControlUI* CreateControl(LPCSTR pstrClass) override;

    CPaintManagerUI& PaintManager() { return m_PaintManager; }
    const std::string& GetSkinName() const { return m_strSkinName; }

protected:
    CPaintManagerUI m_PaintManager;
    bool m_bDeleteOnFinal = false;
    std::string m_strSkinName;

private:
    bool m_bRemote = false;   // answers the test driver's requests (ui_remote.h)
};

// The hit-test answer for a client point, as OnNcHitTest gives it: borders
// (none when maximised), then the caption unless a button or option lies there.
// classAtPoint is the class name of the control at the point ("" for none).
LRESULT WindowHitTest(const RECT& client, POINT pt, const RECT& sizeBox, const RECT& caption, bool maximised,
                      const char* classAtPoint);
