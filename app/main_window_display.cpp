// CKRMainDlg: how results look. Every operation runs on the UI thread; the
// workers' views hand their calls here.
#include "main_window.h"

#include "ansi_text.h"

#include "check_all.h"
#include "layers_model.h"
#include "link_check.h"
#include "message_box.h"
#include "nat_flag.h"
#include "registry_store.h"
#include "app_globals.h"
#include "diag_log.h"
#include "uilib.h"

namespace {

// The passed and failed colours are shared by the stage results in ShowStageResult and by the
// agreement mark in AddLayerRow, so both pages colour a good or bad result alike.
const DWORD kPassedColor = 0xFF50D137;
const DWORD kFailedColor = 0xFFEF5D5D;
// Used only on highlighted rows of the details list; normal rows keep the template's colour.
const DWORD kHighlightColor = 0x00FF4200;
// LineWidth clamps every computed width to this; e.g. a 50-character domain at 7 per character
// would be 350 and is cut to 280.
const int kMaxLineWidth = 280;   // a long domain is cut by its label, not stretched past the panel

// One entry per check stage: the label that gets the result text, the picture control that
// animates while the stage runs, and the still image it returns to.
struct StageLook {
    const char* label;
    const char* picture;
    const char* still;
    const char* name;   // as the page and the support report call it (UTF-8)
};

// The controls of each stage, by CheckStageIndex.
const StageLook kStages[] = {
    {"label_check_result", "control_net_gif", "net.png", "网络连接"},
    {"label_dns_result", "control_dns_gif", "dns.png", "DNS解析"},
    {"label_dns_cache_result", "control_dns_cache_gif", "dns-cache.png", "DNS缓存"},
};
// Colour of the agreement mark when a layer's agreement is neither Agrees nor Differs.
const DWORD kNoOpinionColor = 0xFF646A73;
// Kept in the same order as kStages, since StartStageAnimation indexes both tables with one stage
// index.
const char* const kStageAnimations[] = {"net.gif", "dns.gif", "dns-cache.gif"};

// ShowLoginResult indexes this by the account rank. The names table below is sized from this one,
// so the two always have the same length.
const char* const kRankBadges[] = {"rank_free.png", "rank_vip.png", "rank_enterprise.png", "rank_personal.png",
                                   "",              "rank_nat.png", "rank_natmobile.png",  "rank_nat_yun.png"};
// What each badge's picture says, for screen readers.
const char* const kRankNames[sizeof(kRankBadges) / sizeof(kRankBadges[0])] = {
    "免费", "VIP", "企业", "个人", "", "NAT", "NAT移动", "NAT云"};

// Returns null for a null control or one without the "GifAnim" interface, so callers may pass any
// control and just test the result.
CGifUI* AsGif(CControlUI* control) {
    return control ? static_cast<CGifUI*>(control->GetInterface("GifAnim")) : nullptr;
}

// Width is length times perChar less minus, floored at zero and capped at kMaxLineWidth; e.g. 24
// characters at 7 with minus 10 gives 158.
int LineWidth(size_t length, int perChar, int minus = 0) {
    long width = static_cast<long>(length) * perChar - minus;
    if (width < 0) width = 0;
    return width > kMaxLineWidth ? kMaxLineWidth : static_cast<int>(width);
}

}  // namespace

// The record, applied: enabled and visible states, then the texts it decides.
// Controls already as the record says are left alone.
void CKRMainDlg::ApplyState() {
    // Without a root the window's markup is not loaded yet, so there are no controls to update.
    if (!m_PaintManager.GetRoot()) return;
    // Controls named in the record but missing from the page are skipped. States are applied
    // before texts.
    for (const ControlState& state : ControlStatesFor(m_state)) {
        CControlUI* control = FindControl(state.name);
        if (!control) continue;
        if (control->IsEnabled() != state.enabled) control->SetEnabled(state.enabled);
        if (control->IsVisible() != state.visible) control->SetVisible(state.visible);
    }
    for (const ControlText& text : ControlTextsFor(m_state)) {
        CControlUI* control = FindControl(text.name);
        if (control && control->GetText() != text.text) control->SetText(text.text);
    }
}

// A missing control is ignored, so callers need not check the page for it first.
void CKRMainDlg::SetLabel(const char* name, const std::string& text) {
    if (CControlUI* control = FindControl(name)) control->SetText(text);
}

// A stage or overall picture at rest: its still image, animation stopped.
void CKRMainDlg::SetStill(const char* name, const char* image) {
    CControlUI* control = FindControl(name);
    if (!control) return;
    control->SetBkImage(image);
    // Clearing the animation lets the background image just set show through; StartStageAnimation
    // does the reverse.
    if (CGifUI* gif = AsGif(control)) gif->SetGifImage("");
}

