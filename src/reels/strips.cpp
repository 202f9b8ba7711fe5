// Building the reels: five strips of drawn symbols, placed so that each reel starts on the old
// window and comes to rest on its last three symbols. The outcome of a spin is fixed here.
#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "reels/reel_rules.h"
#include "reels/vegas_slots.h"
#include "rules/symbol_draw.h"

namespace reels {

using platform::Vec3;

using platform::SceneObject;

void VegasSlots::GenerateNewReels() {
    StorePreviousFaceIcons();
    RemovePreviousReels();
    UpdateAmountOfReels();
    UpdateIconsPerReel();
    PopulateFaceIcons();
}

void VegasSlots::StorePreviousFaceIcons() {
    prevFaceIcons.resize(reelInfo.size() * 3, 0);
    // Before set-up has finished there is no window worth repeating.
    if (iconsSet) prevFaceIcons = faceIcons;
}

void VegasSlots::RemovePreviousReels() {
    for (common::ReelInfo& reel : reelInfo) {
        for (common::SlotInfo& slot : reel.slotOrder)
            engine().Remove(slot.sprite);
        engine().Remove(reel.reel);
    }
}

void VegasSlots::UpdateAmountOfReels() {
    reelInfo.resize(5);
    for (int r = 0; r < 5; ++r) {
        reelInfo[r] = common::ReelInfo{};
        platform::ObjectRef reel = engine().CreateObject("Reel " + std::to_string(r));
        // Kept at the scene origin whatever the machine's own position: the symbols' places and
        // the resting heights are scene heights.
        reel->SetParent(&object(), true);
        platform::SoundOutput& sound = reel->AddComponent<platform::SoundOutput>();
        sound.playOnStart = false;
        reelInfo[r].reel = reel;
    }
}

void VegasSlots::UpdateIconsPerReel() {
    for (int r = 0; r < static_cast<int>(reelInfo.size()); ++r) {
        common::ReelInfo& reel = reelInfo[r];
        SceneObject* reelObject = reel.reel.get();
        const int len = iconsPerReel + r * iconsPerReelDifference;
        reel.slotOrder.resize(len < 0 ? 0 : len);
        for (int s = 0; s < len; ++s) {
            common::SlotInfo& slot = reel.slotOrder[s];
            slot = common::SlotInfo{};
            platform::ObjectRef symbol = engine().CreateObject("Slot " + std::to_string(s));
            platform::SpriteView& view = symbol->AddComponent<platform::SpriteView>();
            symbol->SetLocalScale({iconSize, iconSize, 1});
            slot.sprite = symbol;
            if (!iconInfo.empty()) {
                // One draw per slot even where the old window overrides it: the number of draws
                // per spin must not depend on what the window showed.
                const int drawn = common::DrawSymbol(iconInfo, engine().random());
                const int carried = iconsSet ? CarriedCell(r, s) : -1;
                if (carried >= 0) {
                    const size_t prev = static_cast<size_t>(carried);
                    slot.ID = prev < prevFaceIcons.size() ? prevFaceIcons[prev] : drawn;
                } else {
                    slot.ID = drawn;
                }
                if (slot.ID >= 0 && slot.ID < static_cast<int>(iconInfo.size()))
                    view.sprite = iconInfo[slot.ID].sprite;
                slot.size = view.DrawnSize();
                const float y = (reelObject ? reelObject->Position().y : 0) + slot.size.y * s;
                symbol->SetPosition({slot.size.x * r - 2.5f * slot.size.x, y, 0});
            }
            if (reelObject) symbol->SetParent(reelObject, true);
        }
        const float h = reel.slotOrder.empty() ? 0 : reel.slotOrder[0].size.y;
        RepositionReel(r, -h);
        reel.targetPosition = h * static_cast<float>(2 - len);
    }
    prevIconCount = iconsPerReel;
}

void VegasSlots::PopulateFaceIcons() {
    faceIcons.resize(reelInfo.size() * 3);
    for (size_t r = 0; r < reelInfo.size(); ++r) {
        const auto& strip = reelInfo[r].slotOrder;
        const int len = static_cast<int>(strip.size());
        for (int k = 0; k < 3; ++k) {
            const int slot = SlotOfRow(len, k);
            faceIcons[3 * r + k] = slot >= 0 ? strip[slot].ID : 0;
        }
    }
}

void VegasSlots::RepositionReel(int ID, float yPos) {
    if (ID < 0 || ID >= static_cast<int>(reelInfo.size())) return;
    SceneObject* o = reelInfo[ID].reel.get();
    if (!o) return;
    Vec3 p = o->Position();
    p.y = yPos;
    o->SetPosition(p);
}

}  // namespace reels
