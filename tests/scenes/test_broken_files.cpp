// A bad file is refused whole, with a message that names the file, the JSON path of the field
// and what was expected; the running scene is left as it was.
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/headless.h"
#include "platform/log.h"
#include "scene_fixture.h"
#include "scenes/scene_loader.h"

namespace {

using nlohmann::json;
using scenes_test::SmallReelScene;

// Paths into SmallReelScene().
json& Machine(json& s) {
    // Returns a reference into the given scene, so edits through it change that scene. The indices
    // follow the order in SmallReelScene; moving the machine or its components breaks this and the
    // expected paths below.
    return s["objects"][1]["components"][2];
}

// One bad scene: mutate spoils a new copy of the good scene, and message is the start of the
// complaint it must cause. The message is looked up as a substring, so it may stop before the
// loader's full sentence does. The name also becomes part of the test's name and must be unique.
struct BrokenCase {
    const char* name;
    std::function<void(json&)> mutate;
    const char* message;  // everything after "Broken.json: "
};

// Each case spoils one thing, so that the reported path can only come from that edit. Paths count
// from zero and name the field at fault, or the nearest existing place when a whole component is
// missing. Where a limit depends on the scene, the numbers come from the fixture: five bet amounts
// give "from 0 to 4", and five pick items give "each of the 5".
const BrokenCase kCases[] = {
    {"unknown component type",
     [](json& s) { s["objects"][0]["components"][0]["type"] = "SpriteVeiw"; },
     "objects[0].components[0].type: unknown component type \"SpriteVeiw\""},
    {"missing required field", [](json& s) { Machine(s).erase("iconInfo"); },
     "objects[1].components[2].iconInfo: missing required field"},
    {"kind without a picture", [](json& s) { Machine(s)["iconInfo"][1].erase("sprite"); },
     "objects[1].components[2].iconInfo[1].sprite: missing required field"},
    {"wrong enumerator", [](json& s) { Machine(s)["iconInfo"][1]["frequency"] = "Often"; },
     "objects[1].components[2].iconInfo[1].frequency: expected one of MostCommon, Common, "
     "LessCommon, Rare, got \"Often\""},
    {"enumerator given as a number",
     [](json& s) { Machine(s)["linesInfo"]["lineInfo"][0]["LineNumbers"]["forthReel"] = 1; },
     "objects[1].components[2].linesInfo.lineInfo[0].LineNumbers.forthReel: expected one of Top, "
     "Middle, Bottom, got 1"},
    {"wrong type", [](json& s) { Machine(s)["spinSpeed"] = "fast"; },
     "objects[1].components[2].spinSpeed: expected a number, got \"fast\""},
    {"fraction where an integer belongs", [](json& s) { Machine(s)["iconsPerReel"] = 4.5; },
     "objects[1].components[2].iconsPerReel: expected an integer, got 4.5"},
    {"mistyped field", [](json& s) { Machine(s)["iconsPerReal"] = Machine(s)["iconsPerReel"]; },
     "objects[1].components[2].iconsPerReal: unknown field; did you mean \"iconsPerReel\"?"},
    {"field the game sets", [](json& s) { Machine(s)["currentBet"] = 2; },
     "objects[1].components[2].currentBet: is set by the game at run time, not by the scene"},
    {"maxBet outside the bet table", [](json& s) { Machine(s)["maxBet"] = 5; },
     "objects[1].components[2].maxBet: must be an index into betAmounts from 0 to 4, got 5"},
    {"too few kinds",
     [](json& s) { Machine(s)["iconInfo"] = json::array({Machine(s)["iconInfo"][0]}); },
     "objects[1].components[2].iconInfo: must hold at least two symbol kinds"},
    {"too few cues", [](json& s) { Machine(s)["audioInfo"].erase(2); },
     "objects[1].components[2].audioInfo: must hold at least three sound cues"},
    {"too short strips", [](json& s) { Machine(s)["iconsPerReel"] = 2; },
     "objects[1].components[2].iconsPerReel: must be at least 3, got 2"},
    {"fewer prizes than items",
     [](json& s) {
         // Four prizes for five items is one short; the fixture's own list has six.
         Machine(s)["bonusInfo"]["winningAmounts"] = {1, 2, 3, 4};
     },
     "objects[1].components[2].bonusInfo.winningAmounts: must hold a prize for each of the 5"},
    {"line object short of a segment",
     [](json& s) { s["objects"][5]["children"][1]["children"].erase(4); },
     "objects[1].components[2].linesInfo.lineInfo[1].lineParent: the line object must have five "
     "segment children, got 4"},
    {"dangling object reference", [](json& s) { Machine(s)["scatterObject"] = "Panle"; },
     "objects[1].components[2].scatterObject: no object \"Panle\" in this file"},
    {"reference to an object without the component",
     [](json& s) { Machine(s)["scatterCountObject"] = "Panel"; },
     "objects[1].components[2].scatterCountObject: object \"Panel\" carries no TextLabel"},
    {"pick item without its tag", [](json& s) { s["objects"][10]["children"][2].erase("tag"); },
     "objects[1].components[2].bonusInfo.bonusItemInfo[2].object: object \"Bonus/Item 2\" is not "
     "tagged \"Item\""},
    {"asset path leaving the assets folder",
     [](json& s) { s["objects"][0]["components"][0]["sprite"] = "pictures/../../secret.svg"; },
     "objects[0].components[0].sprite: \"pictures/../../secret.svg\" leaves the assets folder"},
    {"absolute asset path",
     [](json& s) { s["objects"][0]["components"][0]["sprite"] = "/etc/passwd"; },
     "objects[0].components[0].sprite: \"/etc/passwd\" leaves the assets folder"},
    {"missing asset",
     [](json& s) { Machine(s)["audioInfo"][0]["audioClip"] = "sounds/nothing_here.wav"; },
     "objects[1].components[2].audioInfo[0].audioClip: sound \"sounds/nothing_here.wav\" not "
     "found"},
    {"colour channel out of range",
     [](json& s) {
         // Channels run from 0 to 1, so a colour written on a 0 to 255 scale is refused rather
         // than clamped or rescaled.
         Machine(s)["linesInfo"]["lineInfo"][0]["thisColor"] = {255, 0, 0};
     },
     "objects[1].components[2].linesInfo.lineInfo[0].thisColor: expected [r, g, b] or [r, g, b, "
     "a] with channels from 0 to 1, got [255,0,0]"},
    {"two objects with one path", [](json& s) { s["objects"][3]["name"] = "Shower"; },
     "objects[3].name: a second object at \"Shower\""},
    {"parent that does not exist", [](json& s) { s["objects"][7]["parent"] = "Nowhere"; },
     "objects[7].parent: no object \"Nowhere\" in this file"},
    {"machine object without its view", [](json& s) { s["objects"][1]["components"].erase(0); },
     "objects[1].components[1]: the machine's object \"Machine\" carries no SceneView"},
};

// Carries only the parameter. The TEST_P cases are registered under "Table/BrokenFiles", so the
// plain TEST(BrokenFiles, ...) cases further down form a separate suite and do not use this class.
class BrokenFiles : public ::testing::TestWithParam<BrokenCase> {};

// Spoils a fresh scene, writes it to a scratch folder, tries to load it, and then checks both the
// message and that nothing of the scene came to life.
TEST_P(BrokenFiles, GiveTheirMessageAndLoadNothing) {
    const BrokenCase& c = GetParam();
    json scene = SmallReelScene();
    c.mutate(scene);
    support::ScratchDir dir("broken");
    scenes_test::WriteFile(dir / "scenes" / "Broken.json", scene.dump(1));

    // The engine's assets are the shipped ones; only the scene file sits elsewhere.
    platform::Headless h;
    // Has to come before LoadScene, which finds scene files only through what is installed here.
    scenes::InstallSceneFiles(h.engine(), dir.path());
    // A marker object: if the failed load cleared the running scene or added objects, the count or
    // the name below would differ.
    h->CreateObject("Before");
    platform::LogCapture log;
    EXPECT_FALSE(h->LoadScene("Broken"));
    const std::string expected = "scenes/Broken.json: " + std::string(c.message);
    EXPECT_NE(h->LastSceneError().find(expected), std::string::npos)
        << "got: " << h->LastSceneError() << "\nwanted: " << expected;
    // Stepping gives a scene change that was put off to a later frame the chance to happen, so the
    // check below would catch it too.
    h.Step(2);
    ASSERT_EQ(h->AllObjects().size(), 1u);
    EXPECT_EQ(h->AllObjects()[0]->name, "Before");
}

// GoogleTest allows only letters, digits and underscores in these names, so "maxBet outside the
// bet table" becomes "maxBet_outside_the_bet_table". Two names that differ only in punctuation
// would collide.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFiles, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // The cast is needed because isalnum is undefined for negative char values other than EOF.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(BrokenFiles, BadJsonNamesLineAndColumn) {
    support::ScratchDir dir("badjson");
    // The comma after "A" is the mistake, but the parser notices it at the closing brace: four
    // spaces, then thirteen characters up to and including the comma, put that brace in column 18
    // of the third line.
    scenes_test::WriteFile(dir / "scenes" / "Broken.json",
                           "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n");
    platform::Headless h;
    scenes::InstallSceneFiles(h.engine(), dir.path());
    EXPECT_FALSE(h->LoadScene("Broken"));
    EXPECT_NE(h->LastSceneError().find("scenes/Broken.json: parse error at line 3, column 18"),
              std::string::npos)
        << h->LastSceneError();
    // Parsing fails before any object is made, so the engine stays empty.
    EXPECT_TRUE(h->AllObjects().empty());
}

