// Readers of the two machines and of the pick items' prize component. The fields both machines
// share are read once, into MachineDesc; each machine's own Validate() then checks what the game
// requires of the configuration as a whole (common::CheckMachine for the kinds, multipliers, bets,
// lines, strips and prizes, the machine itself for its cues, line objects, doors and pick items).
#include "drop/drop_slots.h"
#include "reels/bonus_object_value.h"
#include "reels/vegas_slots.h"
#include "scenes/reader_registry.h"
#include "scenes/value_readers.h"

namespace scenes {

namespace {

using common::SlotMachine;

// The fields both machines share, read first, in this order. `everyLineDrawn`: the drop machine
// draws every line, so each needs its line object.
template <class M>
FieldTable<M> SharedFields(bool everyLineDrawn) {
    return FieldTable<M>()
        .Scene("coinShower", &SlotMachine::coinShower,
               field::Needed(field::Component<platform::ParticleEmitter>("ParticleEmitter")))
        .Scene("specialAudio", &SlotMachine::specialAudio,
               field::Optional(field::Component<platform::SoundOutput>("SoundOutput")))
        .Scene("scatterObject", &SlotMachine::scatterObject, field::Needed(field::Object()))
        .Scene("scatterCountObject", &SlotMachine::scatterCountObject,
               field::Needed(field::Component<platform::TextLabel>("TextLabel")))
        .Scene("payTableImage", &SlotMachine::payTableImage, field::Optional(field::Texture()))
        .Scene("payoutOrder", &SlotMachine::payoutOrder,
               field::Optional(field::Enum<common::PayoutOrder>()))
        .Scene("iconSize", &SlotMachine::iconSize, field::Needed(field::Float()))
        .Scene("scatterSize", &SlotMachine::scatterSize, field::Optional(field::Int()))
        .Scene("maxBet", &SlotMachine::maxBet, field::Needed(field::Int()))
        .Scene("betAmounts", &SlotMachine::betAmounts, field::Optional(field::List(field::Coins())))
        .Scene("iconInfo", &SlotMachine::iconInfo, field::Needed(field::List(ReadIconInfo)))
        .Scene("audioInfo", &SlotMachine::audioInfo, field::Needed(field::List(ReadAudioInfo)))
        .Scene("linesInfo", &SlotMachine::linesInfo,
               field::Needed(
                   [everyLineDrawn](const Value& v) { return ReadLinesInfo(v, everyLineDrawn); }))
        .Scene("buttonInfo", &SlotMachine::buttonInfo, field::Optional(field::List(ReadButtonInfo)))
        .Scene("displayInfo", &SlotMachine::displayInfo,
               field::Optional(field::List(ReadDisplayInfo)))
        .Scene("lines", &SlotMachine::lines, field::Optional(field::Object()))
        .Game("reelInfo", &SlotMachine::reelInfo)
        .Game("tempScatter", &SlotMachine::tempScatter)
        .Game("spinning", &SlotMachine::spinning)
        .Game("adRewardEarned", &SlotMachine::adRewardEarned)
        .Game("userData", &SlotMachine::userData)
        .Game("linePositions", &SlotMachine::linePositions)
        .Game("displayWinningEffects", &SlotMachine::displayWinningEffects)
        .Game("generatingLine", &SlotMachine::generatingLine)
        .Game("showPayTable", &SlotMachine::showPayTable)
        .Game("scattersLeft", &SlotMachine::scattersLeft)
        .Game("lineCount", &SlotMachine::lineCount)
        .Game("faceIcons", &SlotMachine::faceIcons)
        .Game("scatterTimer", &SlotMachine::scatterTimer)
        .Game("effectsTimer", &SlotMachine::effectsTimer)
        .Game("totalPayout", &SlotMachine::totalPayout)
        .Game("currentBet", &SlotMachine::currentBet)
        .Game("touching", &SlotMachine::touching)
        .Game("csEmittion", &SlotMachine::csEmittion)
        .Game("AdCreditCheck", &SlotMachine::AdCreditCheck);
}

// Taps are cast through the machine's own view, and its spin sounds play on its own output.
void CheckMachineObject(const Fields& f, int self) {
    std::string path = f.path();
    f.self().checker().AfterResolve(
        [self, path, &checker = f.self().checker()](const SceneDesc& s) {
            const ObjectDesc& o = s.objects[static_cast<size_t>(self)];
            for (const char* need : {"SceneView", "SoundOutput"})
                if (!o.Has(need))
                    checker.Fail(path, "the machine's object \"" + o.path + "\" carries no " +
                                           need + " (its machine view and its own sound output)");
        });
}

using reels::VegasSlots;
const auto kVegasSlots =
    SharedFields<VegasSlots>(false)
        .Scene("iconsPerReel", &VegasSlots::iconsPerReel, field::Needed(field::Int()))
        .Scene("iconsPerReelDifference", &VegasSlots::iconsPerReelDifference,
               field::Optional(field::Int()))
        .Scene("spinSpeed", &VegasSlots::spinSpeed, field::Needed(field::Float()))
        .Scene("reboundAmount", &VegasSlots::reboundAmount, field::Optional(field::Int(AtLeast(0))))
        .Scene("reboundSpeed", &VegasSlots::reboundSpeed, field::Optional(field::Int(AtLeast(0))))
        .Scene("bonusInfo", &VegasSlots::bonusInfo, field::Needed(ReadBonusInfo))
        .Scene("openedItemSprite", &VegasSlots::openedItemSprite, field::Optional(field::Texture()))
        .Game("tempBonusState", &VegasSlots::tempBonusState)
        .Game("inBonusGame", &VegasSlots::inBonusGame)
        .Game("iconsSet", &VegasSlots::iconsSet)
        .Game("prevIconCount", &VegasSlots::prevIconCount)
        .Game("bonusWinnings", &VegasSlots::bonusWinnings)
        .Game("prevFaceIcons", &VegasSlots::prevFaceIcons)
        .Game("curSpinSpeed", &VegasSlots::curSpinSpeed)
        .Game("fadeValue", &VegasSlots::fadeValue)
        .Game("picks", &VegasSlots::picks);

// A trap door is the floor its column's symbols rest on.
ObjectNeeds TrapDoorNeeds() {
    ObjectNeeds door;
    door.components = {"BoxCollider2D"};
    door.why = "a trap door is the floor its column's symbols rest on";
    return door;
}

using drop::DropSlots;
const auto kDropSlots =
    FieldTable<DropSlots>()
        // Read ahead of the shared fields, where a file's fault in it has always been reported.
        .Scene("explosionParticle", &DropSlots::explosionParticle,
               field::Optional([](const Value& t) { return t.Template(); }))
        .Rows(SharedFields<DropSlots>(true))
        .Scene("trapDoors", &DropSlots::trapDoors,
               field::Needed(field::List(
                   field::Component<platform::SpriteView>("SpriteView", TrapDoorNeeds()))))
        .Scene("elbowPositions", &DropSlots::elbowPositions,
               field::Needed(field::List(field::Vec2())))
        .Game("dropping", &DropSlots::dropping)
        .Game("currentSymbolBundle", &DropSlots::currentSymbolBundle)
        .Game("generatingSymbols", &DropSlots::generatingSymbols);

// Both its fields are the machine's to write when a pick game opens.
const auto kBonusObjectValue = FieldTable<common::BonusObjectValue>()
                                   .Game("Value", &common::BonusObjectValue::Value)
                                   .Game("displayValue", &common::BonusObjectValue::displayValue);

}  // namespace

void AddMachineReaders(ReaderRegistry& r) {
    r["VegasSlots"] = ValidatedReaderOf("VegasSlots", kVegasSlots, CheckMachineObject);
    r["DropSlots"] = ValidatedReaderOf("DropSlots", kDropSlots, CheckMachineObject);
    r["BonusObjectValue"] = ReaderOf("BonusObjectValue", kBonusObjectValue);
}

}  // namespace scenes
