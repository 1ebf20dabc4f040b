#pragma once
// A login view that records every call as one line (texts in UTF-8) and
// answers notices as told; the login may be asked to stop once a condition on
// the lines holds.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "login_view.h"
#include "nat_flag.h"

class CRecordingLoginView : public ILoginView {
public:
    explicit CRecordingLoginView(std::string domain = std::string()) : m_strDomain(std::move(domain)) {}
    ~CRecordingLoginView() override { ReleaseNatFlag(natFlag); }

    AccountTerms shownTerms;   // what the last result carried

    std::string GetDomain() override { return m_strDomain; }
    void SetLoginKind(LoginKind kind) override { Record("kind " + std::to_string(static_cast<int>(kind))); }
    void ShowLoginResult(const AccountTerms& terms) override {
        shownTerms = terms;
        Record("result");
    }
    void ShowLoginFailed(const std::string& text) override { Record("failed " + AnsiToUtf8(text)); }
    void ShowSubnetConflict() override { Record("conflict"); }
    bool ShowNotice(const std::string& text) override {
        Record("notice " + AnsiToUtf8(text));
        return confirmNotices;
    }
    void SetReloginTimer() override { Record("relogin"); }
    // As the window does, on its own flag object (created on first use).
    bool IsNatFlagSet() override { return ::IsNatFlagSet(natFlag); }
    void SetNatFlag(int value) override {
        if (!natFlag) ::IsNatFlagSet(natFlag);
        ::SetNatFlag(natFlag, value);
    }
    bool ShouldStop() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return stopWhen && stopWhen(m_lines);
    }

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    int Count(const std::string& line) {
        int count = 0;
        for (const std::string& each : Lines()) count += each == line;
        return count;
    }

    bool confirmNotices = false;
    CNatFlag* natFlag = nullptr;
    std::function<bool(const std::vector<std::string>&)> stopWhen;

private:
    void Record(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::string m_strDomain;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
