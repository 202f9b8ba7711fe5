// The file format itself: hierarchy by nesting and by parent path, transforms, flags, component
// references, templates, comments.
#include <gtest/gtest.h>

#include "machine/delay_destroy.h"
#include "platform/drawing.h"
#include "platform/headless/headless.h"
#include "profile/user_data.h"
#include "scene_fixture.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

using nlohmann::json;

// Goes through a real file, so the tests exercise reading from disk as well as parsing. The folder
// object is local to this call, while the returned description is shared and gets built from after
// that object has gone.
std::shared_ptr<const scenes::SceneDesc> Read(platform::Engine& e, const json& scene,
                                              const std::string& name = "Format") {
    support::ScratchDir dir(name);
    scenes_test::WriteFile(dir / (name + ".json"), scene.dump(1));
    return scenes::ReadSceneFile(dir / (name + ".json"), e.assets(), name + ".json");
}

// Returns the text of the SceneError that reading raises, or an empty string when the scene is
// accepted. Nothing is built, so it covers only faults found while reading.
std::string Message(platform::Engine& e, const json& scene) {
    try {
        Read(e, scene, "FormatBad");
    } catch (const scenes::SceneError& err) {
        return err.what();
    }
    return "";
}

TEST(SceneFormat, HierarchyTransformsAndFlags) {
    platform::Headless h;
    // Late stands before Root in the list yet hangs under Root/Middle, so a parent path has to
    // work for an object that comes later in the file. Late also precedes First in the text, which
    // makes it child 0 although First is nested.
    json scene = json::parse(R"({
      "//": "a comment is allowed anywhere",
      "objects": [
        {"name": "Late", "parent": "Root/Middle", "position": [1, 0, 0],
         "components": [{"type": "TextLabel", "text": "late", "enabled": false}]},
        {"name": "Root", "tag": "Group", "position": [10, 20, 0], "scale": [2, 2, 1],
         "children": [
           {"name": "Middle", "active": false, "position": [1, 1],
            "children": [{"name": "First", "//": "nested first, so child 0"}]}]},
        {"name": "Label", "components": [
           {"type": "TextLabel", "text": "hi"},
           {"type": "SpriteView", "sprite": "pictures/ui/coin.svg", "color": [1, 0, 0, 0.5],
            "material": {"color": [0.5, 0.5, 0.5]}}]}]})");
    auto desc = Read(h.engine(), scene);
    h->BeginBatch();
    desc->Build(h.engine());
    h->EndBatch();
    platform::SceneObject* root = h->Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag, "Group");
    platform::SceneObject* middle = root->FindChild("Middle");
    ASSERT_NE(middle, nullptr);
    EXPECT_FALSE(middle->ActiveSelf());
    ASSERT_EQ(middle->Children().size(), 2u);
    EXPECT_EQ(middle->Child(0)->name, "Late");  // children join in file order
    EXPECT_EQ(middle->Child(1)->name, "First");
    // Positions are local: Middle at 10 + 2*1, Late one more parent unit to the right.
    EXPECT_EQ(middle->Position(), (platform::Vec3{12, 22, 0}));
    platform::SceneObject* late = middle->Child(0);
    // Root's scale of 2 applies through Middle, which has no scale of its own: x is 12 + 2*1 = 14,
    // and y stays 22.
    EXPECT_EQ(late->Position(), (platform::Vec3{14, 22, 0}));
    EXPECT_FALSE(late->GetComponent<platform::TextLabel>()->enabled);
    auto* view = h->Find("Label")->GetComponent<platform::SpriteView>();
    ASSERT_NE(view->sprite, nullptr);
    EXPECT_EQ(view->sprite->name, "coin");
    EXPECT_EQ(view->color, (platform::Color{1, 0, 0, 0.5f}));
    // The file gives three channels and no alpha, and the result must still equal Grey(). The
    // material's colour is separate from the view's own colour.
    EXPECT_EQ(view->material->color, platform::Color::Grey());
}

// One description is built twice, so both lines come from the same JSON; a material made while
// reading and shared between builds would fail the last check.
TEST(SceneFormat, EveryBuildGetsItsOwnMaterials) {
    platform::Headless h;
    json scene = {{"objects",
                   {scenes_test::Object(
                       "Line", {{{"type", "LineStrip"}, {"material", {{"color", {1, 0, 0}}}}}})}}};
    auto desc = Read(h.engine(), scene);
    desc->Build(h.engine());
    desc->Build(h.engine());
    auto all = h->AllObjects();
    ASSERT_EQ(all.size(), 2u);
    auto* a = all[0]->GetComponent<platform::LineStrip>();
    auto* b = all[1]->GetComponent<platform::LineStrip>();
    // Both must be set first: one null and one real material would also count as different.
    ASSERT_TRUE(a->material && b->material);
    EXPECT_NE(a->material, b->material);  // recolouring one line leaves the other alone
}

