/*
 * Plays the real game headless, spin after spin, and keeps a journal of which profile writes were
 * asked for and which were committed. RunBot opens the journal and calls Play, which locks the
 * data folder, wraps the settings store in the journalling one, loads the lobby and then a
 * machine, and drives PlayBot until the game time is up. The bot advances the game through Frame,
 * whose hook raises store failures that a timed routine swallowed. The store holds a reference to
 * the journal, so the journal is made first and outlives it.
 */
#include "app/bot_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "app/number_options.h"
#include "app/play_command.h"
#include "drop/drop_slots.h"
#include "lobby/lobby.h"
#include "machine/slot_machine.h"
#include "platform/clock.h"
#include "platform/forwarding_store.h"
#include "platform/instance_lock.h"
#include "platform/physics.h"
#include "platform/safe_file.h"
#include "platform/scene_view.h"
#include "platform/store.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"
#include "scenes/scene_loader.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A spin, its features and the pause before the next free spin end well inside this; a machine
// that stays busy longer is stuck.
constexpr double kStuckSeconds = 120;
// A week of game time: more than any test plays.
constexpr double kMaxBotSeconds = 7 * 24 * 3600;

// An append-only file of one-line records, each on disk before Append returns.
class Journal {
  public:
    // An empty path leaves fd_ at -1 and Append then does nothing, so callers need not ask whether
    // a journal was wanted.
    explicit Journal(const fs::path& file) {
        if (file.empty()) return;
        // Appended to across runs, so it cannot be written aside and renamed; it is at least
        // never reached through a symlink, nor anything but a plain file.
        fd_ = ::open(file.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat st {};
        // The check is made on the open descriptor, not on the path, so the file examined is the
        // file written. O_NONBLOCK above keeps the open from waiting for a reader when the path is
        // a FIFO.
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
            // Set after close, which may change errno itself; the message below is chosen by this
            // value.
            errno = EINVAL;
        }
        if (fd_ < 0)
            throw std::runtime_error("cannot open the journal " + platform::QuotedPath(file) +
                                     ": " +
                                     (errno == ELOOP    ? std::string("it is a symbolic link")
                                      : errno == EINVAL ? std::string("it is not a regular file")
                                                        : std::strerror(errno)));
    }
    ~Journal() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    void Append(const std::string& line) {
        if (fd_ < 0) return;
        const std::string text = line + "\n";
        // One write of a short line to an O_APPEND file: a kill leaves it whole or absent.
        if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::fsync(fd_) != 0)
            throw std::runtime_error(std::string("cannot write the journal: ") +
                                     std::strerror(errno));
    }

  private:
    int fd_ = -1;
};

std::string FloatText(float v) {
    char buffer[32];
    // Nine significant digits tell any two floats apart: 0.1f comes out as 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));  // round-trips a float
    return buffer;
}

std::string DoubleText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);  // round-trips a double
    return buffer;
}

// The profile's keys, and what settles with a credit.
bool Journalled(const std::string& key) {
    namespace k = common::keys;
    // The key must equal one of these names in full. Writes to other keys still reach the store,
    // but without want, drop or done lines.
    for (const common::StoredKey* p :
         {&k::Coins, &k::Level, &k::Experience, &k::LastLevelExperience, &k::ExperienceToLevel,
          &k::LastCollection, &k::AdRewaardCredited, &k::PlayOpen})
        if (key == p->name) return true;
    return false;
}

// The game's store, with the profile's writes journalled around their commits. A write inside a
// transaction is only done when the outermost transaction has committed.
class JournallingStore final : public platform::ForwardingStore {
  public:
    JournallingStore(std::unique_ptr<SettingsStore> inner, Journal& journal, std::string killKey,
                     int killCount)
        : ForwardingStore(std::move(inner)),
          journal_(journal),
          killKey_(std::move(killKey)),
          killCount_(killCount) {}

