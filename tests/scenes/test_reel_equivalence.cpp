// The reel machine read from a file is the machine a test would build in code, field by field.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "reels/vegas_slots.h"
#include "scene_fixture.h"
#include "scenes/scene_loader.h"

namespace {

using common::IconType;
using Slot = common::LineNumbersInfo::slot;
using Fn = common::ButtonInfo::FunctionType;

// Objects are compared by their path in the scene.
std::string PathOf(const platform::SceneObject* o) {
    if (!o) return "<none>";
    std::string p = o->name;
    // Walks up to the root, putting each parent's name in front: "Count" inside "Panel" becomes
    // "Panel/Count", while a root object gives its bare name.
    for (const platform::SceneObject* a = o->Parent(); a; a = a->Parent())
        p = a->name + "/" + p;
    return p;
}
// For a reference to a component, the path is that of the object carrying it. Two components on
// one object therefore compare equal here.
template <class T>
std::string PathOf(const platform::Ref<T>& r) {
    return r ? PathOf(&r->object()) : "<none>";
}
std::string PathOf(const platform::ObjectRef& r) {
    return PathOf(r.get());
}
// Pictures are compared by relative path, so the expected side needs no loaded texture.
std::string Picture(const platform::TextureRef& t) {
    return t ? t->relativePath : "<none>";
}

// A symbol kind as code would configure it; the picture by its path.
struct KindInCode {
    // Kind() leaves this record's sprite unset; the expected picture is the path kept beside it.
    common::IconInfo record;
    std::string picture;
};
// The four numbers fill xTwo to xFive in that order, so Cherry's 0, 5, 10, 25 means xTwo is 0 and
// xFive is 25.
KindInCode Kind(const char* name, const char* picture, IconType type, common::Frequency f,
                float two, float three, float four, float five) {
    KindInCode k;
    k.record.Name = name;
    k.record.iconType = type;
    k.record.frequency = f;
    k.record.xTwo = two, k.record.xThree = three, k.record.xFour = four, k.record.xFive = five;
    k.picture = picture;
    return k;
}

TEST(ReelEquivalence, FileGivesTheMachineBuiltInCode) {
    support::ScratchDir dir("equivalence");
    scenes_test::WriteFile(dir / "Small.json", scenes_test::SmallReelScene().dump(1));
    platform::Headless h;
    auto desc = scenes::ReadSceneFile(dir / "Small.json", h->assets());
    // Compared as configured: inside the batch, before the machine's set-up rebuilds anything.
    h->BeginBatch();
    desc->Build(h.engine());
    // Object and component are both asserted before use, because every later check reads through
    // m.
    platform::SceneObject* mo = h->Find("Machine");
    ASSERT_NE(mo, nullptr);
    auto* m = mo->GetComponent<reels::VegasSlots>();
    ASSERT_NE(m, nullptr);

    // The same machine, in code.
    std::vector<KindInCode> kinds = {Kind("Cherry", "pictures/symbols/cherry.svg", IconType::Normal,
                                          common::Frequency::Common, 0, 5, 10, 25),
                                     Kind("Wild", "pictures/symbols/wild.svg", IconType::Wild,
                                          common::Frequency::Rare, 1, 10, 0, 0),
                                     Kind("Empty", "pictures/symbols/empty.svg", IconType::Normal,
                                          common::Frequency::MostCommon, 0, 0, 0, 0)};
    // The loop indexes both lists with the same i, so the sizes must match first; otherwise the
    // shorter one would be read past its end.
    ASSERT_EQ(m->iconInfo.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& a = m->iconInfo[i];
        const auto& b = kinds[i].record;
        EXPECT_EQ(a.Name, b.Name);
        // The one field not taken from the record: the loaded sprite is reduced to its path and
        // compared with the separate picture string.
        EXPECT_EQ(Picture(a.sprite), kinds[i].picture);
        EXPECT_EQ(a.iconType, b.iconType);
        EXPECT_EQ(a.frequency, b.frequency);
        EXPECT_EQ(a.xTwo, b.xTwo);
        EXPECT_EQ(a.xThree, b.xThree);
        EXPECT_EQ(a.xFour, b.xFour);
        EXPECT_EQ(a.xFive, b.xFive);
    }
    // Animation frames: a null entry is an empty frame that keeps its time.
    ASSERT_EQ(m->iconInfo[0].spriteAnimation.size(), 2u);
    EXPECT_EQ(Picture(m->iconInfo[0].spriteAnimation[0]), "pictures/symbols/anim/cherry_win0.svg");
    EXPECT_EQ(m->iconInfo[0].spriteAnimation[1], nullptr);
    EXPECT_FLOAT_EQ(m->iconInfo[0].animatedFramesPerSecond, 0.2f);
    // Wild has no win animation, and its list stays empty instead of picking up Cherry's frames.
    EXPECT_TRUE(m->iconInfo[1].spriteAnimation.empty());

    EXPECT_EQ(PathOf(m->coinShower), "Shower");
    EXPECT_EQ(PathOf(m->specialAudio), "Special");
    EXPECT_EQ(PathOf(m->scatterObject), "Panel");
    // A nested object is checked by its full path, so another "Count" elsewhere in the scene would
    // not match.
    EXPECT_EQ(PathOf(m->scatterCountObject), "Panel/Count");
    EXPECT_EQ(Picture(m->payTableImage), "pictures/ui/pay_table.svg");
    EXPECT_EQ(m->payoutOrder, common::PayoutOrder::fromRight);
    EXPECT_FLOAT_EQ(m->iconSize, 0.78125f);
    EXPECT_EQ(m->scatterSize, 3);
    EXPECT_EQ(m->maxBet, 4);
    // Vector equality covers length, values and order, so the same amounts in a different order
    // would fail.
    EXPECT_EQ(m->betAmounts, (std::vector<double>{1, 2, 5, 10, 20}));
    EXPECT_EQ(m->iconsPerReel, 4);
    EXPECT_EQ(m->iconsPerReelDifference, 1);
    EXPECT_FLOAT_EQ(m->spinSpeed, 40);
    EXPECT_EQ(m->reboundAmount, 1);
    EXPECT_EQ(m->reboundSpeed, 8);
    EXPECT_EQ(PathOf(m->lines), "Lines");
    // Run-time fields keep their construction values.
    EXPECT_EQ(m->currentBet, 3);
    EXPECT_FLOAT_EQ(m->fadeValue, 1);
    // No reels exist yet because the batch is still open; the end of this test finds five once
    // set-up has run.
    EXPECT_TRUE(m->reelInfo.empty());

    ASSERT_EQ(m->audioInfo.size(), 3u);
    EXPECT_EQ(m->audioInfo[0].clipName, "spin");
    EXPECT_FLOAT_EQ(m->audioInfo[1].audioVolume, 0.8f);
    EXPECT_EQ(m->audioInfo[1].audioClip->relativePath, "sounds/reel_stop.wav");
    // An entry without a clip still holds its place in the list, with a null clip, so the indices
    // of the other entries do not shift.
    EXPECT_EQ(m->audioInfo[2].audioClip, nullptr);

    const common::LinesInfo& li = m->linesInfo;
    EXPECT_EQ(Picture(li.lineBlock), "pictures/ui/line_box.svg");
    EXPECT_EQ(li.lineBoxSize, (platform::Vec2{40, 30}));
    EXPECT_FLOAT_EQ(li.lineNumberSize, 18.5f);
    // Asserted rather than expected, since the next check dereferences the shader.
    ASSERT_NE(li.lineShader, nullptr);
    EXPECT_EQ(li.lineShader->name, "Lines");
    EXPECT_FLOAT_EQ(li.lineWidth, 0.08f);
    ASSERT_EQ(li.lineInfo.size(), 2u);
    // One row per line, one column per reel. In the second row neighbouring reels always differ
    // (Top, Middle, Bottom, Middle, Top), so values stored one reel too far along would be
    // noticed.
    const Slot rows[2][5] = {{Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle},
                             {Slot::Top, Slot::Middle, Slot::Bottom, Slot::Middle, Slot::Top}};
    for (int i = 0; i < 2; ++i) {
        const auto& n = li.lineInfo[i].LineNumbers;
        EXPECT_EQ(n.firstReel, rows[i][0]);
        EXPECT_EQ(n.secondReel, rows[i][1]);
        EXPECT_EQ(n.thirdReel, rows[i][2]);
        EXPECT_EQ(n.forthReel, rows[i][3]);
        EXPECT_EQ(n.fifthReel, rows[i][4]);
        EXPECT_EQ(PathOf(li.lineInfo[i].lineParent), "Lines/Line " + std::to_string(i + 1));
    }
    EXPECT_EQ(li.lineInfo[0].lineBoxPosition, (platform::Vec3{-6.5f, 0, 0}));
    EXPECT_EQ(li.lineInfo[1].thisColor, (platform::Color{0, 0.5f, 1, 1}));  // alpha defaults to 1
    // The segments keep the file's order: child s is "Segment s".
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(li.lineInfo[0].lineParent->Child(s)->name, "Segment " + std::to_string(s));

    ASSERT_EQ(m->buttonInfo.size(), 2u);
    EXPECT_EQ(PathOf(m->buttonInfo[0].sprite), "Buttons/Spin");
    EXPECT_EQ(m->buttonInfo[0].functionType, Fn::Spin);
    // A button whose object is not set is still kept, along with its function, so code walking
    // buttonInfo has to expect a null sprite.
    EXPECT_EQ(m->buttonInfo[1].sprite.get(), nullptr);
    EXPECT_EQ(m->buttonInfo[1].functionType, Fn::Settings);
    ASSERT_EQ(m->displayInfo.size(), 1u);
    EXPECT_EQ(PathOf(m->displayInfo[0].textObject), "Win");
    EXPECT_EQ(m->displayInfo[0].functionType, common::DisplayInfo::FunctionType::TotalWin);

    const common::BonusInfo& b = m->bonusInfo;
    EXPECT_EQ(PathOf(b.bonusText), "Bonus/Word");
    EXPECT_EQ(PathOf(b.bonusBackground), "BonusBackground");
    EXPECT_EQ(PathOf(b.bonusInfoParent), "Bonus");
    EXPECT_EQ(PathOf(b.bonusAmountText), "Bonus/Picks");
    EXPECT_EQ(PathOf(b.bonusCamera), "BonusCamera");
    ASSERT_EQ(b.bonusItemInfo.size(), 5u);
    // Entry i must hold "Item i", so this checks the order of the five items as well as their
    // presence.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PathOf(b.bonusItemInfo[i].object), "Bonus/Item " + std::to_string(i));
    EXPECT_EQ(b.winningAmounts, (std::vector<float>{5, 10, 15, 20, 25, 30}));
    ASSERT_EQ(b.fadeObjects.size(), 1u);
    EXPECT_EQ(PathOf(b.fadeObjects[0]), "Background");

    // And it runs: set-up accepts it.
    h->EndBatch();
    // Closing the batch lets set-up run on the same machine object, so m is still the pointer
    // found before it.
    EXPECT_FALSE(m->Inert());
    EXPECT_EQ(m->reelInfo.size(), 5u);
}

}  // namespace
