/*
 * Writes plays, free-spin states and totals as JSON text and checks them field by field when they
 * are read back. The reader helpers carry the JSON path down through nested objects, and Bad turns
 * it into the message of a PlayRecordError. ParsePlay and ParseFreeSpins let that error out to
 * their caller, while ReadHistory, ReadTotals and PendingPlayScene catch it and go on without the
 * bad value. Writers and readers share their field names as plain literals, so a renamed field
 * must change on both sides, and a newly required one makes records already stored unreadable.
 */
#include "profile/play_record.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/log.h"
#include "platform/store.h"
#include "profile/stored_keys.h"
#include "rules/config_bounds.h"

namespace common {

using nlohmann::json;

namespace {

// A kind other than Reel is written as "drop", and PlayFromJson accepts just these two words, so a
// further kind needs its name in both places.
const char* KindName(MachineKind k) {
    return k == MachineKind::Reel ? "reel" : "drop";
}

json LineJson(const PaidLine& l) {
    return {{"line", l.line},
            {"cells", l.cells},
            {"run", l.runLength},
            {"credit", ToHundredths(l.credit)},
            {"bonus", l.bonus}};
}

json StepJson(const PlayStep& s) {
    json lines = json::array();
    for (const PaidLine& l : s.lines)
        lines.push_back(LineJson(l));
    return {{"window", s.window},
            {"lines", lines},
            {"credit", ToHundredths(s.credit)},
            {"scatters", s.scatters}};
}

// Field readers: each names the JSON path of what it could not use.
[[noreturn]] void Bad(const std::string& path, const std::string& what) {
    throw PlayRecordError(path + ": " + what);
}

// Returns a reference into `j`, so `j` must outlive the result. An empty `path` means the root: a
// missing field there reads "id: missing", one inside a step "steps[1].window: missing".
const json& Field(const json& j, const std::string& path, const char* name) {
    if (!j.is_object()) Bad(path, "expected an object");
    auto it = j.find(name);
    if (it == j.end()) Bad(path.empty() ? name : path + "." + name, "missing");
    return *it;
}

std::string Join(const std::string& path, const char* name) {
    return path.empty() ? name : path + "." + name;
}

int64_t Int(const json& j, const std::string& path, const char* name, int64_t min, int64_t max) {
    const json& v = Field(j, path, name);
    // The JSON library keeps 3.0 as a floating-point number, so it is refused here although it is
    // whole; signed and unsigned integers both pass.
    if (!v.is_number_integer()) Bad(Join(path, name), "expected a whole number");
    // A count past INT64_MAX would read back as a negative number.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        Bad(Join(path, name), "expected at most " + std::to_string(INT64_MAX));
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max)
        Bad(Join(path, name), "expected " + std::to_string(min) + " to " + std::to_string(max) +
                                  ", got " + std::to_string(n));
    return n;
}

// Records of earlier versions hold amounts that went through a float (526.7999877929688 for
// 526.80): every amount reads as the hundredth it stands for.
Coins Amount(const json& j, const std::string& path, const char* name) {
    const json& v = Field(j, path, name);
    if (!v.is_number()) Bad(Join(path, name), "expected a number");
    const double d = v.get<double>();
    // The sign is tested on the number as stored, before rounding, so -0.001 is refused.
    if (!std::isfinite(d) || d < 0) Bad(Join(path, name), "expected an amount of 0 or more");
    return ToHundredths(d);
}

bool Flag(const json& j, const std::string& path, const char* name) {
    const json& v = Field(j, path, name);
    if (!v.is_boolean()) Bad(Join(path, name), "expected true or false");
    return v.get<bool>();
}

std::string Text(const json& j, const std::string& path, const char* name) {
    const json& v = Field(j, path, name);
    if (!v.is_string()) Bad(Join(path, name), "expected a text");
    return v.get<std::string>();
}

const json& Array(const json& j, const std::string& path, const char* name) {
    const json& v = Field(j, path, name);
    if (!v.is_array()) Bad(Join(path, name), "expected a list");
    return v;
}

std::string At(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::vector<int> Kinds(const json& list, const std::string& path) {
    std::vector<int> out;
    for (size_t i = 0; i < list.size(); ++i) {
        // An unsigned number past INT64_MAX comes out of get<int64_t> negative, so the lower bound
        // refuses it as well. The int read below is thus always from 0 to 1000.
        if (!list[i].is_number_integer() || list[i].get<int64_t>() < 0 ||
            list[i].get<int64_t>() > 1000)
            Bad(At(path, i), "expected a symbol kind (a whole number from 0)");
        out.push_back(list[i].get<int>());
    }
    return out;
}

PaidLine LineFrom(const json& j, const std::string& path) {
    PaidLine l;
    l.line = static_cast<int>(Int(j, path, "line", 0, 1000));
    const json& cells = Array(j, path, "cells");
    // This test must come before the loop: PaidLine::cells is a fixed array of five, and indexing
    // a const JSON array past its end is not checked.
    if (cells.size() != 5) Bad(Join(path, "cells"), "expected five cells");
    for (size_t i = 0; i < 5; ++i) {
        if (!cells[i].is_number_integer() || cells[i].get<int64_t>() < 0 ||
            cells[i].get<int64_t>() > 63)
            Bad(At(Join(path, "cells"), i), "expected a window cell");
        l.cells[i] = cells[i].get<int>();
    }
    l.runLength = static_cast<int>(Int(j, path, "run", 0, 5));
    l.credit = Amount(j, path, "credit");
    l.bonus = Flag(j, path, "bonus");
    return l;
}

PlayStep StepFrom(const json& j, const std::string& path) {
    PlayStep s;
    const std::string windowPath = Join(path, "window");
    s.window = Kinds(Array(j, path, "window"), windowPath);
    if (s.window.size() != 15) Bad(windowPath, "expected 15 cells");
    const json& lines = Array(j, path, "lines");
    // No machine has more lines than a scene may configure; the recall panel draws each.
    if (lines.size() > bounds::kMaxLines)
        Bad(Join(path, "lines"), "expected at most " + std::to_string(bounds::kMaxLines) +
                                     " paid lines, got " + std::to_string(lines.size()));
    // The path grows with each level, so a bad fourth cell in the second line of the first step is
    // reported as "steps[0].lines[1].cells[3]: ...".
    for (size_t i = 0; i < lines.size(); ++i)
        s.lines.push_back(LineFrom(lines[i], At(Join(path, "lines"), i)));
    s.credit = Amount(j, path, "credit");
    s.scatters = static_cast<int>(Int(j, path, "scatters", 0, 15));
    return s;
}

}  // namespace

// Amounts are written as the hundredths they hold, whatever arithmetic made them.
json ToJson(const PlayRecord& p) {
    json steps = json::array();
    for (const PlayStep& s : p.steps)
        steps.push_back(StepJson(s));
    json j = {{"id", p.id},
              {"time", p.time},
              {"scene", p.scene},
              {"machine", KindName(p.kind)},
              {"betIndex", p.betIndex},
              {"lineBet", ToHundredths(p.lineBet)},
              {"lines", p.lines},
              {"bet", ToHundredths(p.bet)},
              {"freeSpin", p.freeSpin},
              {"steps", steps},
              {"paidSteps", p.paidSteps},
              {"freeSpinsAwarded", p.freeSpinsAwarded},
              {"tempScatter", p.tempScatter},
              {"picks", p.picks},
              {"pickCredit", ToHundredths(p.pickCredit)},
              {"won", ToHundredths(p.won)},
              {"balanceBefore", ToHundredths(p.balanceBefore)},
              {"balanceAfter", ToHundredths(p.balanceAfter)},
              {"random", p.random},
              {"settled", p.settled}};
    // Written only when the play has a pick game, and PlayFromJson takes its absence as none. It
    // is the one optional field of a play: the reader requires all those above.
    if (p.pickGame) {
        j["pickGame"] = {{"arrangement", p.pickGame->arrangement},
                         {"picked", p.pickGame->picked},
                         {"picks", p.pickGame->picks},
                         {"owed", ToHundredths(p.pickGame->owed)}};
    }
    return j;
}

// Stops at the first field that fails, in the order below, and returns a record only when all have
// passed, so a caller never sees a half-filled one. Some bounds come from fields read earlier, so
// the order of the reads matters.
PlayRecord PlayFromJson(const json& j) {
    PlayRecord p;
    const std::string root;
    p.id = Int(j, root, "id", 1, kMaxPlayCount);
    // Before 1970 is a time too: a machine whose clock battery died stamps its plays so.
    p.time = Int(j, root, "time", INT64_MIN, INT64_MAX);
    p.scene = Text(j, root, "scene");  // empty: a machine built without a scene file (tests)
    // Bounded as the scene files are: the recall panel shows the name.
    if (p.scene.size() > bounds::kMaxTextLength)
        Bad("scene", "expected a name of at most " + std::to_string(bounds::kMaxTextLength) +
                         " characters, got " + std::to_string(p.scene.size()));
    const std::string machine = Text(j, root, "machine");
    if (machine == "reel")
        p.kind = MachineKind::Reel;
    else if (machine == "drop")
        p.kind = MachineKind::Drop;
    else
        Bad("machine", "expected \"reel\" or \"drop\", got \"" + machine + "\"");
    p.betIndex = static_cast<int>(Int(j, root, "betIndex", 0, 1000));
    p.lineBet = Amount(j, root, "lineBet");
    p.lines = static_cast<int>(Int(j, root, "lines", 1, 1000));
    p.bet = Amount(j, root, "bet");
    p.freeSpin = Flag(j, root, "freeSpin");
    const json& steps = Array(j, root, "steps");
    if (steps.empty()) Bad("steps", "expected at least one window");
    for (size_t i = 0; i < steps.size(); ++i)
        p.steps.push_back(StepFrom(steps[i], At("steps", i)));
    // The steps are read first because their number is the upper bound here: with three steps, 0
    // to 3 are accepted, and 3 means that all of them are paid.
    p.paidSteps =
        static_cast<int>(Int(j, root, "paidSteps", 0, static_cast<int64_t>(steps.size())));
    p.freeSpinsAwarded = static_cast<int>(Int(j, root, "freeSpinsAwarded", 0, 1000));
    p.tempScatter = static_cast<int>(Int(j, root, "tempScatter", 0, 1000));
    p.picks = static_cast<int>(Int(j, root, "picks", 0, 1000));
    p.pickCredit = Amount(j, root, "pickCredit");
    p.won = Amount(j, root, "won");
    p.balanceBefore = Amount(j, root, "balanceBefore");
    p.balanceAfter = Amount(j, root, "balanceAfter");
    p.random = Text(j, root, "random");
    p.settled = Flag(j, root, "settled");
    // `j` is known to be an object by now, since the first field read refuses anything else. A
    // "pickGame" that is present but null still counts as present and is refused as no object.
    if (auto it = j.find("pickGame"); it != j.end()) {
        const json& g = *it;
        PickGame game;
        const json& arrangement = Array(g, "pickGame", "arrangement");
        for (size_t i = 0; i < arrangement.size(); ++i) {
            // Written as !(x >= 0) rather than x < 0 so that a NaN, which fails every comparison,
            // is refused too.
            if (!arrangement[i].is_number() || !(arrangement[i].get<double>() >= 0))
                Bad(At("pickGame.arrangement", i), "expected a prize multiplier of 0 or more");
            game.arrangement.push_back(arrangement[i].get<float>());
        }
        const json& picked = Array(g, "pickGame", "picked");
        for (size_t i = 0; i < picked.size(); ++i) {
            // Each picked number is an index into the arrangement, which is therefore read first:
            // with 12 prizes, 0 to 11 are accepted. The test for a negative number must precede
            // get<size_t>, where -1 would turn into a huge value.
            if (!picked[i].is_number_integer() || picked[i].get<int64_t>() < 0 ||
                picked[i].get<size_t>() >= game.arrangement.size())
                Bad(At("pickGame.picked", i), "expected the number of a pick item");
            game.picked.push_back(picked[i].get<int>());
        }
        game.picks = static_cast<int>(Int(g, "pickGame", "picks", 0, 1000));
        // Keeps the picks still open, `picks` less the number of items picked, from going below
        // zero.
        if (game.picked.size() > static_cast<size_t>(game.picks))
            Bad("pickGame.picked", "more items picked than the game had picks");
        game.owed = Amount(g, "pickGame", "owed");
        p.pickGame = std::move(game);
    }
    return p;
}

PlayRecord ParsePlay(const std::string& text) {
    // The last argument turns the parser's exceptions off: broken text gives a discarded value
    // instead. That is turned into a PlayRecordError, so callers need to catch only one type for
    // bad syntax and bad fields alike.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) throw PlayRecordError("not JSON");
    return PlayFromJson(j);
}

// Raises `run` to at least `left`, because ParseFreeSpins refuses a smaller one: a state with 5
// spins left and a run still at 0 is written with a run of 5.
json ToJson(const FreeSpinsState& s) {
    return {{"scene", s.scene},
            {"left", s.left},
            {"betIndex", s.betIndex},
            {"lines", s.lines},
            {"run", std::max(s.run, s.left)}};
}

FreeSpinsState ParseFreeSpins(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) throw PlayRecordError("not JSON");
    FreeSpinsState s;
    s.scene = Text(j, "", "scene");
    s.left = static_cast<int>(Int(j, "", "left", 0, 100000));
    s.betIndex = static_cast<int>(Int(j, "", "betIndex", 0, 1000));
    s.lines = static_cast<int>(Int(j, "", "lines", 1, 1000));
    // `left` has to be read before this line, as it is both the lower bound and the fallback. With
    // 3 left, a stored run of 2 is refused, and a missing one reads as 3.
    s.run = j.contains("run") ? static_cast<int>(Int(j, "", "run", s.left, 100000)) : s.left;
    return s;
}

