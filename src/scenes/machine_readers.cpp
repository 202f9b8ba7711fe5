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

// Fields of common::SlotMachine, in declaration order.
const std::initializer_list<std::string_view> kSharedFields = {
    "coinShower",    "specialAudio", "scatterObject", "scatterCountObject",
    "payTableImage", "payoutOrder",  "iconSize",      "scatterSize",
    "maxBet",        "betAmounts",   "iconInfo",      "audioInfo",
    "linesInfo",     "buttonInfo",   "displayInfo",   "lines"};
// Naming one of these in a scene is an error with its own message, distinct from the one for an
// unknown key. A field must not move to the list above without also being read in ReadShared.
const std::initializer_list<std::string_view> kSharedCodeFields = {"reelInfo",
                                                                   "tempScatter",
                                                                   "spinning",
                                                                   "adRewardEarned",
                                                                   "userData",
                                                                   "linePositions",
                                                                   "displayWinningEffects",
                                                                   "generatingLine",
                                                                   "showPayTable",
                                                                   "scattersLeft",
                                                                   "lineCount",
                                                                   "faceIcons",
                                                                   "scatterTimer",
                                                                   "effectsTimer",
                                                                   "totalPayout",
                                                                   "currentBet",
                                                                   "touching",
                                                                   "csEmittion",
                                                                   "AdCreditCheck"};

// Joins the shared names with a machine's own. Only the views are copied, not their text, so the
// arguments must refer to string literals or other text that outlives the registry.
std::vector<std::string_view> Concat(std::initializer_list<std::string_view> a,
                                     std::initializer_list<std::string_view> b) {
    std::vector<std::string_view> out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The checked values of the shared fields, held apart from any live machine. References to scene
// objects are kept as links, since no object exists while the file is read; Apply turns them into
// the real ones. The plans capture this struct by value, so it must stay copyable.
struct MachineDesc {
    ComponentLink<platform::ParticleEmitter> coinShower;
    ComponentLink<platform::SoundOutput> specialAudio;
    ObjectLink scatterObject;
    ComponentLink<platform::TextLabel> scatterCountObject;
    platform::TextureRef payTableImage;
    common::PayoutOrder payoutOrder = common::PayoutOrder::fromLeft;
    float iconSize = 0;
    int scatterSize = 0;
    int maxBet = 0;
    // These defaults stay only when the key is absent. A list in the file replaces them entirely,
    // so an empty list leaves no bets at all rather than the defaults.
    std::vector<float> betAmounts = common::DefaultBetAmounts();
    std::vector<common::IconInfo> iconInfo;
    std::vector<common::AudioInfo> audioInfo;
    LinesInfoDesc linesInfo;
    std::vector<ButtonInfoDesc> buttonInfo;
    std::vector<DisplayInfoDesc> displayInfo;
    ObjectLink lines;

    // Copies the description into a machine and leaves the description unchanged, so one plan can
    // be applied repeatedly. A field added to MachineDesc must be assigned here too, otherwise it
    // is read and checked but never reaches the machine.
    void Apply(common::SlotMachine& m, const BuildContext& b) const {
        m.coinShower = b.Get(coinShower);
        m.specialAudio = b.Get(specialAudio);
        m.scatterObject = b.Get(scatterObject);
        m.scatterCountObject = b.Get(scatterCountObject);
        m.payTableImage = payTableImage;
        m.payoutOrder = payoutOrder;
        m.iconSize = iconSize;
        m.scatterSize = scatterSize;
        m.maxBet = maxBet;
        m.betAmounts = betAmounts;
        m.iconInfo = iconInfo;
        m.audioInfo = audioInfo;
        // This and the next two groups are built through the context rather than copied, as their
        // Desc types are separate from the types the machine holds.
        m.linesInfo = linesInfo.Build(b);
        m.buttonInfo = Build(buttonInfo, b);
        m.displayInfo = Build(displayInfo, b);
        m.lines = b.Get(lines);
    }
};

// Fills a MachineDesc from the file and registers a late check on the machine's own object. self
// is that object's index in the scene. everyLineDrawn is passed on to ReadLinesInfo: VegasSlots
// gives false, DropSlots true. The first bad field throws, so nothing half-read is returned.
MachineDesc ReadShared(const Fields& f, int self, bool everyLineDrawn) {
    MachineDesc d;
    // Going through Get makes the field mandatory; calling the accessor on f directly, as for
    // specialAudio below, yields an empty link when the key is absent.
    d.coinShower = f.Get("coinShower").Component<platform::ParticleEmitter>("ParticleEmitter");
    d.specialAudio = f.Component<platform::SoundOutput>("specialAudio", "SoundOutput");
    d.scatterObject = f.Get("scatterObject").Object();
    d.scatterCountObject = f.Get("scatterCountObject").Component<platform::TextLabel>("TextLabel");
    d.payTableImage = f.Texture("payTableImage");
    d.payoutOrder = f.Enum("payoutOrder", common::PayoutOrder::fromLeft);
    d.iconSize = f.Get("iconSize").Float();
    d.scatterSize = f.Int("scatterSize", 0);
    d.maxBet = f.Get("maxBet").Int();
    if (auto bets = f.Find("betAmounts"))
        d.betAmounts = bets->List([](const Value& b) { return b.Float(); });
    d.iconInfo = f.Get("iconInfo").List(ReadIconInfo);
    d.audioInfo = f.Get("audioInfo").List(ReadAudioInfo);
    d.linesInfo = ReadLinesInfo(f.Get("linesInfo"), everyLineDrawn);
    if (auto b = f.Find("buttonInfo")) d.buttonInfo = b->List(ReadButtonInfo);
    if (auto v = f.Find("displayInfo")) d.displayInfo = v->List(ReadDisplayInfo);
    d.lines = f.Object("lines");

    // Taps are cast through the machine's own view, and its spin sounds play on its own output.
    std::string path = f.path();
    // The check waits until Resolve because the machine's object may still have components that
    // have not been read. By then f is gone, so the path is copied; the checker can be held by
    // reference since it owns the list this lambda is stored in.
    f.self().checker().AfterResolve(
        [self, path, &checker = f.self().checker()](const SceneDesc& s) {
            const ObjectDesc& o = s.objects[static_cast<size_t>(self)];
            // SceneView is tested first, so an object lacking both components is reported for that
            // one alone.
            for (const char* need : {"SceneView", "SoundOutput"})
                if (!o.Has(need))
                    checker.Fail(path, "the machine's object \"" + o.path + "\" carries no " +
                                           need + " (its machine view and its own sound output)");
        });
    return d;
}

// Reads the shared fields, then those only this machine has. The whole MachineDesc is copied into
// the plan's lambda, which applies the shared part before its own fields.
ComponentPlan ReadVegasSlots(const Fields& f, int self) {
    MachineDesc shared = ReadShared(f, self, false);
    int iconsPerReel = f.Get("iconsPerReel").Int();
    int iconsPerReelDifference = f.Int("iconsPerReelDifference", 0);
    float spinSpeed = f.Get("spinSpeed").Float();
    // The limit applies to a value in the file: -1 is refused, 0 is accepted, and an absent key
    // gives 0. The same holds for reboundSpeed.
    int reboundAmount = f.Int("reboundAmount", 0, AtLeast(0));
    int reboundSpeed = f.Int("reboundSpeed", 0, AtLeast(0));
    BonusInfoDesc bonus = ReadBonusInfo(f.Get("bonusInfo"));
    platform::TextureRef openedItem = f.Texture("openedItemSprite");
    return ValidatedPlan<reels::VegasSlots>("VegasSlots",
                                            [=](reels::VegasSlots& m, const BuildContext& b) {
                                                shared.Apply(m, b);
                                                m.iconsPerReel = iconsPerReel;
                                                m.iconsPerReelDifference = iconsPerReelDifference;
                                                m.spinSpeed = spinSpeed;
                                                m.reboundAmount = reboundAmount;
                                                m.reboundSpeed = reboundSpeed;
                                                // The bonus description is turned into the machine's
                                                // own form here, with the build context at hand,
                                                // just as Apply does for linesInfo.
                                                m.bonusInfo = bonus.Build(b);
                                                m.openedItemSprite = openedItem;
                                            });
}

// Works like ReadVegasSlots, except that it passes true for everyLineDrawn and puts an extra
// demand on the objects named as trap doors.
ComponentPlan ReadDropSlots(const Fields& f, int self) {
    // Stays an empty template when the file names no explosionParticle.
    platform::ObjectTemplate explosion;
    if (auto t = f.Find("explosionParticle")) explosion = t->Template();
    MachineDesc shared = ReadShared(f, self, true);
    // Each door must carry a BoxCollider2D besides the SpriteView it is linked by. The demand is
    // only noted while reading and is matched once all objects are known; why is added to the
    // message if it fails.
    ObjectNeeds door;
    door.components = {"BoxCollider2D"};
    door.why = "a trap door is the floor its column's symbols rest on";
    // The lambda may capture by reference because List calls it before returning. Component takes
    // the needs by value, so each entry gets its own copy of door. The third entry has a path
    // ending in "trapDoors[2]", which tells a scene author which door is meant.
    auto doors = f.Get("trapDoors").List([&](const Value& v) {
        return v.Component<platform::SpriteView>("SpriteView", door);
    });
    auto elbows = f.Get("elbowPositions").List([](const Value& v) { return v.Vec2(); });
    return ValidatedPlan<drop::DropSlots>("DropSlots",
                                          [=](drop::DropSlots& m, const BuildContext& b) {
                                              shared.Apply(m, b);
                                              m.explosionParticle = explosion;
                                              m.trapDoors = b.Get(doors);
                                              m.elbowPositions = elbows;
                                          });
}

}  // namespace