// A reference may be a plain path string or an object holding the path under "object", and it may
// name an object listed later, as expBar does with Bar. Two fields may also share one label.
TEST(SceneFormat, ComponentReferencesNameTheObject) {
    platform::Headless h;
    json scene = json::parse(R"({"objects": [
        {"name": "Player", "tag": "Player", "components": [
          {"type": "UserData", "coinText": "Player/Coins", "levelText": {"object": "Player/Level"},
           "expText": "Player/Coins", "expBar": "Bar"}],
         "children": [{"name": "Coins", "components": [{"type": "TextLabel"}]},
                      {"name": "Level", "components": [{"type": "TextLabel"}]}]},
        {"name": "Bar", "components": [{"type": "SpriteView"}]}]})");
    auto desc = Read(h.engine(), scene);
    h->BeginBatch();
    desc->Build(h.engine());
    auto* user = h->Find("Player")->GetComponent<common::UserData>();
    // Checked before EndBatch, so the references must already be filled in when Build returns.
    // Find takes the bare name Coins, while the file needs the full path Player/Coins.
    EXPECT_EQ(user->coinText.get(), h->Find("Coins")->GetComponent<platform::TextLabel>());
    EXPECT_EQ(user->levelText.get(), h->Find("Level")->GetComponent<platform::TextLabel>());
    EXPECT_EQ(user->expBar.get(), h->Find("Bar")->GetComponent<platform::SpriteView>());
    h->EndBatch();
    // "Coins" alone is no path: the references are from the file's top.
    scene["objects"][0]["components"][0]["coinText"] = "Coins";
    EXPECT_NE(Message(h.engine(), scene)
                  .find("objects[0].components[0].coinText: no object \"Coins\" in this file"),
              std::string::npos);
}

TEST(SceneFormat, TemplatesBuildIndependentCopies) {
    platform::Headless h;
    platform::ObjectTemplate player = scenes::LoadTemplate("templates/Player.json", h->assets());
    platform::ObjectTemplate explosion =
        scenes::LoadTemplate("templates/Explosion.json", h->assets());
    platform::ObjectRef a = h->Instantiate(explosion, {1, 2, 0});
    platform::ObjectRef b = h->Instantiate(explosion, {3, 4, 0});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Position(), (platform::Vec3{1, 2, 0}));
    ASSERT_NE(a->GetComponent<common::DelayDestroy>(), nullptr);
    // The delay is read while the copy still exists, and the extra 0.1 s steps past it. Both
    // copies were made at the same moment, so one wait covers both.
    h.StepSeconds(a->GetComponent<common::DelayDestroy>()->delay + 0.1);
    EXPECT_FALSE(a);  // each copy removes itself
    EXPECT_FALSE(b);

    platform::ObjectRef p = h->Instantiate(player);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tag, "Player");
    auto* user = p->GetComponent<common::UserData>();
    ASSERT_NE(user, nullptr);
    // The bar sits two levels below the template's top, so its grandparent must be this very copy;
    // a reference into another copy would fail.
    EXPECT_EQ(user->expBar->object().Parent()->Parent(), p.get());
}

TEST(SceneFormat, BadTemplateIsReportedInItsOwnFile) {
    support::ScratchDir dir("templates");
    scenes_test::WriteFile(
        dir / "templates" / "Bad.json",
        R"({"object": {"name": "X", "components": [{"type": "DelayDestroy"}]}})");
    // The template names itself as its own explosionParticle, so following the reference without a
    // check would never end.
    scenes_test::WriteFile(
        dir / "templates" / "Self.json",
        R"({"object": {"name": "X", "components": [{"type": "DropSlots", "explosionParticle": "templates/Self.json"}]}})");
    platform::Assets assets(dir.path());
    try {
        scenes::LoadTemplate("templates/Bad.json", assets);
        // Reached only when loading raised nothing; without it the test would pass silently.
        FAIL() << "no error";
    } catch (const scenes::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "templates/Bad.json: object.components[0].delay: missing required field"),
                  std::string::npos)
            << e.what();
    }
    try {
        scenes::LoadTemplate("templates/Self.json", assets);
        FAIL() << "no error";
    } catch (const scenes::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("template \"templates/Self.json\" contains itself"),
                  std::string::npos)
            << e.what();
    }
}

TEST(SceneFormat, LobbyEntriesNeedTheirScenesAndAPlayerTemplate) {
    platform::Headless h;
    json lobby = json::parse(R"({"objects": [{"name": "Lobby", "components": [{"type": "Lobby",
        "userDataTemplate": "templates/Player.json",
        "slotData": [{"Icon": "pictures/lobby/Gem Drop.svg", "sceneName": "GemDorp"}],
        "buttonSize": [240, 240], "lockTexture": "pictures/ui/lock.svg",
        "collectionAmount": 500, "hoursBetweenCollection": 2,
        "coinBonusTexture": "pictures/ui/gift.svg"}]}]})");
    EXPECT_NE(Message(h.engine(), lobby)
                  .find("objects[0].components[0].slotData[0].sceneName: no scene \"GemDorp\""),
              std::string::npos);
    lobby["objects"][0]["components"][0]["slotData"][0]["sceneName"] = "GemDrop";
    // An empty message shows that the misspelt scene name was the only fault, so the next error
    // can come only from the template swapped in below.
    EXPECT_EQ(Message(h.engine(), lobby), "");
    // Explosion.json is a template that exists and loads, so the refusal is about what it holds
    // and not about a missing file.
    lobby["objects"][0]["components"][0]["userDataTemplate"] = "templates/Explosion.json";
    EXPECT_NE(Message(h.engine(), lobby).find("must be tagged \"Player\" and carry a UserData"),
              std::string::npos);
}

}  // namespace
