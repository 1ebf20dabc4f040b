// What the main window's workers run in the program: the diagnostics, and a
// login that asks the account service for the domain's rank.
#include <string>

#include "account_query.h"
#include "app_globals.h"
#include "check_all.h"
#include "host_list.h"
#include "dns_switch.h"
#include "link_check.h"
#include "main_window.h"
#include "ansi_text.h"
#include "diag_log.h"

namespace {

// The account query alone: the rank and service period, or the reason it failed.
void AccountQueryLogin(ILoginView& view) {
    std::string natDomain;
    const int kind = QueryUserRank(view.GetDomain(), natDomain);
    if (view.ShouldStop()) return;
    if (kind < 0) {
        WriteLog("QueryUserRank failed\n");
        view.ShowLoginFailed(UiText("查询失败"));
        if (g_bStartedByAutorun) view.SetReloginTimer();
        return;
    }
    // Without a tunnel a NAT account is served like a paid one.
    view.SetLoginKind(kind == 2 ? 1 : kind);
    view.ShowLoginResult();
}

}  // namespace

const MainWindowWorkers g_mainWindowWorkers = {
    &CheckAllWorker, &LinkCheckWorker, &AccountQueryLogin, &ProviderDnsWorker, &PublicDnsWorker, &RestoreDnsWorker,
    nullptr, nullptr, &ResolveDomainCached,
};
