/*
 * Shows a skinned modal message box and returns true only when the user confirms it with the OK
 * button or Enter. The close button, Cancel and Escape return false. ShowMessageBox builds a
 * CKRMessageBoxDlg, which fills its text, link button and upgrade button in OnInitWindow. Both
 * buttons open their address through s_pfnOpenUrl. When the skinned window cannot be created, the
 * system's own box stands in with the same text.
 */
#include "message_box.h"

#include <shellapi.h>

#include "ansi_text.h"
#include "provider_endpoints.h"
#include "uilib.h"

namespace {

constexpr DWORD kMessageBoxStyle = 0x10CF0000;

void OpenWithShell(const std::string& url) {
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Without its skin (the folder gone while the program runs) the box still
// reaches the user: the system's box with the same text, the link's address
// below it. A question offers OK and Cancel, and the system answers Cancel for
// the close button and Escape too; a notice offers OK alone (nobody reads its
// answer).
bool ShowSystemMessageBox(const char* text, HWND parent, const char* linkUrl, MessageBoxKind kind) {
    std::string shown = text ? text : "";
    // The link's address goes below a blank line, so the user can still reach it without the link
    // button.
    if (linkUrl && *linkUrl) shown += std::string("\r\n\r\n") + linkUrl;
    const UINT buttons = kind == MessageBoxKind::Question ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONINFORMATION;
    return MessageBoxA(parent, shown.c_str(), UiText(u8"消息").c_str(), buttons) == IDOK;
}

}  // namespace

// Both link buttons open their address only through this pointer, so it can be swapped; by default
// the shell opens the address.
CKRMessageBoxDlg::OpenUrlFn CKRMessageBoxDlg::s_pfnOpenUrl = &OpenWithShell;

std::string UpgradePageUrl() {
    return std::string("http://") + ProviderWebHost + "/user/nimbexVIP.php?type=3";
}

CKRMessageBoxDlg::CKRMessageBoxDlg(const char* text, bool hasLink, const char* linkText, const char* linkUrl,
                                   bool upgradeLink)
    : m_strText(text ? text : ""),
      m_strLinkText(linkText ? linkText : ""),
      m_strLinkUrl(linkUrl ? linkUrl : ""),
      m_bHasLink(hasLink),
      m_bUpgradeLink(upgradeLink) {}

void CKRMessageBoxDlg::OnInitWindow() {
    if (CControlUI* text = FindControl("text_message")) text->SetText(m_strText);
    CenterWindow();
    if (CControlUI* link = FindControl("btn_url")) {
        link->SetVisible(m_bHasLink);
        if (m_bHasLink) {
            link->SetText(m_strLinkText);
            // Each byte of the link text gets 6 units of width, so a 10-byte text gets 60.
            link->SetFixedWidth(6 * (int)m_strLinkText.size());
        }
    }
    if (m_bUpgradeLink) {
        if (CControlUI* upgrade = FindControl("btn_urlleft")) {
            upgrade->SetVisible(true);
            upgrade->SetText(UiText(u8"升级商业版"));
        }
    }
}

LRESULT CKRMessageBoxDlg::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    // Every custom message is left to the base window's handling.
    bHandled = false;
    return 0;
}

LRESULT CKRMessageBoxDlg::OnDefaultKey(WPARAM key) {
    // Only Enter and Escape close the box; Enter counts as confirming it, and any other key
    // returns 0.
    if (key != VK_RETURN && key != VK_ESCAPE) return 0;
    m_bResult = key == VK_RETURN;
    Close();
    return 1;
}

void CKRMessageBoxDlg::Notify(TNotifyUI& msg) {
    static const UiClickRoute<CKRMessageBoxDlg> kClickRoutes[] = {
        {"btn_ok", &CKRMessageBoxDlg::Confirm},
        {"btn_close", &CKRMessageBoxDlg::Dismiss},
        {"btn_cancel", &CKRMessageBoxDlg::Dismiss},
        {"btn_url", &CKRMessageBoxDlg::OpenLink},
        {"btn_urlleft", &CKRMessageBoxDlg::OpenUpgradePage},
    };
    UiDispatchClick(this, kClickRoutes, msg);
    // The base class still sees each message after the click routes have run.
    WindowImplBase::Notify(msg);
}

void CKRMessageBoxDlg::Confirm() {
    m_bResult = true;
    Close();
}

void CKRMessageBoxDlg::Dismiss() {
    m_bResult = false;
    Close();
}

void CKRMessageBoxDlg::OpenLink() { s_pfnOpenUrl(m_strLinkUrl); }

void CKRMessageBoxDlg::OpenUpgradePage() { s_pfnOpenUrl(UpgradePageUrl()); }

bool ShowMessageBox(const char* text, bool upgradeLink, HWND parent, bool hasLink, const char* linkText,
                    const char* linkUrl, MessageBoxKind kind) {
    CKRMessageBoxDlg box(text, hasLink, linkText, linkUrl, upgradeLink);
    // The system box receives the link address only when the box was asked to show a link.
    if (!box.Create(parent, UiText(u8"消息").c_str(), kMessageBoxStyle, 0, 0, 0, 0, 0, nullptr))
        return ShowSystemMessageBox(text, parent, hasLink ? linkUrl : nullptr, kind);
    box.ShowModal();
    return box.m_bResult;
}