PlayTotals ReadTotals(platform::SettingsStore& store) {
    PlayTotals t;
    // An empty recall log gives 0 here, so a new profile starts with all totals at 0 and its first
    // play is number 1.
    if (!store.HasKey(keys::PlayTotals.name)) {
        // A store of a version before the totals, or one whose totals were lost.
        t.plays = t.settled = NewestSettledPlay(store);
        return t;
    }
    const std::string text = store.GetString(keys::PlayTotals.name);
    json j = json::parse(text, nullptr, false);
    try {
        // Thrown inside the try so that text that is not JSON takes the same way out as a bad
        // field.
        if (j.is_discarded()) throw PlayRecordError("not JSON");
        t.plays = Int(j, "", "plays", 0, kMaxPlayCount);
        t.settled = Int(j, "", "settled", 0, kMaxPlayCount);
        t.bet = Amount(j, "", "bet");
        t.won = Amount(j, "", "won");
        t.biggest = Amount(j, "", "biggest");
    } catch (const PlayRecordError& e) {
        // `t` may already hold the fields read before the one that failed, so a separate object is
        // returned. A bad "won", for example, also drops the bet total that was read just before
        // it.
        PlayTotals fresh;
        fresh.plays = fresh.settled = NewestSettledPlay(store);
        platform::log::Warning(std::string("settings store holds ") + keys::PlayTotals.name +
                               " \"" + text.substr(0, 80) + "\": " + e.what() +
                               "; the play totals start again from 0, the play numbers from #" +
                               std::to_string(fresh.plays + 1));
        return fresh;
    }
    return t;
}

