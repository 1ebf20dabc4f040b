#pragma once
// The domain rules on plain text: the character rule, the provider's
// suffixes and name servers, an own domain's parent zone, the NAT hint's
// prefix and the probe name. No platform calls here.
#include <string>

// Letters, digits, "-" and "." only, no "..", at most 253 characters and no
// label longer than 63. The empty domain passes.
bool PassesCharacterRule(const std::string& domain);
// Longer than 10 characters and ending in one of the provider's suffixes
// (exact case).
bool IsProviderDomain(const std::string& domain);
// The text after the first dot (the whole domain without one); "" when that
// holds no dot, so an own domain needs two dots.
std::string OwnDomainParent(const std::string& domain);
bool IsProviderNameServer(const std::string& name);
// Leading decimal digits of a registry text; anything else reads as 0.
int LeadingNumber(const std::string& text);
// The unregistered probe under the org suffix, or the net suffix when the
// KorvelDomainSuffix text reads as 1.
std::string ProbeName(const std::string& suffixSetting);
// The label before the org suffix when an org domain resolved to a private
// 10. or 172. address; "" when no NAT hint applies.
std::string NatHintPrefix(const std::string& domain, const std::string& address);