    // The setters differ in how they turn the value into text; Write puts the records around the
    // forwarded call. A journalled key K set to 5 gives "want K 5" and later "done K 5" or "drop K
    // 5".
    void SetInt(const std::string& k, int v, platform::Durability d) override {
        Write(k, std::to_string(v), [&] { ForwardingStore::SetInt(k, v, d); });
    }
    void SetFloat(const std::string& k, float v, platform::Durability d) override {
        Write(k, FloatText(v), [&] { ForwardingStore::SetFloat(k, v, d); });
    }
    void SetDouble(const std::string& k, double v, platform::Durability d) override {
        Write(k, DoubleText(v), [&] { ForwardingStore::SetDouble(k, v, d); });
    }
    void SetString(const std::string& k, const std::string& v, platform::Durability d) override {
        Write(k, v, [&] { ForwardingStore::SetString(k, v, d); });
    }
    void DeleteKey(const std::string& k) override {
        // A deletion is journalled with "-" in place of the value.
        Write(k, "-", [&] { ForwardingStore::DeleteKey(k); });
    }
    // A record is journalled as "record <log> <text>" once its commit is done.
    void AppendRecord(const std::string& l, const std::string& t, int keep) override {
        Write("record", l + " " + t, [&] { ForwardingStore::AppendRecord(l, t, keep); });
    }

  protected:
    void BeginTransaction() override {
        // The inner store begins first, so a begin that throws leaves depth_ as it was.
        ForwardingStore::BeginTransaction();
        ++depth_;
    }
    void CommitTransaction() override {
        try {
            ForwardingStore::CommitTransaction();
        } catch (const platform::StoreError& e) {
            // A commit that throws still ends this level, so depth_ comes down on both paths. The
            // failure is also noted in the store, where ThrowOnWriteFailure finds it if the
            // exception is swallowed on its way up.
            --depth_;
            if (depth_ == 0) Settle("drop");
            NoteWriteFailure(e.what());
            throw;
        }
        // With two transactions open, the inner commit takes depth_ from 2 to 1 and settles
        // nothing; the outer one takes it to 0 and writes "done" for the writes of both.
        if (--depth_ == 0) Settle("done");
    }
    void RollbackTransaction() noexcept override {
        ForwardingStore::RollbackTransaction();
        // The test for a positive depth keeps a rollback that follows a failed outermost commit
        // from taking the count below zero.
        if (depth_ > 0 && --depth_ == 0) {
            try {
                Settle("drop");
            } catch (const std::exception&) {
                // The journal is only evidence; a rollback must not throw.
            }
        }
    }

  private:
    template <typename Op>
    void Write(const std::string& key, const std::string& value, Op op) {
        const bool journalled = Journalled(key) || key == "record";
        const std::string record = key + " " + value;
        // Written before the store is touched, so if the process dies inside op the journal still
        // names the write whose outcome is in doubt.
        if (journalled) journal_.Append("want " + record);
        try {
            op();
        } catch (const platform::StoreError& e) {
            // A failed write is dropped at once, even inside a transaction. It does not enter
            // pending_, so Settle cannot report it a second time.
            if (journalled) journal_.Append("drop " + record);
            NoteWriteFailure(e.what());
            throw;
        }
        // Counts down on the writes to this key that succeeded: with a count of 3 it goes 2, 1, 0
        // and the third write kills. SIGKILL cannot be caught, so no destructor or rollback runs,
        // and the journal ends with "want" and "kill" but no "done" for this write.
        if (key == killKey_ && --killCount_ == 0) {
            // Between this write and whatever belongs with it: what a kill at the worst moment
            // leaves on disk.
            journal_.Append("kill " + record);
            ::raise(SIGKILL);
        }
        if (!journalled) return;
        // Inside a transaction the write can still be rolled back, so its "done" or "drop" waits
        // for the outermost level to end.
        if (depth_ > 0)
            pending_.push_back(record);
        else
            journal_.Append("done " + record);
    }

    void Settle(const char* how) {
        // The list is moved out first: should an Append throw, pending_ is already empty and old
        // records cannot slip into the next transaction.
        std::vector<std::string> records = std::move(pending_);
        pending_.clear();
        for (const std::string& r : records)
            journal_.Append(std::string(how) + " " + r);
    }

    Journal& journal_;
    std::string killKey_;
    int killCount_;
    // Transactions now open, nested ones included.
    int depth_ = 0;
    // Writes made inside the open transaction, in order, whose outcome is not known yet.
    std::vector<std::string> pending_;
};

// The bot plays silently: a recorder would keep every sound of a long run.
class SilentAudio final : public platform::AudioSink {
  public:
    void Submit(const platform::SoundEvent&) override {}
};

