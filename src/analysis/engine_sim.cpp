/*
 * Plays paid spins on a loaded scene and splits what each one credits into line wins, pick game
 * wins and free spin wins. SimulateGame plants a counting profile before the scene loads, fixes
 * the bet and line count, then hands the machine to Bot. Play starts each spin and steps frames
 * through its waits in order; each share is the difference between two readings of the profile's
 * running total. Frame is where the engine advances, and it counts spin starts, pick games and
 * picks by comparing the state before and after the step.
 */
#include "analysis/engine_sim.h"

#include <algorithm>
#include <chrono>

#include "analysis/scene_machine.h"
#include "drop/drop_slots.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene_view.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"

namespace analysis {

namespace {

/// The player profile, counting every credit as the machine asked for it.
class CountingProfile : public common::UserData {
  public:
    // Running total that is never reset, so Play works with differences. Refilling coins writes
    // the balance fields directly and leaves this untouched.
    double credited = 0;
    void AddCoins(double amount, bool increment, int32_t speed) override {
        credited += amount;
        common::UserData::AddCoins(amount, increment, speed);
    }
};

constexpr float kBalance = 1e6f;
/// Game time without a spin starting or ending after which the machine counts as stuck.
constexpr double kStallSeconds = 180;

class Bot {
  public:
    Bot(SceneMachine& sm, uint64_t seed) : sm_(sm), h_(*sm.headless), rng_(seed) {
        // The cast succeeds only if the machine holds the profile that SimulateGame created before
        // loading. Without it no credit could be counted.
        profile_ = dynamic_cast<CountingProfile*>(sm.machine->userData.get());
        if (!profile_)
            throw AnalysisError(sm.config.name + ": the machine found no player profile");
        for (const common::ButtonInfo& b : sm.machine->buttonInfo)
            if (b.functionType == common::ButtonInfo::FunctionType::Spin && b.sprite)
                spinButton_ = b.sprite.get();
        if (!spinButton_)
            throw AnalysisError(sm.config.name + ": the machine has no spin button to tap");
    }

    // totalBet must not be zero, since the wins are divided by it. With spins at 0 only the
    // opening fill is waited for.
    Tally Play(uint64_t spins, float totalBet, std::atomic<uint64_t>* progress) {
        Tally t;
        StepUntil([&] { return Idle(); }, "its opening fill");
        for (uint64_t i = 0; i < spins; ++i) {
            // Refilled between spins only, well before the balance could run out: at a total bet
            // of 5 this happens below 5000 coins.
            if (profile_->coins < 1000 * totalBet) {
                profile_->coins = kBalance;
                profile_->fluxCoins = kBalance;
            }
            // These readings must come before TapSpin, which already steps frames and counts the
            // paid spin's start.
            const double before = profile_->credited;
            const uint64_t startsBefore = starts_;
            const uint64_t gamesBefore = games_;
            const int stepsBefore = sm_.drop ? sm_.drop->CascadeSteps() : 0;
            TapSpin();

            // The paid spin itself: reel 4 stops, or the cascade ends.
            StepUntil([&] { return !Busy(); }, "the paid spin");
            const double lines = profile_->credited - before;
            // Read now because the later wait for Idle ends only once scattersLeft is back to 0.
            const bool awarded = sm_.machine->scattersLeft > 0;
            t.lineCoins += lines;
            t.hits += lines > 0;
            if (sm_.drop) {
                // One step of each paid spin is not counted as a cascade: a counter going from 10
                // to 13 gives 2. The last bin also takes longer cascades, while maxCascade keeps
                // the real length.
                const int steps = sm_.drop->CascadeSteps() - stepsBefore - 1;
                t.cascadeSteps += steps;
                t.cascadeLengths[std::min(steps, kCascadeBins - 1)]++;
                t.maxCascade = std::max(t.maxCascade, steps);
            }
            // Its pick game, played to the credit, before the first free spin is asked for.
            const bool ownGame =
                sm_.reel && (sm_.reel->tempBonusState > 0 || sm_.reel->inBonusGame);
            if (ownGame) {
                // The paid spin is one start, so a second one means a free spin has begun.
                // Stopping there keeps the wait from running on through the free spins.
                StepUntil([&] { return PickGameOver() || starts_ > startsBefore + 1; },
                          "the pick game");
            }
            // Without a pick game no frame has run since lines was read, so this is 0.
            const double pick = profile_->credited - before - lines;
            t.pickCoins += pick;
            // Its free spins, with their pick games and retriggers.
            StepUntil([&] { return Idle(); }, "the free spins");
            const double all = profile_->credited - before;
            // Starts going from 10 to 14 are the paid spin and 3 free ones. TapSpin returns only
            // after raising starts_, so the unsigned subtraction cannot wrap.
            const uint64_t freeSpins = starts_ - startsBefore - 1;
            t.freeSpinCoins += all - lines - pick;
            if (awarded) ++t.freeSpinAwards;
            t.freeSpinsAwarded += freeSpins;
            t.freeSpinsPlayed += freeSpins;
            t.spinsPlayed += 1 + freeSpins;
            if (sm_.reel) {
                t.pickGames += ownGame ? 1 : 0;
                t.pickGamesAll += games_ - gamesBefore;
            }
            // With a total bet of 2, line wins of 3, a pick game of 1 and free spins of 6, this
            // records 5 for the whole spin and 2 for its own window.
            t.AddPaidSpin(all / totalBet, (lines + pick) / totalBet);
            if (progress) progress->fetch_add(1);
        }
        t.picks = picksTaken_;
        return t;
    }