// The result line goes into m_vecCheckLines only when the label matches a kStages entry. That list
// is also filled by AddListRow and emptied by ResetCheckPage.
void CKRMainDlg::ShowStageResult(const char* label, bool passed) {
    for (const StageLook& look : kStages)
        if (std::string(look.label) == label) m_vecCheckLines.push_back(UiText(look.name) + UiText(passed ? "：正常" : "：异常"));
    CControlUI* control = FindControl(label);
    if (!control) return;
    control->SetText(UiText(passed ? "正常" : "异常"));
    control->SetTextColor(passed ? kPassedColor : kFailedColor);
}

void CKRMainDlg::StartStageAnimation(int stageIndex) {
    // An index outside the stage range is ignored rather than reading past kStages or
    // kStageAnimations.
    if (stageIndex < kStageNetwork || stageIndex >= kStageCount) return;
    CControlUI* control = FindControl(kStages[stageIndex].picture);
    if (CGifUI* gif = AsGif(control)) gif->SetGifImage(kStageAnimations[stageIndex]);
    // The background image is cleared so only the animation shows.
    if (control) control->SetBkImage("");
}

// kStageReset clears the page for a new run; a stage's report shows its result.
void CKRMainDlg::ShowCheckStage(int stage) {
    // Report codes outside kStageReset through kDnsCachePassed are ignored.
    if (stage < kStageReset || stage > kDnsCachePassed) return;
    if (stage == kStageReset) return ResetCheckPage();
    // StageOfReport maps the report code to its kStages row, and ReportPassed decides pass or
    // fail.
    const StageLook& look = kStages[StageOfReport(stage)];
    const bool passed = ReportPassed(stage);
    ShowStageResult(look.label, passed);
    SetStill(look.picture, look.still);
    // On any failure the overall picture warns and failedStage is set. ControlStatesFor then shows
    // the repair button, while recheck stays hidden. A pass of an earlier stage leaves the summary
    // at Checking; only the DNS cache stage's pass ends the run as Passed.
    if (!passed) {
        SetStill("control_gif", "det_warnning.png");
        m_state.failedStage = FailedStageOf(stage);
        m_state.checkSummary = CheckSummary::Failed;
        m_state.recheckShown = false;
    } else if (stage == kDnsCachePassed) {
        SetStill("control_gif", "det_ok.png");
        m_state.checkSummary = CheckSummary::Passed;
        m_state.recheckShown = true;
    }
}

// Gives every stage a blank label and its still picture, starts the overall checking animation,
// and empties both the details list and the recorded lines. It also returns the record to Checking
// with no failure, repair or recheck.
void CKRMainDlg::ResetCheckPage() {
    for (const StageLook& look : kStages) {
        SetLabel(look.label, "");
        SetStill(look.picture, look.still);
    }
    if (CControlUI* overall = FindControl("control_gif")) {
        overall->SetBkImage("");
        if (CGifUI* gif = AsGif(overall)) gif->SetGifImage("det_checking.gif");
    }
    ClearCheckDetails();
    m_vecCheckLines.clear();
    m_state.checkSummary = CheckSummary::Checking;
    m_state.failedStage = FailedStage::None;
    m_state.repair = RepairPhase::None;
    m_state.recheckShown = false;
}

void CKRMainDlg::ClearCheckDetails() {
    if (auto* list = static_cast<CListUI*>(FindControl("list_check_details"))) list->RemoveAll();
}

// One row of the check's details list, built from the row template (read once).
void CKRMainDlg::AddListRow(const std::string& text, bool bHighlight) {
    // The line is recorded even if no row can be built or attached below.
    m_vecCheckLines.push_back(text);
    // The first call parses "list_item.xml" into the builder. Later calls reuse the markup it
    // keeps, so the file is read once.
    CControlUI* row = m_cListBuilder.GetMarkup()->IsValid()
                          ? m_cListBuilder.Create(this, &m_PaintManager)
                          : m_cListBuilder.Create("list_item.xml", nullptr, this, &m_PaintManager);
    if (!row) return;
    CControlUI* content = m_PaintManager.FindSubControlByName(row, "label_content");
    auto* list = static_cast<CListUI*>(FindControl("list_check_details"));
    // A row that cannot be placed in the list is handed to the paint manager as an orphan instead
    // of being dropped.
    if (!content || !list) {
        m_PaintManager.AddOrphan(row);
        return;
    }
    content->SetText(text);
    content->SetFont(bHighlight ? kFontHighlight : kFontNormal);
    if (bHighlight) content->SetTextColor(kHighlightColor);
    list->Add(row);
}