platform::Vec3 CentreOf(const platform::SceneObject& o) {
    // A tap has to land on the collider, whose centre may lie away from the object's own position.
    // Objects without a box fall back on that position.
    if (auto* box = o.GetComponent<platform::BoxCollider3D>()) {
        platform::Vec3 centre, size;
        box->WorldBox(centre, size);
        return centre;
    }
    return o.Position();
}

}  // namespace

// --- the bot -----------------------------------------------------------------------------------

PlayBot::PlayBot(platform::Headless& h, uint64_t seed) : h_(h), rng_(seed, 0xb07) {}

// Looked up afresh on each call, so a change of scene leaves the bot with no stale pointer.
common::SlotMachine* PlayBot::Machine() const {
    return FindMachine(h_.engine());
}

common::UserData* PlayBot::Profile() const {
    platform::SceneObject* player = h_.engine().FindWithTag("Player");
    return player ? player->GetComponent<common::UserData>() : nullptr;
}

// For the two machine kinds known here this reads their own running flags; another kind falls back
// on IsBusy. StartSpin uses it to tell a tap that took effect from one that did not.
bool PlayBot::Spinning() const {
    common::SlotMachine* m = Machine();
    if (!m) return false;
    if (auto* reel = dynamic_cast<reels::VegasSlots*>(m)) return reel->spinning;
    if (auto* drop = dynamic_cast<drop::DropSlots*>(m))
        return drop->dropping || drop->spinning || drop->generatingSymbols;
    return m->IsBusy();
}

bool PlayBot::Idle() const {
    common::SlotMachine* m = Machine();
    // A scene without a machine counts as not idle, so StepUntilIdle would run to its time limit
    // there. Play therefore checks Machine() before waiting.
    if (!m) return false;
    // Being idle asks for more than still reels: picks left to make or free spins left to run also
    // count as part of the same play.
    if (m->LobbyBlocked() || m->PicksPending() || Spinning()) return false;
    if (const int* bonus = m->BonusState(); bonus && *bonus > 0) return false;
    if (auto* reel = dynamic_cast<reels::VegasSlots*>(m)) {
        // The reels come back a moment after a pick game has paid.
        for (const common::ReelInfo& r : reel->reelInfo)
            if (platform::SceneObject* o = r.reel.get(); o && !o->ActiveSelf()) return false;
    }
    return true;
}

void PlayBot::SetBet(int betIndex, int lines) {
    common::SlotMachine* m = Machine();
    if (!m || m->IsBusy()) return;
    m->currentBet = betIndex;
    m->lineCount = lines;
    m->deck.UpdateText();
    m->SetVisuals();
}

bool PlayBot::ChooseBet() {
    common::SlotMachine* m = Machine();
    common::UserData* user = Profile();
    if (!m || !user || m->betAmounts.empty()) return false;
    const int lines = std::max<int>(1, static_cast<int>(m->linesInfo.lineInfo.size()));
    // The top index is the smallest of the machine's own limit, the end of the bet table and the
    // option. With a limit of 9, twelve amounts and an option of 6 it is 6. A lowest bet of 8 is
    // then lowered to 6 as well, so the range keeps at least one bet.
    const int maxIndex =
        std::min<int>({m->maxBet, static_cast<int>(m->betAmounts.size()) - 1, highestBet_});
    const int minIndex = std::min(lowestBet_, maxIndex);
    // Mostly the small bets, now and then a big one, on a random number of lines.
    const int index = rng_.Value() < 0.8f ? rng_.Range(minIndex, std::min(maxIndex, 4) + 1)
                                          : rng_.Range(minIndex, maxIndex + 1);
    // Range leaves out its upper end, hence the + 1 here and in the draws above: with 20 lines
    // this gives 1 to 20.
    const int lineCount = rng_.Range(1, lines + 1);
    // Walks down from the drawn bet to the first stake the profile can cover. A draw of index 3 on
    // 10 lines tries 10 down to 1 line at index 3, then starts again from 10 lines at index 2. The
    // max matters when the lowest bet is above 4, where the small-bet draw has no proper range.
    for (int i = std::max(index, minIndex); i >= minIndex; --i) {
        for (int l = lineCount; l >= 1; --l) {
            if (user->CanStake(common::ToHundredths(m->betAmounts[i] * l))) {
                SetBet(i, l);
                return true;
            }
        }
    }
    // Not even the lowest allowed bet on one line can be staked; Play answers this by earning
    // credits.
    return false;
}