// The five values share one key, so one write replaces them together. ReadTotals requires each of
// them: leaving one out here would make the next read start the totals again.
void WriteTotals(platform::SettingsStore& store, const PlayTotals& t) {
    Store(store, keys::PlayTotals,
          json{{"plays", t.plays},
               {"settled", t.settled},
               {"bet", ToHundredths(t.bet)},
               {"won", ToHundredths(t.won)},
               {"biggest", ToHundredths(t.biggest)}}
              .dump());
}

std::vector<PlayRecord> ReadHistory(platform::SettingsStore& store, int count) {
    std::vector<PlayRecord> out;
    // `count` limits the records fetched, not the plays returned: of 100 records with two
    // unreadable, 98 plays come back. The order is the one the store's log gives.
    for (const std::string& text : store.Records(kPlayLog, count)) {
        try {
            out.push_back(ParsePlay(text));
        } catch (const PlayRecordError& e) {
            platform::log::Warning(std::string("settings store: a record of '") + kPlayLog +
                                   "' is no play (" + e.what() + "); it is not shown");
        }
    }
    return out;
}

int64_t NewestSettledPlay(platform::SettingsStore& store) {
    int64_t newest = 0;
    // Takes the largest number instead of the first record's, so the result does not rest on the
    // order of the log. This parses up to kPlaysKept records and logs a warning for each
    // unreadable one, every time it is called.
    for (const PlayRecord& p : ReadHistory(store))
        newest = std::max(newest, p.id);
    return newest;
}