void CKRMainDlg::ReportAnswer(AnswerSource source, const std::string& server, const std::string& address) {
    AddListRow(AnswerRowText(source, server, address), false);
}

void CKRMainDlg::SetLoginKind(LoginKind kind) {
    m_state.loginKind = kind;
}

void CKRMainDlg::ShowLoginResult(const AccountTerms& terms) {
    FinishStartup();   // the tray icon comes before any login result
    // The saved domain must be set before ShowDomainLine, which sizes and fills its line from
    // m_strSavedDomain.
    m_strSavedDomain = m_strDomain;
    WriteRegistryString(g_strRegistryPath.c_str(), "DefaultDomain", m_strSavedDomain);
    ShowDomainLine();
    m_state.loginRunning = false;
    m_state.reloginRunning = false;
    m_state.userRank = terms.rank;
    SetLabel("label_message0", "");
    SetLabel("label_message2", "");
    SelectPage("switch0", kPageLoggedIn);
    SelectPage("switch1", kPageHome);
    if (CControlUI* domain = FindControl("domain")) {
        domain->SetText(m_strDomain);
        // 7 units per character; e.g. a 12-character domain gets 84.
        domain->SetFixedWidth(LineWidth(m_strDomain.size(), 7));
    }
    const std::string period = "[" + terms.serviceStart + "--" + terms.serviceEnd + "]";
    if (CControlUI* time = FindControl("domain_time")) {
        time->SetText(period);
        time->SetFixedWidth(LineWidth(period.size(), 7, 10));
    }
    const int rank = terms.rank;
    CControlUI* upgrade = FindControl("btn_uptovip");
    // Rank 0 is offered the paid service and ranks 1 and 3 the enterprise service; other ranks
    // keep the button's current text. upgradeShown is cleared just below, so the button stays
    // hidden whatever its text.
    if (upgrade && (rank == 0 || rank == 1 || rank == 3))
        upgrade->SetText(UiText(rank == 0 ? "升级为付费服务" : "升级为企业服务"));
    m_state.upgradeShown = false;
    if (CControlUI* badge = FindControl("headImage")) {
        // Ranks outside the table get no badge image and an empty accessible name.
        const bool known = rank >= 0 && rank < (int)(sizeof(kRankBadges) / sizeof(kRankBadges[0]));
        badge->SetBkImage(known ? kRankBadges[rank] : "");
        badge->SetAttribute("accname", known ? UiText(kRankNames[rank]) : "");
    }
    // ShowMainLayout ends in ApplyState, so the record changes above reach the controls here.
    ShowMainLayout();
}

// The login page shows a failure only under the domain it belongs to: one
// typed over while the login ran is not that domain.
void CKRMainDlg::ShowLoginFailed(const std::string& text) {
    FinishStartup();   // the tray icon comes before any login result
    CControlUI* edit = FindControl("edit_domain");
    // With no edit control the failure is treated as the current domain's. If the edited text,
    // trimmed, differs from m_strDomain, label_message0 is cleared instead.
    const bool sameDomain = !edit || TrimDomainText(edit->GetText()) == m_strDomain;
    SetLabel("label_message0", sameDomain ? text : std::string());
    // The second message label gets the text whichever domain is typed.
    SetLabel("label_message2", text);
    m_state.loginRunning = false;
    SetNatFlag(0);
    // The login layout applies the record, so the cleared loginRunning re-enables the login
    // button.
    ShowLoginLayout();
}

void CKRMainDlg::ShowSubnetConflict() {
    FinishStartup();   // the tray icon comes before any login result
    ShowMessageBox(UiText("NimbexIP网段与本机IP网段冲突，请在动态域名客户端上切换网段后重新登录").c_str(), false, m_hWnd,
                   false, "", "", MessageBoxKind::Notice);
    // The message label is cleared, and the layout stays as it is.
    SetLabel("label_message0", "");
    m_state.loginRunning = false;
}

void CKRMainDlg::ShowDomainLine() {
    // 11 units per character, so domains of 26 or more characters reach the 280 cap.
    if (CControlUI* line = FindControl("layout_domain")) line->SetFixedWidth(LineWidth(m_strSavedDomain.size(), 11));
    SetLabel("label_domain", m_strSavedDomain);
}