bool PlayBot::StartSpin() {
    common::SlotMachine* m = Machine();
    if (!m) return false;
    platform::SceneObject* button = nullptr;
    // The loop runs to the end, so with several spin buttons the last one that has a sprite is
    // taken.
    for (const common::ButtonInfo& b : m->buttonInfo)
        if (b.functionType == common::ButtonInfo::FunctionType::Spin && b.sprite)
            button = b.sprite.get();
    if (button) {
        if (platform::SceneView* view = m->MachineView()) {
            // Taps the button as a player would and judges each tap after a frame has run. The
            // position is worked out anew each time, in case the button or the view has moved.
            for (int attempt = 0; attempt < 3; ++attempt) {
                const platform::Vec3 p = view->WorldToScreenPoint(CentreOf(*button));
                h_.Tap({p.x, p.y});
                Frame();
                if (Spinning()) return true;
            }
        }
    }
    // Reached when there is no button or view, or when three taps started nothing. The machine is
    // then asked directly, with one more frame allowed for the spin to begin.
    m->PressSpin();
    if (Spinning()) return true;
    Frame();
    return Spinning();
}

// Called before each of the bot's frames, and does nothing unless a pick game is open with picks
// left, so the waiting loops need no special case for it.
void PlayBot::Pick() {
    auto* reel = dynamic_cast<reels::VegasSlots*>(Machine());
    if (!reel || !reel->inBonusGame || reel->picks <= 0) return;
    platform::SceneView* camera = reel->bonusInfo.bonusCamera.get();
    if (!camera) return;
    std::vector<platform::SceneObject*> pickable;
    for (const common::BonusItemInfo& item : reel->bonusInfo.bonusItemInfo) {
        platform::SceneObject* o = item.object.get();
        if (!o || !o->ActiveInHierarchy()) continue;
        auto* box = o->GetComponent<platform::BoxCollider3D>();
        // Hidden items and those with their collider off are passed over, so the random choice
        // falls on one that can take the tap.
        if (box && box->enabled) pickable.push_back(o);
    }
    if (pickable.empty()) return;  // the items show a few seconds after the opening
    platform::SceneObject* o = pickable[static_cast<size_t>(rng_.Range(0, int(pickable.size())))];
    // The items are seen through the bonus camera, so the screen point must come from it and not
    // from the machine's view.
    const platform::Vec3 p = camera->WorldToScreenPoint(CentreOf(*o));
    h_.Tap({p.x, p.y});
}

void PlayBot::Frame() {
    // The pick comes before the step so that its tap is waiting when the frame runs. The hook
    // comes last and sees the frame's results; an exception it throws ends the run.
    Pick();
    h_.Step();
    if (onFrame) onFrame();
}

bool PlayBot::StepUntilIdle(double maxSeconds) {
    // The bound is per spin: a long run of free spins is many spins, each with its own bound.
    double until = h_->Time() + maxSeconds;
    int freeSpinsLeft = Machine() ? Machine()->scattersLeft : 0;
    while (!Idle()) {
        // Any change in the free spins left, up or down, starts the bound again. With a bound of
        // 120 s, ten free spins of 15 s each pass although they take 150 s together, while one
        // that hangs is still caught.
        if (common::SlotMachine* m = Machine(); m && m->scattersLeft != freeSpinsLeft) {
            freeSpinsLeft = m->scattersLeft;
            until = h_->Time() + maxSeconds;
        }
        if (h_->Time() >= until) return false;
        Frame();
    }
    return true;
}

bool PlayBot::EarnCredits() {
    common::UserData* user = Profile();
    if (!user) return false;
    const double before = user->coins;
    // Leaves the mark of a credited rewarded video in the store, then gives the game five seconds
    // of game time to turn it into coins. Success is judged by the balance rising, not by the mark
    // being taken.
    common::Store(h_->store(), common::keys::AdRewaardCredited, common::keys::kAdRewardMark);
    const double until = h_->Time() + 5;
    while (h_->Time() < until) {
        Frame();
        if (Profile() && Profile()->coins > before) return true;
    }
    return false;
}

