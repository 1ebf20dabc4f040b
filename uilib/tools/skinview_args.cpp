/*
 * Turns the skinview argument list into a SkinViewArgs. Options are read as flag and value pairs.
 * --zip and --file fill the two paths, and every other known flag appends one SkinViewChange in
 * the order given.
 */
#include "skinview_args.h"

namespace {

bool SplitPair(const std::string& text, std::string& name, std::string& value)
{
    size_t eq = text.find('=');
    // An empty name is refused: "=3" has eq 0 and fails, while "TAB=" passes with an empty value.
    if (eq == std::string::npos || eq == 0) return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

}  // namespace

bool ParseSkinViewArgs(const std::vector<std::string>& args, SkinViewArgs& out, std::string& error)
{
    // Resets out so nothing from an earlier call survives into this parse.
    out = SkinViewArgs();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        // Every option takes exactly one value, so a trailing flag with nothing after it fails
        // here, before the option is even looked up.
        if (i + 1 >= args.size()) {
            error = "missing value after " + opt;
            return false;
        }
        const std::string& value = args[++i];
        SkinViewChange change;
        if (opt == "--zip") {
            // The continue skips the push below, so a repeated --zip or --file keeps the last
            // value and adds no change.
            out.zipPath = value;
            continue;
        } else if (opt == "--file") {
            out.file = value;
            continue;
        } else if (opt == "--select" || opt == "--text") {
            change.kind = opt == "--select" ? SkinViewChange::Select : SkinViewChange::Text;
            if (!SplitPair(value, change.name, change.value)) {
                error = opt + " needs NAME=VALUE";
                return false;
            }
        } else if (opt == "--size") {
            change.kind = SkinViewChange::Size;
            change.value = value;
        } else if (opt == "--hide" || opt == "--show") {
            change.kind = opt == "--hide" ? SkinViewChange::Hide : SkinViewChange::Show;
            change.name = value;
        } else {
            error = "unknown option " + opt;
            return false;
        }
        out.changes.push_back(change);
    }
    // Checked only after the loop, so the two paths may appear anywhere among the changes.
    if (out.zipPath.empty() || out.file.empty()) {
        error = "--zip and --file are required";
        return false;
    }
    return true;
}
