// CKRMainDlg: how results look. Every operation runs on the UI thread; the
// workers' views hand their calls here.
#include "main_window.h"

#include "ansi_text.h"

#include "account_state.h"
#include "check_all.h"
#include "link_check.h"
#include "message_box.h"
#include "nat_flag.h"
#include "registry_store.h"
#include "app_globals.h"
#include "diag_log.h"
#include "uilib.h"

namespace {

const DWORD kPassedColor = 0xFF50D137;
const DWORD kFailedColor = 0xFFEF5D5D;
const DWORD kHighlightColor = 0x00FF4200;
const int kMaxLineWidth = 280;   // a long domain is cut by its label, not stretched past the panel

struct StageLook {
    const char* label;
    const char* picture;
    const char* still;
};

// Stage index (0 network, 1 DNS, 2 DNS cache) to its controls.
const StageLook kStages[] = {
    {"label_check_result", "control_net_gif", "net.png"},
    {"label_dns_result", "control_dns_gif", "dns.png"},
    {"label_dns_cache_result", "control_dns_cache_gif", "dns-cache.png"},
};
const char* const kStageAnimations[] = {"net.gif", "dns.gif", "dns-cache.gif"};

const char* const kRankBadges[] = {"rank_free.png", "rank_vip.png", "rank_enterprise.png", "rank_personal.png",
                                   "",              "rank_nat.png", "rank_natmobile.png",  "rank_nat_yun.png"};

CGifUI* AsGif(CControlUI* control) {
    return control ? static_cast<CGifUI*>(control->GetInterface("GifAnim")) : nullptr;
}

int LineWidth(size_t length, int perChar, int minus = 0) {
    long width = static_cast<long>(length) * perChar - minus;
    if (width < 0) width = 0;
    return width > kMaxLineWidth ? kMaxLineWidth : static_cast<int>(width);
}

}  // namespace

void CKRMainDlg::ApplyControlStates() {
    for (const ControlState& state : ControlStatesFor(m_state)) {
        CControlUI* control = FindControl(state.name);
        if (!control) continue;
        if (control->IsEnabled() != state.enabled) control->SetEnabled(state.enabled);
        if (control->IsVisible() != state.visible) control->SetVisible(state.visible);
    }
}

void CKRMainDlg::SetLabel(const char* name, const std::string& text) {
    if (CControlUI* control = FindControl(name)) control->SetText(text);
}

// A stage or overall picture at rest: its still image, animation stopped.
void CKRMainDlg::SetStill(const char* name, const char* image) {
    CControlUI* control = FindControl(name);
    if (!control) return;
    control->SetBkImage(image);
    if (CGifUI* gif = AsGif(control)) gif->SetGifImage("");
}

void CKRMainDlg::ShowStageResult(const char* label, bool passed) {
    CControlUI* control = FindControl(label);
    if (!control) return;
    control->SetText(UiText(passed ? "正常" : "异常"));
    control->SetTextColor(passed ? kPassedColor : kFailedColor);
}

void CKRMainDlg::StartStageAnimation(int stageIndex) {
    if (stageIndex < 0 || stageIndex > 2) return;
    CControlUI* control = FindControl(kStages[stageIndex].picture);
    if (CGifUI* gif = AsGif(control)) gif->SetGifImage(kStageAnimations[stageIndex]);
    if (control) control->SetBkImage("");
}

void CKRMainDlg::ShowCheckStage(int stage) {
    if (stage < 0 || stage > 6) return;
    if (stage == 0) {
        for (const StageLook& look : kStages) {
            SetLabel(look.label, "");
            SetStill(look.picture, look.still);
        }
        SetLabel("text_check_message3", UiText("检测异常!"));
        if (m_pCheckGif) {
            m_pCheckGif->SetBkImage("");
            m_pCheckGif->SetGifImage("det_checking.gif");
        }
        ClearCheckDetails();
        m_state.checkSummary = CheckSummary::Checking;
        m_state.repairShown = false;
        m_state.recheckShown = false;
        m_state.repairing = false;
        ApplyControlStates();
        return;
    }
    const StageLook& look = kStages[(stage - 1) / 2];
    const bool passed = stage % 2 == 0;
    ShowStageResult(look.label, passed);
    SetStill(look.picture, look.still);
    if (!passed) {
        SetStill("control_gif", "det_warnning.png");
        m_nFailedStage = (stage + 1) / 2;
        m_state.checkSummary = CheckSummary::Failed;
        m_state.repairShown = true;
        m_state.recheckShown = false;
    } else if (stage == 6) {
        SetStill("control_gif", "det_ok.png");
        m_state.checkSummary = CheckSummary::Passed;
        m_state.recheckShown = true;
    }
    ApplyControlStates();
}

void CKRMainDlg::ClearCheckDetails() {
    if (auto* list = static_cast<CListUI*>(FindControl("list_check_details"))) list->RemoveAll();
}

// One row of the check's details list, built from the row template (read once).
void CKRMainDlg::AddListRow(const std::string& text, bool bHighlight) {
    CControlUI* row = m_cListBuilder.GetMarkup()->IsValid()
                          ? m_cListBuilder.Create(this, &m_PaintManager)
                          : m_cListBuilder.Create("list_item.xml", nullptr, this, &m_PaintManager);
    if (!row) return;
    CControlUI* content = m_PaintManager.FindSubControlByName(row, "label_content");
    auto* list = static_cast<CListUI*>(FindControl("list_check_details"));
    if (!content || !list) {
        m_PaintManager.AddOrphan(row);
        return;
    }
    content->SetText(text);
    content->SetFont(bHighlight ? 2 : 0);
    if (bHighlight) content->SetTextColor(kHighlightColor);
    list->Add(row);
}

