#pragma once
// The skinned notice window. ShowMessageBox runs its modal loop on the calling
// thread (a worker may call it with the main window as owner) and answers true
// only when the user confirmed with OK or Enter. Texts are ANSI.
#include <string>

#include "window_base.h"

// Without its skin the box is the system's: a question keeps OK and Cancel
// there (closing it answers no, as Cancel does); a notice that only informs
// shows OK alone. A caller that ignores the answer may say Notice; whatever is
// not marked so stays a question, so that no way of closing says yes for the user.
enum class MessageBoxKind { Question, Notice };

bool ShowMessageBox(const char* text, bool upgradeLink, HWND parent, bool hasLink, const char* linkText,
                    const char* linkUrl, MessageBoxKind kind = MessageBoxKind::Question);

class CKRMessageBoxDlg : public WindowImplBase {
public:
    CKRMessageBoxDlg(const char* text, bool hasLink, const char* linkText, const char* linkUrl, bool upgradeLink);

    LPCSTR GetWindowClassName() const override { return "CKRMessageBoxDlg"; }
    std::string GetSkinFileName() override { return "messagebox.xml"; }
    void OnInitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnDefaultKey(WPARAM key) override;
    void Notify(TNotifyUI& msg) override;

    // Clicks.
    void Confirm();
    void Dismiss();
    void OpenLink();
    void OpenUpgradePage();

    std::string m_strText;
    std::string m_strLinkText;
    std::string m_strLinkUrl;
    bool m_bHasLink;
    bool m_bResult = false;
    bool m_bUpgradeLink;

    // Seam for tests: how a link is opened (the shell's "open" verb by default).
    using OpenUrlFn = void (*)(const std::string& url);
    static OpenUrlFn s_pfnOpenUrl;
};

// The provider's upgrade page for the business edition.
std::string UpgradePageUrl();
