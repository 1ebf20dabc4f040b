#pragma once
// The link check: the domain resolved, pinged four times, a transcript in the
// style of the system's ping and a verdict. Runs on any thread and reports
// through the view; pauses are fixed waits on the calling thread.
#include <string>

#include "diag_views.h"

class CIcmpEcho;

// Shows the running state, pings, then shows the transcript. Ends between
// echoes once view.ShouldStop() answers true (the finished state is not shown).
void LinkCheckWorker(ILinkCheckView& view, const CIcmpEcho& icmp, const std::string& domain);

// The transcript's lines (ANSI text, each ending in a line feed but the last).
std::string LinkCheckHeaderLine(const std::string& domain, const std::string& address);
std::string LinkCheckTimeoutLine();
// ttl as Ping returned it; roundTripMs 0 gives the "<1ms" form.
std::string LinkCheckReplyLine(const std::string& address, int bytes, unsigned long roundTripMs, int ttl);
std::string LinkCheckClosingLine(const std::string& address);

// The verdict line shown under the transcript.
std::string LinkCheckVerdictText(LinkVerdict verdict);
