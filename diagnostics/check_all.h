#pragma once
// The check behind the check button: network (four probe sites pinged), DNS
// (the domain's address from the connection's own servers against a provider
// DNS server's) and DNS cache (the system resolver's address against the
// provider's). Runs on any thread and reports only through the view; every
// pause is a fixed wait on the calling thread.
#include <string>

#include "diag_views.h"
#include "program_key.h"

class CIcmpEcho;

enum class ProviderDnsOutcome { SavedUsable, Discovered, NoneUsable, NoCandidates };

// Finds a provider DNS server that resolves the provider's web host: the
// KorvelDNSServerIP saved under programKey first, then the addresses of the
// provider's DNS service from a random start (a usable one is saved there). server receives the server to
// use: the saved or discovered one, the last candidate tried (NoneUsable), or
// the saved value (NoCandidates; "" when it is not a dotted IPv4 address).
ProviderDnsOutcome FindProviderDnsServer(const std::string& programKey, std::string& server);

// One check of domain. Stages shown: 1 or 2, then 3 or 4, then 5 or 6; a
// failed stage ends the run (except a provider server that cannot be found,
// which shows 3 and goes on). CheckAllDone comes only after stage 5 or 6.
// Ends between steps once view.ShouldStop() answers true. programKey is the
// program's key (ProgramKeyPath), taken by the caller before the worker starts.
void CheckAllWorker(ICheckAllView& view, const CIcmpEcho& icmp, const std::string& domain,
                    const std::string& programKey);

// One details-list row for a compared answer: where it came from, the server
// asked and the address it gave (ANSI text).
std::string AnswerRowText(AnswerSource source, const std::string& server, const std::string& address);

constexpr const char* kProviderServerValue = "KorvelDNSServerIP";