namespace {

// Moves a floating control's left edge to left while keeping its width, e.g. a control from 300 to
// 320 moved to 280 ends at 300.
void PlaceAtLeft(CPaintManagerUI& pm, const char* name, int left) {
    CControlUI* control = pm.FindControl(name);
    if (!control) return;
    RECT pos = control->GetFloatPos();
    const int width = pos.right - pos.left;
    pos.left = left;
    pos.right = left + width;
    control->SetFloatPos(pos);
}

// The background is sized and pinned at the client origin, both as fixed size and float position.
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
    // Client size, background width, and the left edges of the minimize button, the close button
    // and the title.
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
    // ControlStatesFor uses mainLayout to show or hide the minimize button and the logo.
    m_state.mainLayout = layout.main;
    ApplyState();   // before centring: the layout's controls are shown or hidden
    CenterWindow();
}

void CKRMainDlg::ShowLoginLayout() {
    ApplyLayout(kLoginLayout);
}

void CKRMainDlg::ShowMainLayout() {
    ApplyLayout(kMainLayout);
}

void CKRMainDlg::ShowLinkCheckState(LinkCheckMode mode, const std::string& transcript, LinkVerdict verdict) {
    // While running, only the animation and the phase change; the transcript and verdict are kept
    // from the last finished run.
    if (mode == LinkCheckMode::Running) {
        CControlUI* picture = FindControl("checknetwork_gif");
        if (picture) picture->SetBkImage("");
        if (CGifUI* gif = AsGif(picture)) gif->SetGifImage("checknetwork.gif");
        m_state.linkPhase = LinkCheckPhase::Running;
        return;
    }
    SetStill("checknetwork_gif", "checknetwork.png");
    SetLabel("text_checknatwork_end2", transcript);
    // The transcript is kept besides being shown. ControlTextsFor builds the verdict line from
    // linkVerdict once the phase is Finished.
    m_strLinkTranscript = transcript;
    m_state.linkPhase = LinkCheckPhase::Finished;
    m_state.linkVerdict = verdict;
}

// The layers list: one row per layer from its template (read once), its
// agreement coloured as the stages' results are.
void CKRMainDlg::ShowLayers(const std::vector<LayerRow>& rows) {
    auto* list = static_cast<CListUI*>(FindControl("list_layers"));
    // Without the list nothing is cleared or built.
    if (!list) return;
    list->RemoveAll();
    // One reference is computed from all rows, so every row's agreement is judged against the same
    // addresses.
    const std::vector<std::string> reference = ReferenceAddresses(rows);
    for (const LayerRow& row : rows) AddLayerRow(row, reference);
}

void CKRMainDlg::AddLayerRow(const LayerRow& row, const std::vector<std::string>& reference) {
    // Built like the details rows: "layers_item.xml" is parsed on the first call and the builder's
    // markup is reused after that.
    CControlUI* item = m_cLayerRowBuilder.GetMarkup()->IsValid()
                           ? m_cLayerRowBuilder.Create(this, &m_PaintManager)
                           : m_cLayerRowBuilder.Create("layers_item.xml", nullptr, this, &m_PaintManager);
    if (!item) return;
    auto* list = static_cast<CListUI*>(FindControl("list_layers"));
    if (!list) {
        m_PaintManager.AddOrphan(item);
        return;
    }
    const Agreement agreement = RowAgreement(row, reference);
    // A negative bounded TTL leaves the remaining-time label empty.
    const long ttl = BoundedTtl(row.ttl);
    // The second line says what the first has no room for: the hosts line as
    // written, the server asked, and for the provider's the name asked.
    std::string detail = row.line > 0 ? row.note : row.server.empty() ? std::string("-") : row.server;
    const bool provider = row.kind == LayerKind::ProviderServer && !row.origin.empty();
    if (provider) detail += "  " + row.origin;
    // The provider's origin is cleared from the copy used for the name, so it appears only on the
    // detail line and not twice.
    LayerRow named = row;
    if (provider) named.origin.clear();
    const struct {
        const char* name;
        std::string text;
    } parts[] = {
        {"label_layer", LayerNameText(named)},
        {"label_layer_answer", LayerAnswerText(row)},
        {"label_layer_agree", AgreementText(agreement)},
        {"label_layer_server", detail},
        {"label_layer_ttl", ttl < 0 ? std::string() : UiText("剩余") + RemainingTimeText(ttl)},
    };
    for (const auto& part : parts)
        if (CControlUI* label = m_PaintManager.FindSubControlByName(item, part.name)) label->SetText(part.text);
    // Agrees takes the passed colour, Differs the failed colour, and anything else the neutral
    // colour.
    if (CControlUI* mark = m_PaintManager.FindSubControlByName(item, "label_layer_agree"))
        mark->SetTextColor(agreement == Agreement::Agrees    ? kPassedColor
                           : agreement == Agreement::Differs ? kFailedColor
                                                             : kNoOpinionColor);
    list->Add(item);
}
