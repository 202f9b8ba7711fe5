#include "machine/play_book.h"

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

PlayTotals* PlayBook::SessionTotals() {
    UserData* user = m_.userData.get();
    if (!user) return nullptr;
    platform::SceneObject* player = &user->object();
    auto* tally = player->GetComponent<SessionTally>();
    if (!tally) tally = &player->AddComponent<SessionTally>();
    return &tally->totals;
}

bool PlayBook::CommitSpin(UserData& user, Coins deduction) {
    platform::SettingsStore& store = m_.engine().store();
    platform::SettingsStore::Transaction t(store);
    PlayRecord p;
    p.balanceBefore = user.coins;
    if (!TakeBet(user, deduction)) return false;  // the transaction ends unwritten
    PlayTotals totals = ReadTotals(store);
    p.id = ++totals.plays;
    WriteTotals(store, totals);
    p.time = UnixNow(m_.engine().clock());
    p.scene = m_.engine().CurrentScene();
    p.kind = m_.Kind();
    p.betIndex = m_.currentBet;
    p.lineBet = m_.LineBet();
    p.lines = m_.lineCount;
    p.bet = ToHundredths(deduction);
    p.freeSpin = deduction == 0;
    p.steps.push_back(m_.CurrentStep());
    p.tempScatter = m_.tempScatter;
    if (const int* bonus = m_.BonusState()) p.picks = *bonus;
    // The drop machine draws its refills as the cascade goes; a resumed cascade draws on from
    // here.
    if (m_.Kind() == MachineKind::Drop) p.random = m_.engine().random().State();
    play = std::move(p);
    StorePlay();
    Store(store, keys::PlayOpenBet, ToHundredths(deduction));
    StoreFreeSpins();
    t.Commit();
    return true;
}

bool PlayBook::TakeBet(UserData& user, Coins deduction) {
    // The profile takes the bet with its experience in one commit (the total bet of the current
    // settings, free spins too); the spin's own books start only once it has.
    if (!user.Stake(deduction, m_.TotalBet())) return false;
    ++spinsTaken_;
    spinBet_ = m_.TotalBet();
    spinWin_ = 0;
    return true;
}

void PlayBook::Credit(Coins amount) {
    amount = ToHundredths(amount);
    if (amount <= 0) return;
    // The record keeps what the balance took (a credit stops at its cap), so that its balances
    // always add up.
    const Coins before = m_.totalPayout;
    m_.AddCoins(amount, true);
    if (play) play->won = ToHundredths(play->won + (m_.totalPayout - before));
}

void PlayBook::StorePlay() {
    if (!play) return;
    if (UserData* user = m_.userData.get()) play->balanceAfter = user->coins;
    Store(m_.engine().store(), keys::PlayOpen, ToJson(*play).dump());
}

void PlayBook::Settle() {
    if (!play) return;
    platform::SettingsStore& store = m_.engine().store();
    play->settled = true;
    play->random.clear();  // of no use once the cascade is over
    if (UserData* user = m_.userData.get()) play->balanceAfter = user->coins;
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

void PlayBook::StoreFreeSpins() {
    const int left = m_.scattersLeft;
    // Unknown (another machine's free spins are stored) and none here: nothing to write.
    if (left == storedFreeSpins_ || (storedFreeSpins_ < 0 && left == 0)) return;
    platform::SettingsStore& store = m_.engine().store();
    if (left > 0) {
        FreeSpinsState s{m_.engine().CurrentScene(), left, m_.currentBet, m_.lineCount,
                         std::max(m_.freeSpinRun_, m_.freeSpinsPlayed_ + left)};
        Store(store, keys::FreeSpinsOpen, ToJson(s).dump());
    } else {
        store.DeleteKey(keys::FreeSpinsOpen.name);
    }
    storedFreeSpins_ = left;
}

void PlayBook::ResumeStored() {
    // A machine that has already played before its first look (tests drive spins directly)
    // owns what is stored.
    if (play || m_.spinning || m_.scattersLeft > 0) return;
    platform::SettingsStore& store = m_.engine().store();
    const std::string scene = m_.engine().CurrentScene();
    storedFreeSpins_ = 0;

    if (store.HasKey(keys::FreeSpinsOpen.name)) {
        const std::string text = store.GetString(keys::FreeSpinsOpen.name);
        try {
            const FreeSpinsState s = ParseFreeSpins(text);
            if (s.scene == scene) {
                if (static_cast<size_t>(s.betIndex) >= m_.betAmounts.size() ||
                    static_cast<size_t>(s.lines) > m_.linesInfo.lineInfo.size())
                    throw PlayRecordError("their bet or lines are not the machine's");
                m_.scattersLeft = s.left;
                m_.currentBet = s.betIndex;
                m_.lineCount = s.lines;
                // The count goes on where the player saw it: "FREE SPIN 2 OF 3", not "1 OF 2".
                m_.freeSpinRun_ = s.run;
                m_.freeSpinsPlayed_ = s.run - s.left;
                m_.scatterTimer = 2;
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
            ClearSettled(*stored);
            return;
        }
        problem = m_.CheckPlay(*stored);
    } catch (const PlayRecordError& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        const std::string name = stored ? PlayName(*stored) : "the unsettled play";
        RefundOpenPlay(store, name + " cannot be resumed: " + problem, m_.userData.get());
        return;
    }
    play = std::move(stored);
    m_.currentBet = play->betIndex;
    m_.lineCount = play->lines;
    PayPassedWindows();
    platform::log::Info("resuming " + PlayName(*play) + " (bet " + FormatCoins(play->bet) + ", " +
                        std::to_string(play->paidSteps) + " of " +
                        std::to_string(play->steps.size()) + " windows paid)");
    m_.deck.UpdateText();
    m_.SetVisuals();
    m_.ResumePlay();
}

void PlayBook::ClearSettled(const PlayRecord& p) {
    // Everything a settled play moved is in the balance already: paying its win or its bet
    // again would pay it twice.
    platform::SettingsStore& store = m_.engine().store();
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

void PlayBook::PayPassedWindows() {
    // Each window's credit is paid before the next is evaluated, so only the last can be owed.
    // Windows stored as unpaid before it are paid now (CheckPlay has checked their credits).
    const int last = static_cast<int>(play->steps.size()) - 1;
    if (play->paidSteps >= last) return;
    Coins owed = 0;
    for (int i = play->paidSteps; i < last; ++i)
        owed = ToHundredths(owed + play->steps[i].credit);
    const int unpaid = last - play->paidSteps;
    platform::SettingsStore::Transaction t(m_.engine().store());
    Credit(owed);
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

}  // namespace common
