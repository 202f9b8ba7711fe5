/*
 * Lists the settings stored in a data folder and, on request, changes one of them first.
 * RunSettings parses the request, looks for the store file, takes the instance lock if there is a
 * change, and only then opens, writes and lists. The listing and the error messages go to separate
 * streams, so JSON output is not mixed with messages.
 */
#include "app/settings_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/instance_lock.h"
#include "platform/store.h"
#include "profile/preferences.h"

namespace app {

namespace fs = std::filesystem;

namespace {

void Print(const std::vector<common::Preferences::Row>& rows, bool json, std::ostream& out) {
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& r : rows) {
            nlohmann::json row = {{"key", r.key}, {"stored", r.stored}};
            if (r.isSwitch)
                row["value"] = r.value == 1;
            else
                row["value"] = r.value;
            if (!r.odd.empty()) row["storedValue"] = r.odd;
            list.push_back(row);
        }
        out << list.dump(2) << "\n";
        return;
    }
    size_t width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.key.size());
    for (const auto& r : rows) {
        // Pads to the longest key plus two: with a longest key of 10, a key of 5 is followed by 7
        // spaces.
        out << r.key << std::string(width + 2 - r.key.size(), ' ') << r.shown;
        if (!r.odd.empty())
            out << "  (stored " << r.odd << ", which does not fit: read as the default)";
        else if (!r.stored)
            out << "  (default)";
        out << "\n";
    }
}

}  // namespace

int RunSettings(const SettingsOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path file = o.dataDir / "settings.db";
    // Checked before anything is opened, so a wrong request touches nothing.
    std::optional<common::Preferences::Change> change;
    if (!o.set.empty()) {
        // Only the first = splits, so A=b=c gives key A and value b=c. An empty value passes here
        // and is left to Parse.
        const size_t eq = o.set.find('=');
        if (eq == std::string::npos || eq == 0) {
            err << "slots settings: --set takes KEY=VALUE (for example Turbo=on), not \"" << o.set
                << "\"\n";
            return 1;
        }
        try {
            change = common::Preferences::Parse(o.set.substr(0, eq), o.set.substr(eq + 1));
        } catch (const std::invalid_argument& e) {
            err << "slots settings: " << e.what() << "\n";
            return 1;
        }
    }
    std::error_code ec;
    // With the error_code overload a path that cannot be examined counts as no file instead of
    // throwing.
    if (!fs::is_regular_file(file, ec)) {
        // Opening would create a store: a mistyped folder must not become a new player's.
        err << "slots settings: no settings store at " << file.string()
            << "; name the data folder of a game that has been played\n";
        return 1;
    }
    // Declared outside the block so that a lock taken for a change is held until the function
    // returns, past the write and the listing. A plain listing takes none.
    std::unique_ptr<platform::InstanceLock> lock;
    if (change) {
        // A running game keeps its settings in memory and writes them back: a change made under
        // it would be lost or would fight the player's.
        std::string why;
        lock = platform::InstanceLock::Acquire(file, why);
        if (!lock) {
            err << "slots settings: " << why << "\n";
            return 1;
        }
    }
    try {
        auto store = platform::SettingsStore::OpenFile(file);
        // Writing first makes the listing show the new value. List finishes before Print starts,
        // so a StoreError from it leaves no half-printed output.
        if (change) common::Preferences::Write(*store, *change);
        Print(common::Preferences::List(*store), o.json, out);
    } catch (const platform::StoreError& e) {
        err << "slots settings: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

void AddSettingsCommand(CLI::App& cli) {
    auto* cmd = cli.add_subcommand("settings", "The player's settings of a data folder");
    // Shared with the callback, because CLI11 fills the options while parsing, after this function
    // has returned.
    auto o = std::make_shared<SettingsOptions>();
    cmd->add_option("--data-dir", o->dataDir, "Folder of the saved progress")->required();
    cmd->add_flag("--json", o->json, "Print the settings as a JSON array");
    cmd->add_option("--set", o->set, "Set one setting first, as KEY=VALUE (Turbo=on)");
    cmd->callback([o] {
        const int code = RunSettings(*o, std::cout, std::cerr);
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace app
