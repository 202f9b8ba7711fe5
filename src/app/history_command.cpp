/*
 * Prints the plays kept in a data folder's settings.db. The callback checks the count, RunHistory
 * loads the records, and they leave as one JSON array or as text through Line. Everything is read
 * before the first output, so a store error leaves the output stream empty.
 */
#include "app/history_command.h"

#include <CLI/CLI.hpp>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/number_options.h"
#include "platform/safe_file.h"
#include "platform/store.h"
#include "profile/play_record.h"

namespace app {

namespace fs = std::filesystem;

namespace {

std::string Amount(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v;
    return s.str();
}

std::string Line(const common::PlayRecord& p) {
    std::ostringstream s;
    s << "#" << p.id << "  " << common::FormatUtc(p.time) << " UTC  " << p.scene << "  "
      << Amount(p.lineBet) << " x " << p.lines << " lines  bet " << Amount(p.bet) << "  won "
      << Amount(p.won) << "  balance " << Amount(p.balanceBefore) << " -> "
      << Amount(p.balanceAfter);
    if (p.freeSpin) s << "  free spin";
    if (p.freeSpinsAwarded > 0)
        s << "  +" << p.freeSpinsAwarded
          << (p.freeSpinsAwarded == 1 ? " free spin" : " free spins");
    if (p.picks > 0) s << "  pick game " << Amount(p.pickCredit);
    // One step alone is no cascade: 3 steps print "2 cascades", 2 print "1 cascade". Testing the
    // size first also keeps the unsigned subtraction from wrapping on an empty list.
    if (p.steps.size() > 1)
        s << "  " << p.steps.size() - 1 << (p.steps.size() == 2 ? " cascade" : " cascades");
    return s.str();
}

}  // namespace

int RunHistory(const HistoryOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path file = o.dataDir / "settings.db";
    std::error_code ec;
    // The error_code overload does not throw, so a missing or unreachable folder gets the same
    // one-line message.
    if (!fs::is_regular_file(file, ec)) {
        // Opening would create a store: a support tool must not make one where there was none.
        err << "slots history: no settings store at " << platform::QuotedPath(file)
            << "; name the data folder of a game that has been played\n";
        return 1;
    }
    std::vector<common::PlayRecord> plays;
    try {
        auto store = platform::SettingsStore::OpenFile(file);
        plays = common::ReadHistory(*store, o.last);
    } catch (const platform::StoreError& e) {
        err << "slots history: " << e.what() << "\n";
        return 1;
    }
    if (o.json) {
        // Made an array explicitly: a default json value is null, and an empty history must print
        // as [].
        nlohmann::json list = nlohmann::json::array();
        for (const common::PlayRecord& p : plays)
            list.push_back(common::ToJson(p));
        out << list.dump(2) << "\n";
        return 0;
    }
    if (plays.empty()) out << "no plays yet\n";
    for (const common::PlayRecord& p : plays)
        out << Line(p) << "\n";
    return 0;
}

void AddHistoryCommand(CLI::App& cli) {
    auto* cmd = cli.add_subcommand("history", "The last settled plays of a data folder");
    // Shared with the callback because parsing writes and reads these values after this function
    // has returned.
    auto o = std::make_shared<HistoryOptions>();
    // Read as text and checked like every other number of the command line (app/number_options),
    // for the same one-line message and exit status.
    auto last = std::make_shared<std::string>(std::to_string(o->last));
    cmd->add_option("--data-dir", o->dataDir, "Folder of the saved progress")->required();
    cmd->add_flag("--json", o->json, "Print the plays as a JSON array");
    cmd->add_option(
           "--last", *last,
           "How many of the newest plays (1 to " + std::to_string(common::kPlaysKept) + ")")
        ->capture_default_str();
    cmd->callback([o, last] {
        try {
            // The range check comes before the narrowing to int. OptionError is not a parser
            // error, so it has to be converted here for Main to catch it.
            o->last = static_cast<int>(ParseWhole("--last", *last, 1, common::kPlaysKept));
        } catch (const OptionError& e) {
            std::cerr << "slots history: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        const int code = RunHistory(*o, std::cout, std::cerr);
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace app
