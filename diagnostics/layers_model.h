#pragma once
// The resolution layers of one domain side by side and what to make of them:
// which layer holds another address than the provider's, what to do about it,
// and the texts of the table and the verdict (ANSI, through UiText). Plain
// data only; layers_read.h fills the rows from the machine.
#include <string>
#include <vector>

// In the order the table shows them.
enum class LayerKind { HostsFile, Resolver, ConnectionServer, ProviderServer, PublicResolver };

enum class LayerState {
    Answer,      // addresses given (a hosts line: its one address)
    NoRecord,    // the layer has nothing for the domain (no hosts line, no A record)
    Silent,      // no answer within the bound, or the server cannot be reached
    Unreadable,  // the hosts file is too large or cannot be read; no active connection
    Failed,      // the server answered with a failure (SERVFAIL, refused), not a record
};

struct LayerRow {
    LayerKind kind = LayerKind::Resolver;
    std::string server;  // the address asked; "" for the hosts file and the resolver
    std::string origin;  // connection server: "static" or "dhcp"; provider: the name asked
    LayerState state = LayerState::NoRecord;
    std::vector<std::string> addresses;
    long ttl = -1;       // seconds the answer may be kept; -1 where the layer gives none
    int line = 0;        // hosts file: the line's number
    std::string note;    // hosts file: the line as written, or why it could not be read
};

enum class Agreement { Agrees, Differs, NoOpinion };

// The reference: every address the provider's rows answered, in row order,
// once each (empty when none answered). Servers that rotate a set of
// addresses give different parts of it; together they give the set.
std::vector<std::string> ReferenceAddresses(const std::vector<LayerRow>& rows);
// An answer agrees when each of its addresses is among the reference's
// (AddressesWithin, the check's rule too). The resolver and the connection's
// servers are what the machine resolves through: without a record (a negative
// answer held on to), silent or failing they do not agree. Hosts rows without
// a line, rows that could not be read, silent provider and public servers, and
// every row without a reference have no opinion.
Agreement RowAgreement(const LayerRow& row, const std::vector<std::string>& reference);

// What the verdict names. A resolver answer that a connection server explains
// (stale, or no answer at all) is put on the server: flushing would fetch it
// again. One that a layer which could not be read may explain is put on that
// layer, with no fix: fixing another layer would leave it as it is.
enum class StaleLayer { None, HostsFile, ConnectionServer, ResolverCache, PublicResolver, NoReference, Unreadable };

struct LayersVerdict {
    StaleLayer layer = StaleLayer::None;
    int row = -1;  // the row named; -1 for None and NoReference
};

// Order: no reference; a hosts line; the connection's first server that
// answers (the one the resolver uses), or its first server when none answers;
// the resolver (put on a hosts file or connection list that could not be read,
// when there is one); the public resolver; otherwise every layer agrees.
LayersVerdict DecideVerdict(const std::vector<LayerRow>& rows);

// nxdiag layers' exit codes, one per kind (its usage text lists them): 0 none,
// 10 hosts file, 11 connection server, 12 resolver cache, 13 public resolver,
// 14 no reference, 15 a layer that could not be read.
int LayersExitCode(StaleLayer layer);

// How long a cached answer may still be kept: the TTL, capped at the day the
// system's resolver cache keeps an answer at most. -1 stays -1.
long BoundedTtl(long ttl);
// "5分钟0秒", "45秒", "1小时2分钟" (ANSI); "" for -1.
std::string RemainingTimeText(long seconds);

// Table texts (ANSI): the layer's name, its answer, agreement.
std::string LayerNameText(const LayerRow& row);
std::string LayerAnswerText(const LayerRow& row);
std::string AgreementText(Agreement agreement);
// The whole table, one row per line (CRLF), with a header line.
std::string LayersTableText(const std::vector<LayerRow>& rows);
// The verdict in plain Chinese (ANSI): the layer named, the addresses, the
// remaining time where there is one, and the fix on offer.
std::string VerdictText(const std::string& domain, const std::vector<LayerRow>& rows,
                        const LayersVerdict& verdict);