std::optional<std::string> PendingPlayScene(platform::SettingsStore& store) {
    // A stored play that cannot be read names no machine; the machine that finds it refunds it.
    if (store.HasKey(keys::PlayOpen.name)) {
        // The open play comes before the free spins: its scene wins when both keys name one. A
        // play that fails to parse or has an empty scene falls through to the free spins, and the
        // store is left as it was.
        try {
            std::string scene = ParsePlay(store.GetString(keys::PlayOpen.name)).scene;
            if (!scene.empty()) return scene;
        } catch (const PlayRecordError&) {
        }
    }
    if (store.HasKey(keys::FreeSpinsOpen.name)) {
        try {
            std::string scene = ParseFreeSpins(store.GetString(keys::FreeSpinsOpen.name)).scene;
            if (!scene.empty()) return scene;
        } catch (const PlayRecordError&) {
        }
    }
    return std::nullopt;
}

// Second 0 gives "1970-01-01 00:00:00" and -1 gives "1969-12-31 23:59:59".
std::string FormatUtc(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // Years the calendar cannot hold (a hand-edited record) are shown as the count itself.
    if (!gmtime_r(&t, &tm)) return "@" + std::to_string(unixSeconds);
    // A year held in a tm takes at most 11 characters with its sign and the rest of the format 15,
    // so the text fits.
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

}  // namespace common
