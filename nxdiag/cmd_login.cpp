// nxdiag login DOMAIN and nxdiag machine-id. The tunnel of a NAT account is
// not started here: that would install the adapter and hold the NAT flag.
#include <string>

#include "account_query.h"
#include "account_state.h"
#include "ansi_text.h"
#include "cmd_account.h"
#include "cmd_login.h"
#include "domain_rules.h"
#include "login_decision.h"
#include "login_view.h"
#include "login_worker.h"
#include "machine_identity.h"
#include "nxdiag_commands.h"
#include "program_key.h"

const char kLoginUsage[] = "DOMAIN";

namespace {

// Prints what the window would show. The NAT hint is printed and not confirmed.
class CConsoleLoginView : public ILoginView {
public:
    explicit CConsoleLoginView(std::string domain) : m_strDomain(std::move(domain)) {}
    // The domain is the command's argument as given, with no length check on this path.
    std::string GetDomain() override { return m_strDomain; }
    void SetLoginKind(LoginKind) override {}
    void ShowLoginResult(const AccountTerms&) override {}
    void ShowLoginFailed(const std::string& text) override { PrintText("failed: %s\n", text.c_str()); }
    void ShowSubnetConflict() override {}
    // Every notice counts as declined, whatever it asks.
    bool ShowNotice(const std::string& text) override {
        PrintText("notice: %s\n", text.c_str());
        return false;
    }
    void SetReloginTimer() override {}
    bool IsNatFlagSet() override { return false; }  // the NAT steps are not run here
    void SetNatFlag(int) override {}

private:
    std::string m_strDomain;
};

}  // namespace

int RunLogin(int argc, char** argv) {
    if (argc != 2) return PrintUsage({"login", kLoginUsage, RunLogin});
    CConsoleLoginView view(argv[1]);
    // The provider servers are filled before the domain check. The count printed is the size of a
    // copy of that list.
    FillProviderServers();
    PrintText("servers: %d\n", (int)ProviderServersCopy().size());

    DomainCheckSettings settings;
    settings.registryPath = ProgramKeyPath();
    // The OEM setting is read from the same program key that the settings carry.
    settings.oemVendor = IsOemVendor(settings.registryPath);
    std::string message;
    // A refusal shows the check's message through the view, then exits 1 with the domain named on
    // stderr.
    if (!CheckDomainResolution(view.GetDomain(), &view, message, settings)) {
        PrintText("domain check: refused\n");
        view.ShowLoginFailed(message);
        return PrintError("the domain check refused %s", view.GetDomain().c_str());
    }
    PrintText("domain check: passed\n");

    std::string natDomain;
    // QueryUserRank fills natDomain and returns the account result. -1 is a failed query, and 2 is
    // the case that comes with a NAT domain.
    int rank = QueryUserRank(view.GetDomain(), natDomain);
    PrintText("account: %d (%s)\n", rank, AccountResultMeaning(rank));
    if (rank == -1) {
        // The failure text goes through UiText, as the window would show it, before the English
        // error line.
        view.ShowLoginFailed(UiText(u8"查询失败"));
        return PrintError("the account query failed");
    }
    // g_nUserRank and the service dates are globals, printed as they stand after the query.
    PrintText("rank: %d\n", g_nUserRank);
    PrintText("service: %s -- %s\n", g_szServiceStart, g_szServiceEnd);
    if (rank == 2) PrintText("nat domain: %s (the tunnel is not started by nxdiag)\n", natDomain.c_str());
    return 0;
}

int RunMachineId(int argc, char**) {
    if (argc != 1) return PrintUsage({"machine-id", "", RunMachineId});
    // The keys are made first. The identity lines below read g_machineIdentity after that call.
    TunnelKeys keys = MachineTunnelKeys("");
    PrintText("disk serial: %s\n", g_machineIdentity.szDiskSerial);
    PrintText("disk model: %s\n", g_machineIdentity.szDiskModel);
    PrintText("adapters: %s\n", g_machineIdentity.szAdapterAddresses);
    PrintText("machine key: %s\n", keys.machineKey.c_str());
    PrintText("login key: %s\n", keys.loginKey.c_str());
    return 0;
}