// --- the command -------------------------------------------------------------------------------

namespace {

struct BotFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void CollectGift(platform::Headless& h) {
    platform::SceneObject* object = h->Find("Lobby");
    auto* lobby = object ? object->GetComponent<lobby::Lobby>() : nullptr;
    if (!lobby) throw BotFailure("the lobby scene holds no lobby");
    const platform::DateTime now = h->clock().Now();
    // With four hours between gifts and the last one at 08:00, nothing is taken at 11:59 and the
    // gift is taken at 12:00.
    if ((now - lobby->lastCollectionDT).TotalHours() >= lobby->hoursBetweenCollection)
        lobby->CollectGift(now);
}

void ThrowOnWriteFailure(platform::Engine& engine) {
    // A write that failed inside a timed routine ended the routine quietly; the store kept it.
    const std::string failure = engine.store().WriteFailure();
    if (!failure.empty()) throw platform::StoreError(failure);
}

int Play(const BotOptions& o, std::ostream& out, Journal& journal) {
    fs::path dir = o.dataDir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw BotFailure("cannot create the data folder " + dir.string() + ": " + ec.message());
    std::string why;
    // Taken before the settings file is opened and then handed to the store, so a second process
    // cannot open the same progress in between.
    std::unique_ptr<platform::InstanceLock> lock =
        platform::InstanceLock::Acquire(dir / "settings.db", why);
    if (!lock) throw BotFailure(why);

    platform::EngineServices services;
    services.store = std::make_unique<JournallingStore>(
        platform::SettingsStore::OpenFile(dir / "settings.db", std::move(lock)), journal,
        o.killAfterKey, o.killAfterCount);
    services.audio = std::make_unique<SilentAudio>();
    services.assetsRoot = o.assetsRoot;
    // Without a given seed, the clock is mixed with the process id in the upper half, so bots
    // started at the same tick still differ.
    services.seed =
        o.seed
            ? *o.seed
            : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  (static_cast<uint64_t>(::getpid()) << 32);
    // The bot draws from its own generator, so its choices do not use up the game's random
    // numbers; a given seed fixes both. It is worked out here because services is moved away on
    // the next line.
    const uint64_t botSeed = services.seed + 1;
    platform::Headless h(std::move(services));
    h->SetDrawing(false);
    // Marks where a run starts, since the journal is appended to across runs.
    journal.Append("begin " + std::to_string(::getpid()));

    // As a player would: the lobby first (it makes the player object), then the machine.
    scenes::InstallSceneFiles(h.engine(), o.assetsRoot);
    // A scene can load and still report an error, so both answers are checked.
    if (!h->LoadScene("Lobby") || !h->LastSceneError().empty())
        throw BotFailure(h->LastSceneError());
    h.Step(2);
    ThrowOnWriteFailure(h.engine());
    if (!h->FindWithTag("Player")) throw BotFailure("the lobby made no player object");
    if (o.collectGift) CollectGift(h);
    // An unsettled play is finished first, in its own machine; then the bot plays the one asked.
    const std::string scene = OpeningScene(h.engine(), o.assetsRoot, o.scene);
    if (!h->LoadScene(scene) || !h->LastSceneError().empty()) throw BotFailure(h->LastSceneError());
    h.Step(1);

    PlayBot bot(h, botSeed);
    bot.LimitBets(o.lowestBet, o.highestBet);
    uint64_t frames = 0;
    // Set before the first wait so that the opening fill is watched too. Steps made directly on h
    // do not reach this hook; a failure in them is kept by the store and raised after the bot's
    // next frame.
    bot.onFrame = [&] {
        ThrowOnWriteFailure(h.engine());
        // endl flushes, so a process reading the output through a pipe learns of each frame as it
        // ends.
        if (o.frameLines) out << "frame " << ++frames << std::endl;
    };
    if (!bot.Machine()) throw BotFailure("the scene \"" + scene + "\" holds no machine");
    if (!bot.StepUntilIdle(kStuckSeconds))
        throw BotFailure("the machine's opening fill never ended");
    if (scene != o.scene) {
        // The unsettled play is finished: on to the machine the bot was asked to play.
        if (!h->LoadScene(o.scene) || !h->LastSceneError().empty())
            throw BotFailure(h->LastSceneError());
        h.Step(1);
        if (!bot.Machine()) throw BotFailure("the scene \"" + o.scene + "\" holds no machine");
        if (!bot.StepUntilIdle(kStuckSeconds))
            throw BotFailure("the machine's opening fill never ended");
    }

    uint64_t steps = 0;
    // The time is looked at between spins, so a spin once begun is played to its end even if that
    // runs past the limit.
    while (h->Time() < o.seconds) {
        if (!bot.ChooseBet()) {
            if (!bot.EarnCredits()) throw BotFailure("the machine did not credit a rewarded video");
            continue;
        }
        if (!bot.StartSpin()) throw BotFailure("the machine refused a spin it could afford");
        if (!bot.StepUntilIdle(kStuckSeconds))
            throw BotFailure(o.scene + ": a spin ran past " +
                             std::to_string(static_cast<int>(kStuckSeconds)) +
                             " s of game time without ending (the machine is stuck)");
        ++steps;
        // The balance is written once the play has settled, with enough digits to compare it
        // exactly with the journalled writes.
        journal.Append("step " + std::to_string(steps) + " " + DoubleText(bot.Profile()->coins));
    }
    out << "slots bot: " << steps << " spins, balance " << DoubleText(bot.Profile()->coins) << "\n";
    return 0;
}

}  // namespace

