// Cascade resolution: one step per settle credits the last evaluation, explodes the winning
// symbols, refills the gaps from above and evaluates again, until a settled window wins nothing.
#include <array>
#include <optional>

#include "drop/cascade_rule.h"
#include "drop/drop_slots.h"
#include "platform/engine.h"
#include "platform/store.h"

namespace drop {

using platform::Vec3;

using common::SlotInfo;
using platform::NextFrame;
using platform::Seconds;

platform::Routine DropSlots::CheckForWinningSymbols() {
    ++cascadeSteps_;
    const StepMarks marks = MarkWinningCells(linesInfo, payoutOrder);
    if (marks.anyWinner) displayWinningEffects = true;
    for (int cell = 0; cell < kCells; ++cell)
        if (marks.cells[cell]) reelInfo[cell / 3].slotOrder[2 - cell % 3].canAnimate = true;

    // The refill follows the marks and the credit follows the sum: a line flagged as a winner
    // with a value of 0 still explodes its symbols, and its cells must be refilled and the
    // window evaluated again, or they would stay empty until the next spin.
    const bool destroy = marks.AnyMarked();
    if (destroy) {
        // The step's credit and where the cascade stands, in one commit. A window resumed after
        // its credit is not paid twice.
        std::optional<platform::SettingsStore::Transaction> step;
        if (book.play) step.emplace(engine().store());
        if (!resumedPaid_) book.Credit(marks.sum);
        if (book.play) {
            book.play->paidSteps = static_cast<int>(book.play->steps.size());
            book.play->random = engine().random().State();
            book.play->tempScatter = tempScatter;
            book.StorePlay();
        }
        if (step) step->Commit();
    }
    resumedPaid_ = false;

    for (int j = 0; j < kColumns; ++j) {
        // spinning is still set: marked symbols jump to the last frame of their animation.
        (void)CheckForAnimatedIcons(j, 2);
        (void)CheckForAnimatedIcons(j, 1);
        (void)CheckForAnimatedIcons(j, 0);
    }
    deck.UpdateText();
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kSlots; ++row)
            if (marks.cells[3 * column + row]) (void)ExplodeSymbol(column, row);
    spinning = false;  // leaves Settling: one settle starts one step

    if (!destroy) {
        // Nothing exploded, so the refill pass would move and spawn nothing, but it draws its
        // kinds all the same (three a step, three steps a full column). They are drawn here, at
        // the settle, and the spin ends at once: the next spin's window, in a seeded game and in a
        // cascade resumed from its stored source, comes after them in one order whenever the
        // spin is pressed. The play is settled with its free spins in one commit.
        for (int l = 0; l < kColumns; ++l) {
            for (int n = 0; n < kSlots; ++n) {
                SlotInfo& slot = reelInfo[l].slotOrder[n];
                slot.canAnimate = false;
                slot.animating = false;
                (void)DrawRefillKinds([this] { return GenerateNewID(); });
            }
        }
        std::optional<platform::SettingsStore::Transaction> end;
        if (book.play) end.emplace(engine().store());
        EndSpin();
        if (end) end->Commit();
        co_return;
    }

    // The explosions (1.0 s) are over before the pass looks for empty slots.
    co_await Seconds{Pace(1.1f)};
    DisableAllVisuals();

    for (int l = 0; l < kColumns; ++l) {
        bool waitAfterColumn = true;
        for (int n = 0; n < kSlots; ++n) {
            std::vector<SlotInfo>& slots = reelInfo[l].slotOrder;
            slots[n].canAnimate = false;
            slots[n].animating = false;
            const std::array<int, 3> drawn = DrawRefillKinds([this] { return GenerateNewID(); });

            ColumnCells cells;
            for (int s = 0; s < kSlots; ++s) {
                cells.filled[s] = !SlotEmpty(slots[s]);
                cells.kind[s] = slots[s].ID;
            }
            const RefillAction act = RefillStep(n, drawn, cells);
            if (act.moveFrom >= 0) {
                // Only the records move; the body falls to its new place by itself.
                slots[act.moveTo].sprite = slots[act.moveFrom].sprite;
                slots[act.moveTo].ID = slots[act.moveFrom].ID;
                slots[act.moveFrom].sprite.reset();
            }
            for (int i = 0; i < act.spawnCount; ++i) {
                const int s = act.spawned[i];
                slots[s].ID = cells.kind[s];
                SpawnSymbol(l, s);
            }
            if (act.next == RefillAction::Next::ColumnAtOnce) {
                waitAfterColumn = false;
                break;
            }
            if (act.next == RefillAction::Next::WaitThenStep) co_await NextFrame{};
        }
        if (l < kColumns - 1 && waitAfterColumn) co_await NextFrame{};
    }

    co_await Seconds{Pace(1.0f)};
    // The WIN display keeps the spin's running total over every step (the spin clears it), so
    // a cascade never blanks it or shows one step as if it were the whole win.
    PopulateFaceIcons(false);
    CalculatePayout();
    if (book.play) {
        // The refilled window, and the source as its draws left it.
        book.play->steps.push_back(CurrentStep());
        book.play->tempScatter = tempScatter;
        book.play->random = engine().random().State();
        book.StorePlay();
    }
    spinning = true;  // Settling again: the next settle starts the next step
    co_await NextFrame{};
}

platform::Routine DropSlots::ExplodeSymbol(int r, int n) {
    co_await Seconds{Pace(1.0f)};
    PlayCue(4);
    SlotInfo& slot = reelInfo[r].slotOrder[2 - n];
    if (platform::SceneObject* symbol = slot.sprite.get()) {
        const Vec3 p = symbol->Position();
        const Vec3 at{p.x + slot.size.x / 2, p.y + slot.size.y / 2, p.z};
        if (explosionParticle && !settings.reducedMotion)
            engine().Instantiate(explosionParticle, at, {0, 180, 0});
        engine().Remove(symbol);
    }
    slot.sprite.reset();
}

void DropSlots::EndSpin() {
    if (book.play) book.play->freeSpinsAwarded = tempScatter > 0 ? tempScatter : 0;
    if (tempScatter > 0) AwardFreeSpins(true);
    book.Settle();
    book.StoreFreeSpins();
    if (scattersLeft == 0) deck.LightenButtons();
    dropping = false;
}

}  // namespace drop