  private:
    bool Busy() const {
        if (sm_.reel) return sm_.reel->spinning;
        return sm_.drop->dropping || sm_.drop->spinning || sm_.drop->generatingSymbols;
    }

    // Needs a reel machine; callers check sm_.reel first.
    bool PickGameOver() const {
        const reels::VegasSlots& m = *sm_.reel;
        if (m.inBonusGame || m.tempBonusState > 0 || m.picks > 0) return false;
        // The reels come back last, a second after the winnings are credited.
        for (const common::ReelInfo& reel : m.reelInfo)
            if (platform::SceneObject* o = reel.reel.get(); o && !o->ActiveSelf()) return false;
        return true;
    }

    bool Idle() const {
        if (Busy() || sm_.machine->scattersLeft > 0) return false;
        return !sm_.reel || PickGameOver();
    }

    // One frame, noting every spin that starts and every pick game that opens, and taking the
    // picks the pick game asks for.
    void Frame() {
        // Read before Pick and the step, so that a fall in the count during this frame shows up
        // below as picks taken.
        const int picksBefore = sm_.reel ? sm_.reel->picks : 0;
        if (sm_.reel && sm_.reel->inBonusGame && sm_.reel->picks > 0) Pick();
        const bool wasBusy = Busy();
        const bool wasInGame = sm_.reel && sm_.reel->inBonusGame;
        h_.Step();
        // Only the change from idle to busy counts, so a spin lasting many frames is one start.
        if (!wasBusy && Busy()) {
            ++starts_;
            lastProgress_ = h_->Time();
        }
        if (wasBusy && !Busy()) lastProgress_ = h_->Time();
        if (sm_.reel && !wasInGame && sm_.reel->inBonusGame) ++games_;
        if (sm_.reel && wasInGame && sm_.reel->picks < picksBefore)
            picksTaken_ += picksBefore - sm_.reel->picks;
    }

    template <class Pred>
    void StepUntil(Pred done, const char* what) {
        // Each wait gets a fresh limit, in game time. Only spin starts and ends renew it, so a
        // long run of free spins passes, while a pick game has to finish within the limit.
        lastProgress_ = h_->Time();
        while (!done()) {
            if (h_->Time() - lastProgress_ > kStallSeconds)
                throw AnalysisError(sm_.config.name + ": the machine made no progress for " +
                                    std::to_string(static_cast<int>(kStallSeconds)) +
                                    " s of game time during " + what);
            Frame();
        }
    }