TEST(BrokenFiles, SceneThatIsNotThereIsUnknownAndNamesCannotWalk) {
    support::ScratchDir dir("unknown");
    scenes_test::WriteFile(dir / "Outside.json", SmallReelScene().dump());
    platform::Headless h;
    // Nothing here creates the "assets" folder, so a missing root must also end in "unknown scene"
    // and not in a file system error.
    scenes::InstallSceneFiles(h.engine(), dir / "assets");
    EXPECT_FALSE(h->LoadScene("Nothing"));
    EXPECT_EQ(h->LastSceneError(), "unknown scene \"Nothing\"");
    // A name with ".." gets the same answer as a name that does not exist, with the name repeated
    // as it was given.
    EXPECT_FALSE(h->LoadScene("../Outside"));
    EXPECT_EQ(h->LastSceneError(), "unknown scene \"../Outside\"");
}

TEST(BrokenFiles, BadFileKeepsTheRunningScene) {
    support::ScratchDir dir("keeps");
    json good = {{"objects", {scenes_test::Object("Good")}}};
    // Valid JSON with one field the loader does not know, so the refusal comes from checking the
    // fields and not from parsing.
    json bad = {{"objects", {{{"name", "Bad"}, {"colour", {1, 1, 1}}}}}};
    scenes_test::WriteFile(dir / "scenes" / "Good.json", good.dump());
    scenes_test::WriteFile(dir / "scenes" / "Bad.json", bad.dump());
    platform::Headless h;
    scenes::InstallSceneFiles(h.engine(), dir.path());
    // Without a good scene running, the rest of the test would prove nothing, so a failure here
    // ends it.
    ASSERT_TRUE(h->LoadScene("Good"));
    h.Step();
    // Asked for during a frame, as a lobby button would.
    EXPECT_FALSE(h->LoadScene("Bad"));
    // Another step after the refusal shows that no change to "Bad" is still waiting; scene name,
    // object count and object name must all still be those of "Good".
    h.Step();
    EXPECT_EQ(h->CurrentScene(), "Good");
    ASSERT_EQ(h->AllObjects().size(), 1u);
    EXPECT_EQ(h->AllObjects()[0]->name, "Good");
    EXPECT_NE(h->LastSceneError().find("objects[0].colour: unknown field"), std::string::npos);
}

}  // namespace