void AddMachineReaders(ReaderRegistry& r) {
    // Each entry holds the permitted keys, the run-time keys and the reader. The names in the
    // first list must match those the reader asks for, or a valid scene would be refused for an
    // undeclared key.
    r["VegasSlots"] = {
        Concat(kSharedFields, {"iconsPerReel", "iconsPerReelDifference", "spinSpeed",
                               "reboundAmount", "reboundSpeed", "bonusInfo", "openedItemSprite"}),
        Concat(kSharedCodeFields,
               {"tempBonusState", "inBonusGame", "iconsSet", "prevIconCount", "bonusWinnings",
                "prevFaceIcons", "curSpinSpeed", "fadeValue", "picks"}),
        ReadVegasSlots};
    r["DropSlots"] = {
        Concat(kSharedFields, {"explosionParticle", "trapDoors", "elbowPositions"}),
        Concat(kSharedCodeFields, {"dropping", "currentSymbolBundle", "generatingSymbols"}),
        ReadDropSlots};
    // Both its fields are the machine's to write when a pick game opens.
    r["BonusObjectValue"] = {{}, {"Value", "displayValue"}, [](const Fields&, int) {
                                 // With no permitted keys, a scene can only add the bare
                                 // component, apart from "//" comment keys. The plan's body is
                                 // empty, so both fields keep the values the component is
                                 // constructed with.
                                 return Plan<common::BonusObjectValue>(
                                     "BonusObjectValue",
                                     [](common::BonusObjectValue&, const BuildContext&) {});
                             }};
}

}  // namespace scenes