// Turns every standard exception into one line on err and exit code 1. By then the stack has
// unwound, so the store and the journal are already closed.
int RunBot(const BotOptions& o, std::ostream& out, std::ostream& err) {
    try {
        Journal journal(o.journal);
        return Play(o, out, journal);
    } catch (const platform::StoreError& e) {
        // The balance on disk is the last one committed; the game stops rather than play on
        // with coins it cannot keep.
        err << "slots bot: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "slots bot: " << e.what() << "\n";
    }
    return 1;
}

void AddBotCommand(CLI::App& cli) {
    auto* cmd = cli.add_subcommand("bot", "A bot plays the real game headless (crash tests)");
    cmd->group("");  // hidden from --help: a tool for the tests, not for players
    // Shared, because the parser fills these in after this function has returned and the callback
    // reads them later still.
    auto o = std::make_shared<BotOptions>();
    // Seconds and seed are taken as text so that the parsers in the callback do the checking and
    // word the errors.
    auto seconds = std::make_shared<std::string>();
    auto seed = std::make_shared<std::string>();
    cmd->add_option("--data-dir", o->dataDir, "Folder of the saved progress")->required();
    cmd->add_option("--journal", o->journal, "Append the committed profile writes here");
    cmd->add_option("--scene", o->scene, "The machine scene to play")->capture_default_str();
    auto* secondsOpt = cmd->add_option("--seconds", *seconds, "Game time to play");
    cmd->add_option("--kill-after", o->killAfterKey, "Die right after this key is written...");
    cmd->add_option("--kill-count", o->killAfterCount, "...for the n-th time")
        ->check(CLI::PositiveNumber);
    cmd->add_flag("--collect-gift", o->collectGift, "Collect the lobby's gift when it is due");
    cmd->add_flag("--frame-lines", o->frameLines, "Print \"frame N\" after every frame");
    auto* seedOpt = cmd->add_option("--seed", *seed, "Seed of the random source");
    cmd->add_option("--lowest-bet", o->lowestBet, "Lowest bet index the bot chooses")
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--highest-bet", o->highestBet, "Highest bet index the bot chooses")
        ->check(CLI::NonNegativeNumber);
    cmd->callback([o, seconds, secondsOpt, seed, seedOpt] {
        BotOptions run = *o;
        try {
            // An option that was not given leaves the default of BotOptions in place; for the seed
            // that means one made from the clock.
            if (secondsOpt->count() > 0)
                run.seconds = ParsePositive("--seconds", *seconds, kMaxBotSeconds);
            if (seedOpt->count() > 0) run.seed = ParseWhole("--seed", *seed, 0);
        } catch (const OptionError& e) {
            std::cerr << "slots bot: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        const int code = RunBot(run, std::cout, std::cerr);
        // Carries the exit code out through the parser, since a callback has no return value.
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace app
