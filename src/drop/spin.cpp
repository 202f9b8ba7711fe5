// The drop spin: trap doors, the new window and its evaluation, and the fill of symbol bodies.
#include "drop/drop_slots.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "profile/user_data.h"
#include "rules/symbol_draw.h"

namespace drop {

using platform::ObjectRef;
using platform::Ref;

using platform::Seconds;

platform::Routine DropSlots::Spin(common::Coins Deduction) {
    if (inert_ || spinning || dropping || generatingSymbols) co_return;
    common::UserData* user = userData.get();
    if (!user || !user->CanStake(Deduction)) co_return;

    PlayCue(1);
    totalPayout = 0;
    dropping = true;
    DisableAllVisuals();
    // The outcome is decided and evaluated before any new symbol is seen, and leaves the store
    // with the bet. The old bodies keep their pictures until they have fallen out.
    PopulateFaceIcons(true);
    CalculatePayout();
    if (!book.CommitSpin(*user, Deduction)) {
        dropping = false;
        co_return;
    }
    deck.UpdateText();
    deck.DarkenButtons();
    generatingSymbols = true;

    for (size_t t = 0; t < trapDoors.size(); ++t) {
        // Hiding the door takes its collider out of the world: the symbols on it fall out.
        if (platform::SpriteView* d = trapDoors[t].get()) d->object().SetActive(false);
        co_await Seconds{Pace(0.1f)};
    }
    co_await Seconds{Pace(0.5f)};

    (void)GenerateNewColumns();
    for (const Ref<platform::SpriteView>& door : trapDoors)
        if (platform::SpriteView* d = door.get()) d->object().SetActive(true);
    PlayCue(3);
}

platform::Routine DropSlots::GenerateNewColumns() {
    if (platform::SceneObject* old = currentSymbolBundle.get()) engine().Remove(old);
    currentSymbolBundle = engine().CreateObject("Symbols");
    for (int c = 0; c < kColumns; ++c) {
        for (int s = 0; s < kSlots; ++s) {
            SpawnSymbol(c, s);
            // Turbo drops every column at once.
            if (!aids.Turbo()) co_await Seconds{0.05f};
        }
    }
    generatingSymbols = false;
    spinning = true;
}

void DropSlots::SpawnSymbol(int r, int s) {
    common::SlotInfo& slot = reelInfo[r].slotOrder[s];
    platform::Engine& e = engine();

    // Components wait for the batch to close, so the body starts with its gravity scale, at its
    // spawn point, and its box takes the drawn size of the sprite.
    e.BeginBatch();
    ObjectRef ref = e.CreateObject(iconInfo[slot.ID].Name);
    platform::SceneObject& o = *ref;
    auto& sound = o.AddComponent<platform::SoundOutput>();
    sound.rollOff = platform::RollOff::Linear;
    sound.priority = 200;
    auto& view = o.AddComponent<platform::SpriteView>();
    slot.sprite = ref;
    o.SetLocalScale({iconSize, iconSize, 1});
    auto& body = o.AddComponent<platform::RigidBody2D>();
    body.gravityScale = 15;
    body.freezeRotation = true;
    slot.collided = false;
    // A fresh body has won nothing yet. Without this, the upper slots of a column that exploded
    // whole would keep their marks (the refill clears only the slot each step looks at) and the
    // new symbols there would show a win frame in the next step.
    slot.canAnimate = false;
    slot.animating = false;
    view.sprite = iconInfo[slot.ID].sprite;
    slot.size = view.DrawnSize();
    const float w = slot.size.x, h = slot.size.y;
    const platform::SceneObject* door0 = trapDoors[0] ? &trapDoors[0]->object() : nullptr;
    const float doorY = door0 ? door0->Position().y : 0;
    o.SetPosition({static_cast<float>(r) * 1.05f * w - 2.5f * w - 0.65f,
                   h / 4 - 1.05f * doorY + static_cast<float>(s) * 1.25f * h, 0});
    o.AddComponent<platform::BoxCollider2D>();
    if (platform::SceneObject* bundle = currentSymbolBundle.get()) o.SetParent(bundle, true);
    e.EndBatch();
}

int DropSlots::GenerateNewID() {
    return common::DrawSymbol(iconInfo, engine().random());
}

void DropSlots::PopulateFaceIcons(bool Repopulate) {
    for (int c = 0; c < kColumns; ++c) {
        for (int s = 0; s < kSlots; ++s) {
            common::SlotInfo& slot = reelInfo[c].slotOrder[s];
            if (Repopulate) slot.ID = GenerateNewID();
            faceIcons[CellOf(c, s)] = slot.ID;
        }
    }
}

}  // namespace drop
