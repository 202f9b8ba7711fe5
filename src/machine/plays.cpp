// The life of a play on either machine: decided and committed with its bet, credited step by
// step, settled into the recall log; and, at start, the resumption of a play a kill cut short.
#include <algorithm>
#include <cmath>

#include "machine/slot_machine.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "rules/config_bounds.h"
#include "rules/money.h"
#include "rules/text_format.h"

namespace common {

namespace {

// The session's figures ride on the player object, which lives as long as the game does.
class SessionTally : public platform::Component {
  public:
    PlayTotals totals;
};

int64_t UnixNow(platform::LocalClock& clock) {
    const platform::DateTime now = clock.Now();
    const int64_t utc = now.ticks - clock.UtcOffsetAt(now.ticks);
    // Rounded down, also before 1970, so a moment is always stamped with the second it lies in.
    const int64_t ticks = utc - platform::kUnixEpochTicks;
    return ticks / platform::kTicksPerSecond - (ticks % platform::kTicksPerSecond < 0 ? 1 : 0);
}

std::string PlayName(const PlayRecord& p) {
    return "play #" + std::to_string(p.id) + " of \"" + p.scene + "\"";
}

}  // namespace

PlayTotals* SlotMachine::SessionTotals() {
    UserData* user = userData.get();
    if (!user) return nullptr;
    platform::SceneObject* player = &user->object();
    auto* tally = player->GetComponent<SessionTally>();
    if (!tally) tally = &player->AddComponent<SessionTally>();
    return &tally->totals;
}

PlayStep SlotMachine::CurrentStep() const {
    PlayStep step;
    step.window = faceIcons;
    step.scatters = payout_.scatterCount;
    for (size_t j = 0; j < payout_.lines.size() && j < lineCells_.size(); ++j) {
        const LineOutcome& o = payout_.lines[j];
        if (!o.winner && o.winningValue <= 0) continue;
        PaidLine line;
        line.line = static_cast<int>(j);
        line.cells = lineCells_[j].cells;
        line.runLength = o.runLength;
        line.credit = o.winningValue > 0 ? o.winningValue : 0;
        line.bonus = o.bonusCount >= 3 && o.winningValue <= 0;
        step.credit = ToHundredths(step.credit + line.credit);
        step.lines.push_back(line);
    }
    return step;
}

bool SlotMachine::CommitSpin(UserData& user, Coins deduction) {
    platform::SettingsStore& store = engine().store();
    platform::SettingsStore::Transaction t(store);
    PlayRecord p;
    p.balanceBefore = user.coins;
    if (!TakeBet(user, deduction)) return false;  // the transaction ends unwritten
    PlayTotals totals = ReadTotals(store);
    p.id = ++totals.plays;
    WriteTotals(store, totals);
    p.time = UnixNow(engine().clock());
    p.scene = engine().CurrentScene();
    p.kind = Kind();
    p.betIndex = currentBet;
    p.lineBet = LineBet();
    p.lines = lineCount;
    p.bet = ToHundredths(deduction);
    p.freeSpin = deduction == 0;
    p.steps.push_back(CurrentStep());
    p.tempScatter = tempScatter;
    if (const int* bonus = BonusState()) p.picks = *bonus;
    // The drop machine draws its refills as the cascade goes; a resumed cascade draws on from
    // here.
    if (Kind() == MachineKind::Drop) p.random = engine().random().State();
    play = std::move(p);
    StorePlay();
    Store(store, keys::PlayOpenBet, ToHundredths(deduction));
    StoreFreeSpins();
    t.Commit();
    return true;
}

void SlotMachine::CreditPlay(Coins amount) {
    amount = ToHundredths(amount);
    if (amount <= 0) return;
    // The record keeps what the balance took (a credit stops at its cap), so that its balances
    // always add up.
    const Coins before = totalPayout;
    AddCoins(amount, true);
    if (play) play->won = ToHundredths(play->won + (totalPayout - before));
}

void SlotMachine::StorePlay() {
    if (!play) return;
    if (UserData* user = userData.get()) play->balanceAfter = user->coins;
    Store(engine().store(), keys::PlayOpen, ToJson(*play).dump());
}

void SlotMachine::SettlePlay() {
    if (!play) return;
    platform::SettingsStore& store = engine().store();
    play->settled = true;
    play->random.clear();  // of no use once the cascade is over
    if (UserData* user = userData.get()) play->balanceAfter = user->coins;
    store.AppendRecord(kPlayLog, ToJson(*play).dump(), kPlaysKept);
    PlayTotals totals = ReadTotals(store);
    totals.plays = std::max(totals.plays, play->id);
    ++totals.settled;
    totals.bet = ToHundredths(totals.bet + play->bet);
    totals.won = ToHundredths(totals.won + play->won);
    totals.biggest = std::max(totals.biggest, play->won);
    WriteTotals(store, totals);
    store.DeleteKey(keys::PlayOpen.name);
    store.DeleteKey(keys::PlayOpenBet.name);
    if (PlayTotals* session = SessionTotals()) {
        ++session->plays;
        ++session->settled;
        session->bet = ToHundredths(session->bet + play->bet);
        session->won = ToHundredths(session->won + play->won);
        session->biggest = std::max(session->biggest, play->won);
    }
    play.reset();
}

void SlotMachine::StoreFreeSpins() {
    // Unknown (another machine's free spins are stored) and none here: nothing to write.
    if (scattersLeft == storedFreeSpins_ || (storedFreeSpins_ < 0 && scattersLeft == 0)) return;
    platform::SettingsStore& store = engine().store();
    if (scattersLeft > 0) {
        FreeSpinsState s{engine().CurrentScene(), scattersLeft, currentBet, lineCount,
                         std::max(freeSpinRun_, freeSpinsPlayed_ + scattersLeft)};
        Store(store, keys::FreeSpinsOpen, ToJson(s).dump());
    } else {
        store.DeleteKey(keys::FreeSpinsOpen.name);
    }
    storedFreeSpins_ = scattersLeft;
}

std::string SlotMachine::CheckPlay(const PlayRecord& p) {
    if (p.kind != Kind()) return "it was played on the other kind of machine";
    if (static_cast<size_t>(p.betIndex) >= betAmounts.size() ||
        ToHundredths(betAmounts[p.betIndex]) != p.lineBet)
        return "its bet per line " + FormatCoins(p.lineBet) + " is not in the bet table";
    if (static_cast<size_t>(p.lines) > linesInfo.lineInfo.size())
        return "it played " + std::to_string(p.lines) + " lines, the machine has " +
               std::to_string(linesInfo.lineInfo.size());
    // The stored windows must pay on today's configuration what they paid then.
    BuildLineTables();
    for (size_t i = 0; i < p.steps.size(); ++i) {
        const PlayStep& step = p.steps[i];
        for (int kind : step.window)
            if (kind < 0 || static_cast<size_t>(kind) >= iconInfo.size())
                return "steps[" + std::to_string(i) + "] shows symbol kind " +
                       std::to_string(kind) + ", the machine has " +
                       std::to_string(iconInfo.size());
        PayoutOutcome outcome;
        try {
            EvaluatePayout(step.window, kindRules_, lineCells_, p.lines, payoutOrder, p.lineBet,
                           Kind(), outcome);
            RoundPays(outcome);
        } catch (const std::exception& e) {
            return std::string("its window does not fit the machine (") + e.what() + ")";
        }
        Coins credit = 0;
        for (const LineOutcome& o : outcome.lines)
            if (o.winningValue > 0) credit = ToHundredths(credit + o.winningValue);
        if (std::fabs(credit - step.credit) > 0.005)
            return "steps[" + std::to_string(i) + "] paid " + FormatCoins(step.credit) +
                   ", the machine's lines pay " + FormatCoins(credit) + " for it";
    }
    return {};
}

void SlotMachine::ResumeStoredPlay() {
    // A machine that has already played before its first look (tests drive spins directly)
    // owns what is stored.
    if (play || spinning || scattersLeft > 0) return;
    platform::SettingsStore& store = engine().store();
    const std::string scene = engine().CurrentScene();
    storedFreeSpins_ = 0;

    if (store.HasKey(keys::FreeSpinsOpen.name)) {
        const std::string text = store.GetString(keys::FreeSpinsOpen.name);
        try {
            const FreeSpinsState s = ParseFreeSpins(text);
            if (s.scene == scene) {
                if (static_cast<size_t>(s.betIndex) >= betAmounts.size() ||
                    static_cast<size_t>(s.lines) > linesInfo.lineInfo.size())
                    throw PlayRecordError("their bet or lines are not the machine's");
                scattersLeft = s.left;
                currentBet = s.betIndex;
                lineCount = s.lines;
                // The count goes on where the player saw it: "FREE SPIN 2 OF 3", not "1 OF 2".
                freeSpinRun_ = s.run;
                freeSpinsPlayed_ = s.run - s.left;
                scatterTimer = 2;
                storedFreeSpins_ = s.left;
                platform::log::Info("resuming " + std::to_string(s.left) + " free spins in \"" +
                                    scene + "\"");
            } else {
                storedFreeSpins_ = -1;  // another machine's: left alone
            }
        } catch (const PlayRecordError& e) {
            platform::log::Warning(std::string("settings store holds ") + keys::FreeSpinsOpen.name +
                                   " \"" + text.substr(0, 80) + "\", which cannot be resumed (" +
                                   e.what() + "); the free spins are dropped");
            store.DeleteKey(keys::FreeSpinsOpen.name);
        }
    }

    if (!store.HasKey(keys::PlayOpen.name)) return;
    const std::string text = store.GetString(keys::PlayOpen.name);
    std::optional<PlayRecord> stored;
    std::string problem;
    try {
        stored = ParsePlay(text);
        if (stored->scene != scene) return;  // another machine's play: the game opens there
        if (stored->id <= NewestSettledPlay(store) || stored->settled) {
            ClearSettledPlay(*stored);
            return;
        }
        problem = CheckPlay(*stored);
    } catch (const PlayRecordError& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        const std::string name = stored ? PlayName(*stored) : "the unsettled play";
        RefundOpenPlay(store, name + " cannot be resumed: " + problem, userData.get());
        return;
    }
    play = std::move(stored);
    currentBet = play->betIndex;
    lineCount = play->lines;
    PayPassedWindows();
    platform::log::Info("resuming " + PlayName(*play) + " (bet " + FormatCoins(play->bet) + ", " +
                        std::to_string(play->paidSteps) + " of " +
                        std::to_string(play->steps.size()) + " windows paid)");
    UpdateText();
    SetVisuals();
    ResumePlay();
}

void SlotMachine::ClearSettledPlay(const PlayRecord& p) {
    // Everything a settled play moved is in the balance already: paying its win or its bet
    // again would pay it twice.
    platform::SettingsStore& store = engine().store();
    const bool logged = p.id <= NewestSettledPlay(store);
    platform::SettingsStore::Transaction t(store);
    if (!logged) {
        PlayRecord settled = p;
        settled.settled = true;
        settled.random.clear();
        store.AppendRecord(kPlayLog, ToJson(settled).dump(), kPlaysKept);
    }
    store.DeleteKey(keys::PlayOpen.name);
    store.DeleteKey(keys::PlayOpenBet.name);
    t.Commit();
    platform::log::Warning(
        PlayName(p) + " is stored as unfinished but " +
        (logged ? "is already in the recall log" : "is marked settled; it joins the recall log") +
        ": it was paid, and nothing is paid again");
}

void SlotMachine::PayPassedWindows() {
    // Each window's credit is paid before the next is evaluated, so only the last can be owed.
    // Windows stored as unpaid before it are paid now (CheckPlay has checked their credits).
    const int last = static_cast<int>(play->steps.size()) - 1;
    if (play->paidSteps >= last) return;
    Coins owed = 0;
    for (int i = play->paidSteps; i < last; ++i)
        owed = ToHundredths(owed + play->steps[i].credit);
    const int unpaid = last - play->paidSteps;
    platform::SettingsStore::Transaction t(engine().store());
    CreditPlay(owed);
    play->paidSteps = last;
    StorePlay();
    t.Commit();
    platform::log::Warning(PlayName(*play) + " was stored with " + std::to_string(unpaid) +
                           " windows before its last unpaid; their " + FormatCoins(owed) +
                           " is credited now");
}

namespace {

// Pays the unsettled play's bet back and clears the play, inside the caller's transaction; says
// what it did, for the caller's warning. The bet is kept under a key of its own, so that even a
// play that does not parse can be paid back; a stored bet no spin could have taken is not paid.
std::string RefundBet(platform::SettingsStore& store, UserData* user) {
    const std::optional<double> stored = store.GetNumber(keys::PlayOpenBet.name);
    const double bet = stored.value_or(0);
    constexpr double kMostABetTakes = bounds::kMaxBet * static_cast<double>(bounds::kMaxLines);
    std::string told;
    if (!stored && store.HasKey(keys::PlayOpenBet.name)) {
        told = std::string(keys::PlayOpenBet.name) + " holds " +
               store.Shown(keys::PlayOpenBet.name) + ", which is no amount; nothing is refunded";
    } else if (!std::isfinite(bet) || bet < 0 || bet > kMostABetTakes) {
        told = std::string(keys::PlayOpenBet.name) + " holds " +
               store.Shown(keys::PlayOpenBet.name) +
               ", more than any spin takes; nothing is refunded";
    } else {
        const double refund = ToHundredths(bet);
        if (refund > 0) {
            if (user)
                user->AddCoins(refund, false, 0);
            else
                Store(
                    store, keys::Coins,
                    std::min(kMaxExactCoins,
                             ToHundredths(store.GetNumber(keys::Coins.name).value_or(0) + refund)));
        }
        told = "its bet of " + FormatGrouped(refund, 2) + " is refunded";
    }
    store.DeleteKey(keys::PlayOpen.name);
    store.DeleteKey(keys::PlayOpenBet.name);
    return told;
}

}  // namespace

void RefundOpenPlay(platform::SettingsStore& store, const std::string& why, UserData* user) {
    platform::SettingsStore::Transaction t(store);
    const std::string told = RefundBet(store, user);
    t.Commit();
    platform::log::Warning(why + "; " + told);
}

void AbandonStoredPlays(platform::SettingsStore& store, const std::string& scene,
                        const std::string& why, UserData* user) {
    std::string told;
    platform::SettingsStore::Transaction t(store);
    if (store.HasKey(keys::PlayOpen.name)) {
        try {
            if (ParsePlay(store.GetString(keys::PlayOpen.name)).scene == scene)
                told = RefundBet(store, user);
        } catch (const PlayRecordError&) {
            // Not known to be this machine's: the machine that meets it refunds it.
        }
    }
    if (store.HasKey(keys::FreeSpinsOpen.name)) {
        try {
            const FreeSpinsState s = ParseFreeSpins(store.GetString(keys::FreeSpinsOpen.name));
            if (s.scene == scene) {
                store.DeleteKey(keys::FreeSpinsOpen.name);
                told += (told.empty() ? "" : "; ") + std::to_string(s.left) +
                        " free spins still to come are dropped";
            }
        } catch (const PlayRecordError&) {
        }
    }
    t.Commit();
    if (!told.empty()) platform::log::Warning(why + "; " + told);
}

std::string SlotMachine::LobbyRefusal() const {
    if (scattersLeft > 0) return "Finish your free spins first";
    return "Wait for the spin to finish";
}

}  // namespace common
