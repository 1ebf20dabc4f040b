#pragma once
// Reading the resolution layers of a domain from the machine, and the fix of
// the layer a verdict names. Blocking; run on a worker thread. They touch no
// UI: the caller shows the rows (layers_model.h gives the texts).
#include <string>
#include <vector>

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

// The fix the verdict offers: a hosts line commented out (with a backup
// beside the file, then the cache flushed), the provider DNS switch, or the
// cache flush. Nothing for the other verdicts. Read the layers again after it.
// programKey is the program's key (the provider switch's saved server).
LayerFixReport FixStaleLayer(const std::string& domain, const std::vector<LayerRow>& rows,
                             const LayersVerdict& verdict, const std::string& programKey);
// The fix's button text for a verdict (ANSI); "" when there is nothing to fix.
std::string LayerFixButtonText(StaleLayer layer);