    static platform::Vec3 CentreOf(const platform::SceneObject& o) {
        if (auto* box = o.GetComponent<platform::BoxCollider3D>()) {
            platform::Vec3 centre, size;
            box->WorldBox(centre, size);
            return centre;
        }
        return o.Position();
    }

    void TapAt(const platform::SceneView& view, const platform::SceneObject& target) {
        const platform::Vec3 p = view.WorldToScreenPoint(CentreOf(target));
        h_.Tap({p.x, p.y});
    }

    // The real tap on the spin button; the named message only if the tap cannot reach it.
    void TapSpin() {
        const uint64_t before = starts_;
        if (platform::SceneView* view = sm_.machine->MachineView()) {
            // Frame raises starts_ when a tap takes effect, which ends the loop.
            for (int attempt = 0; attempt < 3 && starts_ == before; ++attempt) {
                TapAt(*view, *spinButton_);
                Frame();
            }
        }
        if (starts_ == before) {
            sm_.machine->PressSpin();
            Frame();
        }
        // If PressSpin made the machine busy at once, Frame saw it busy both before and after the
        // step and counted nothing, hence the manual count below.
        if (starts_ == before && !Busy())
            throw AnalysisError(sm_.config.name + ": the machine does not accept a spin");
        if (starts_ == before) ++starts_;  // accepted inside the message, before the frame
    }

    // Runs on each frame while picks remain, rebuilding the list so that only items active with an
    // enabled collider at that moment can be drawn.
    void Pick() {
        reels::VegasSlots& m = *sm_.reel;
        platform::SceneView* camera = m.bonusInfo.bonusCamera.get();
        if (!camera) return;
        std::vector<platform::SceneObject*> pickable;
        for (const common::BonusItemInfo& item : m.bonusInfo.bonusItemInfo) {
            platform::SceneObject* o = item.object.get();
            if (!o || !o->ActiveInHierarchy()) continue;
            auto* box = o->GetComponent<platform::BoxCollider3D>();
            if (box && box->enabled) pickable.push_back(o);
        }
        if (pickable.empty()) return;  // the items appear 3.1 s after the opening
        TapAt(*camera, *pickable[static_cast<size_t>(rng_.Range(0, int(pickable.size())))]);
    }

    SceneMachine& sm_;
    platform::Headless& h_;
    platform::Random rng_;
    CountingProfile* profile_ = nullptr;
    platform::SceneObject* spinButton_ = nullptr;
    uint64_t starts_ = 0, games_ = 0, picksTaken_ = 0;
    double lastProgress_ = 0;
};

}  // namespace

SimReport SimulateGame(const std::filesystem::path& scene, const EngineSimOptions& options) {
    SceneLoadOptions load;
    load.seed = options.seed;
    load.framesPerSecond = options.framesPerSecond;
    // The stored coins and the tagged player have to exist before the scene loads, as Bot's
    // constructor expects the machine to hold this profile already.
    load.beforeLoad = [](platform::Engine& engine) {
        common::Store(engine.store(), common::keys::Coins, kBalance);
        platform::ObjectRef player = engine.CreateObject("Player");
        player->tag = "Player";
        player->AddComponent<platform::SoundOutput>();
        player->AddComponent<CountingProfile>();
    };
    SceneMachine sm = LoadSceneMachine(scene, load);
    const MachineModel model = BuildModel(sm.config);
    // The bot plays at the model's bet on every line, as the simulation does.
    sm.machine->currentBet = kDefaultBetIndex;
    sm.machine->lineCount = model.lineCount;

    SimReport report = SimReport::Of(model, options.seed);
    report.engine = "game";
    // Started after loading, so the reported seconds cover the bot's play and not the scene load.
    const auto start = std::chrono::steady_clock::now();
    Bot bot(sm, options.seed + 1);
    report.tally = bot.Play(options.spins, model.totalBet, options.progress);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

}  // namespace analysis
