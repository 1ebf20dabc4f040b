#pragma once
// Reading the resolution layers of a domain from the machine, and the fix of
// the layer a verdict names. Blocking; run on a worker thread. They touch no
// UI: the caller shows the rows (layers_model.h gives the texts).
#include <string>
#include <vector>

#include "hosts_file.h"
#include "layers_model.h"

// The public resolver of the DNS page, asked directly as one more layer.
constexpr const char* kPublicResolverAddress = "114.114.114.114";
// The longest one layer is waited for; a query still running then is left
// to end by itself and its row reads as silent.
constexpr unsigned long kLayerQueryBoundMs = 4000;

// Every layer of domain, in table order: the hosts file's lines (one row
// each, or one row saying there is none or why it cannot be read), the system
// resolver as a program asks it, each server of the active connection
// (static or from DHCP), the provider's DNS service addresses and name
// servers, the public resolver. The resolver and the connection's server
// list are read before any server is asked directly.
std::vector<LayerRow> ReadLayers(const std::string& domain, unsigned long boundMs = kLayerQueryBoundMs);

enum class LayerFixOutcome { Fixed, NoRights, Failed, NothingToDo };

struct LayerFixReport {
    LayerFixOutcome outcome = LayerFixOutcome::NothingToDo;
    std::string text;  // what happened, for the user (ANSI)
};

// The fix the verdict offers: the hosts lines of StaleHostsLines commented
// out (with a backup beside the file, then the cache flushed), the provider
// DNS switch, or the cache flush. Nothing for the other verdicts. Read the
// layers again after it.
// programKey is the program's key (the provider switch's saved server).
LayerFixReport FixStaleLayer(const std::string& domain, const std::vector<LayerRow>& rows,
                             const LayersVerdict& verdict, const std::string& programKey);
// The fix's button text for a verdict (ANSI); "" when there is nothing to fix.
std::string LayerFixButtonText(StaleLayer layer);

// The lines the hosts fix comments out, as the rows show them: each hosts
// line that gives the domain another address than the provider's. The fix
// changes exactly these, and only while the file still holds them where they
// were read; otherwise it changes nothing and says the file changed.
std::vector<HostsLine> StaleHostsLines(const std::vector<LayerRow>& rows);
// What a hosts fix of lines did, in the user's words: each result has its
// own text, and every text after a copy was made names it.
LayerFixReport HostsFixReport(HostsFixResult result, const std::vector<HostsLine>& lines,
                              const std::string& backupPath);