void CKRMainDlg::ReportAnswer(AnswerSource source, const std::string& server, const std::string& address) {
    AddListRow(AnswerRowText(source, server, address), false);
}

void CKRMainDlg::ShowLoginResult() {
    m_strSavedDomain = m_strDomain;
    WriteRegistryString(g_strRegistryPath.c_str(), "DefaultDomain", m_strSavedDomain);
    ShowDomainLine();
    m_state.loginRunning = false;
    m_state.reloginRunning = false;
    if (m_pLabelMessage0) m_pLabelMessage0->SetText("");
    if (m_pLabelMessage2) m_pLabelMessage2->SetText("");
    SelectPage(m_pSwitch0, 1);
    SelectPage(m_pSwitch1, 0);
    if (m_pDomainText) {
        m_pDomainText->SetText(m_strDomain);
        m_pDomainText->SetFixedWidth(LineWidth(m_strDomain.size(), 7));
    }
    const std::string period = std::string("[") + g_szServiceStart + "--" + g_szServiceEnd + "]";
    if (m_pDomainTime) {
        m_pDomainTime->SetText(period);
        m_pDomainTime->SetFixedWidth(LineWidth(period.size(), 7, 10));
    }
    const int rank = g_nUserRank;
    if (m_pBtnUpToVip && (rank == 0 || rank == 1 || rank == 3))
        m_pBtnUpToVip->SetText(UiText(rank == 0 ? "升级为付费服务" : "升级为企业服务"));
    m_state.upgradeShown = false;
    if (m_pHeadImage) m_pHeadImage->SetBkImage(rank >= 0 && rank < 8 ? kRankBadges[rank] : "");
    ShowMainLayout();
}

void CKRMainDlg::ShowLoginFailed(const std::string& text) {
    if (m_pLabelMessage0) m_pLabelMessage0->SetText(text);
    if (m_pLabelMessage2) m_pLabelMessage2->SetText(text);
    m_state.loginRunning = false;
    SetNatFlag(0);
    ShowLoginLayout();
}

void CKRMainDlg::ShowSubnetConflict() {
    ShowMessageBox(UiText("NimbexIP网段与本机IP网段冲突，请在动态域名客户端上切换网段后重新登录").c_str(), false, m_hWnd,
                   false, "", "");
    if (m_pLabelMessage0) m_pLabelMessage0->SetText("");
    m_state.loginRunning = false;
    ApplyControlStates();
}

void CKRMainDlg::ShowDomainLine() {
    if (CControlUI* line = FindControl("layout_domain")) line->SetFixedWidth(LineWidth(m_strSavedDomain.size(), 11));
    SetLabel("label_domain", m_strSavedDomain);
}

namespace {

void PlaceAtLeft(CPaintManagerUI& pm, const char* name, int left) {
    CControlUI* control = pm.FindControl(name);
    if (!control) return;
    RECT pos = control->GetFloatPos();
    const int width = pos.right - pos.left;
    pos.left = left;
    pos.right = left + width;
    control->SetFloatPos(pos);
}

void SizeBackground(CPaintManagerUI& pm, int width, int height) {
    if (CControlUI* bg = pm.FindControl("bg")) {
        bg->SetFixedWidth(width);
        bg->SetFixedHeight(height);
        bg->SetFloatPos({0, 0, width, height});
    }
}

}  // namespace

// The two window sizes: the small login page and the tall main panel.
struct WindowLayout {
    int clientWidth, clientHeight, bgWidth, miniLeft, closeLeft, titleLeft;
    bool main;
};
const WindowLayout kLoginLayout = {394, 256, 400, 360, 380, 10, false};
const WindowLayout kMainLayout = {314, 520, 320, 280, 300, 30, true};

void CKRMainDlg::ApplyLayout(const WindowLayout& layout) {
    ResizeClient(layout.clientWidth, layout.clientHeight);
    SizeBackground(m_PaintManager, layout.bgWidth, layout.clientHeight);
    PlaceAtLeft(m_PaintManager, "btn_mini", layout.miniLeft);
    PlaceAtLeft(m_PaintManager, "btn_close", layout.closeLeft);
    PlaceAtLeft(m_PaintManager, "label_title", layout.titleLeft);
    m_state.mainLayout = layout.main;
    ApplyControlStates();
    CenterWindow();
}

void CKRMainDlg::ShowLoginLayout() {
    ApplyLayout(kLoginLayout);
}

void CKRMainDlg::ShowMainLayout() {
    ApplyLayout(kMainLayout);
}

void CKRMainDlg::ShowLinkCheckState(int mode, const std::string& text) {
    CControlUI* picture = FindControl("checknetwork_gif");
    if (mode == 0) {
        if (picture) picture->SetBkImage("");
        if (CGifUI* gif = AsGif(picture)) gif->SetGifImage("checknetwork.gif");
        SetLabel("text_checknatwork_result", "");
        m_state.linkPhase = LinkCheckPhase::Running;
    } else if (mode == 1) {
        SetStill("checknetwork_gif", "checknetwork.png");
        SetLabel("text_checknatwork_end2", text);
        SetLabel("text_checknatwork_result", LinkCheckVerdict(text));
        m_state.linkPhase = LinkCheckPhase::Finished;
    } else {
        return;
    }
    ApplyControlStates();
}
