#pragma once
// What the login tells the window it runs for. The main window implements this
// view by handing every call to its UI thread; the calls that wait (the
// notices) return once the user has closed the box. nxdiag prints instead.
#include <string>

class ILoginView {
public:
    virtual ~ILoginView() = default;
    // The domain the login is for.
    virtual std::string GetDomain() = 0;
    // The account query's result (0 free, 1 paid, 2 NAT), kept by the window.
    virtual void SetLoginKind(int rank) = 0;
    virtual void ShowLoginResult() = 0;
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
