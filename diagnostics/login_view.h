#pragma once
// What the login tells the window it runs for. The main window implements this
// view by handing every call to its UI thread; the calls that wait (the
// notices) return once the user has closed the box. nxdiag prints instead.
#include <string>

// What the account query made of the login: it decides what the window's
// remote assistance and exit do.
enum class LoginKind { Free = 0, Paid = 1, Nat = 2 };

// What the window shows of a logged-in account: the reply's rank code (its
// badge and upgrade offer) and the service period.
struct AccountTerms {
    int rank = 0;
    std::string serviceStart;
    std::string serviceEnd;
};

class ILoginView {
public:
    virtual ~ILoginView() = default;
    // The domain the login is for.
    virtual std::string GetDomain() = 0;
    // The account query's result, kept by the window.
    virtual void SetLoginKind(LoginKind kind) = 0;
    virtual void ShowLoginResult(const AccountTerms& terms) = 0;
    virtual void ShowLoginFailed(const std::string& text) = 0;
    // The subnet-conflict notice; waits for the user.
    virtual void ShowSubnetConflict() = 0;
    // A plain notice over the window (no links); waits for the user and
    // answers true when the user confirmed.
    virtual bool ShowNotice(const std::string& text) = 0;
    // Arms the relogin timer on the window's own thread.
    virtual void SetReloginTimer() = 0;
    // The NAT flag shared with the provider's client, through the window's
    // own flag object: true when it reads 1; writing 1 marks a NAT login of
    // this program, 0 ends it.
    virtual bool IsNatFlagSet() = 0;
    virtual void SetNatFlag(int value) = 0;
    // True once the login should end early (its window is going away).
    virtual bool ShouldStop() { return false; }
};
