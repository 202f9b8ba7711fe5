/*
 * Builds the scene bottom-up from small JSON helpers and returns it by value, so each test edits
 * its own copy. Parts refer to each other by object path, such as "Bonus/Item 0", so renaming an
 * object means changing each reference to it. Positions in the arrays matter as well: the
 * broken-file tests reach the machine as objects[1].components[2] and other objects by index, and
 * new entries belong at the end.
 */
#pragma once
// A small reel-machine scene as JSON, for the loader tests: two drawn kinds and the never-drawn
// last one, three cues, two pay lines, two buttons, one display, five pick items. Tests change it
// field by field and write it to a scratch assets folder.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "support/support.h"

namespace scenes_test {

using nlohmann::json;

inline json Object(const std::string& name, json components = json::array(),
                   json children = json::array()) {
    // An empty pair of braces passed as components arrives as JSON null, as for "Panel" and
    // "Lines", and is turned into an empty list so that the field always holds an array.
    if (components.is_null()) components = json::array();
    json o = {{"name", name}, {"components", std::move(components)}};
    // The children field is left out altogether for an object without any.
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

inline json LineObject(const std::string& name) {
    // The loader insists on five segment children for each pay line's object, and one of the
    // broken files removes the fifth to show it.
    json segments = json::array();
    for (int s = 0; s < 5; ++s)
        segments.push_back(Object("Segment " + std::to_string(s), {{{"type", "LineStrip"}}}));
    return Object(name, {{{"type", "LineStrip"}}}, segments);
}

// Makes the complete scene anew on each call. The records are built first, then the machine that
// holds them, then the objects they point to. The values must pass all of the loader's checks,
// since a second mistake could hide the one a broken-file test puts in.
inline json SmallReelScene() {
    // In a brace list, nlohmann::json makes an object when every element is a pair that starts
    // with a string, and an array otherwise. That is why the animation frames, a string and a
    // null, stay an array while the kinds around them become objects.
    json kinds = {{{"Name", "Cherry"},
                   {"sprite", "pictures/symbols/cherry.svg"},
                   {"spriteAnimation", {"pictures/symbols/anim/cherry_win0.svg", nullptr}},
                   {"animatedFramesPerSecond", 0.2},
                   {"iconType", "Normal"},
                   {"frequency", "Common"},
                   {"xThree", 5},
                   {"xFour", 10},
                   {"xFive", 25}},
                  {{"Name", "Wild"},
                   {"sprite", "pictures/symbols/wild.svg"},
                   {"iconType", "Wild"},
                   {"frequency", "Rare"},
                   {"xTwo", 1},
                   {"xThree", 10}},
                  {{"Name", "Empty"},
                   {"sprite", "pictures/symbols/empty.svg"},
                   {"iconType", "Normal"},
                   {"frequency", "MostCommon"}}};
    // Three cues is the fewest the loader accepts. The last one has no audioClip, so the scene
    // also covers a cue without a sound.
    json cues = {
        {{"clipName", "spin"}, {"audioVolume", 0.7}, {"audioClip", "sounds/spin_start.wav"}},
        {{"clipName", "stop"}, {"audioVolume", 0.8}, {"audioClip", "sounds/reel_stop.wav"}},
        {{"clipName", "free"}, {"audioVolume", 0.9}}};
    // The first line runs straight through the middle row, the second goes down and up again: Top,
    // Middle, Bottom, Middle, Top. One colour has four channels and the other three, so both
    // accepted forms appear. The key "forthReel" must keep this spelling, as the loader reports it
    // that way.
    json lines = {{{"LineNumbers",
                    {{"firstReel", "Middle"},
                     {"secondReel", "Middle"},
                     {"thirdReel", "Middle"},
                     {"forthReel", "Middle"},
                     {"fifthReel", "Middle"}}},
                   {"lineBoxPosition", {-6.5, 0, 0}},
                   {"lineParent", "Lines/Line 1"},
                   {"thisColor", {1, 0.5, 0, 1}}},
                  {{"LineNumbers",
                    {{"firstReel", "Top"},
                     {"secondReel", "Middle"},
                     {"thirdReel", "Bottom"},
                     {"forthReel", "Middle"},
                     {"fifthReel", "Top"}}},
                   {"lineBoxPosition", {4.5, 1.2, 0}},
                   {"lineParent", "Lines/Line 2"},
                   {"thisColor", {0, 0.5, 1}}}};
    json items = json::array(), itemObjects = json::array();
    // Records and objects are made in the same pass so that record i names exactly the object
    // "Item i", which later becomes child i of "Bonus".
    for (int i = 0; i < 5; ++i) {
        items.push_back({{"object", "Bonus/Item " + std::to_string(i)}});
        json item = Object("Item " + std::to_string(i),
                           {{{"type", "SpriteView"}, {"sprite", "pictures/ui/pick_item.svg"}},
                            {{"type", "BoxCollider3D"}},
                            {{"type", "BonusObjectValue"}}});
        // The loader refuses a pick item whose object lacks this tag.
        item["tag"] = "Item";
        // Spreads the items along x at -4, -2, 0, 2 and 4.
        item["position"] = {-4 + 2 * i, 0, 0};
        itemObjects.push_back(item);
    }
    // Several values sit near the loader's limits. maxBet is an index, and 4 is the last one for
    // five bet amounts; iconsPerReel may not go below 3; winningAmounts needs at least one prize
    // per pick item and has six for five.
    json machine = {
        {"type", "VegasSlots"},
        {"coinShower", "Shower"},
        {"specialAudio", "Special"},
        {"scatterObject", "Panel"},
        {"scatterCountObject", "Panel/Count"},
        {"payTableImage", "pictures/ui/pay_table.svg"},
        {"payoutOrder", "fromRight"},
        {"iconSize", 0.78125},
        {"scatterSize", 3},
        {"maxBet", 4},
        {"betAmounts", {1, 2, 5, 10, 20}},
        {"iconInfo", kinds},
        {"audioInfo", cues},
        {"linesInfo",
         {{"lineBlock", "pictures/ui/line_box.svg"},
          {"lineBoxSize", {40, 30}},
          {"lineNumberSize", 18.5},
          {"lineShader", "Lines"},
          {"lineWidth", 0.08},
          {"lineInfo", lines}}},
        {"buttonInfo",
         {{{"sprite", "Buttons/Spin"}, {"functionType", "Spin"}}, {{"functionType", "Settings"}}}},
        {"displayInfo", {{{"textObject", "Win"}, {"functionType", "TotalWin"}}}},
        {"lines", "Lines"},
        {"iconsPerReel", 4},
        {"iconsPerReelDifference", 1},
        {"spinSpeed", 40},
        {"reboundAmount", 1},
        {"reboundSpeed", 8},
        {"bonusInfo",
         {{"bonusText", "Bonus/Word"},
          {"bonusBackground", "BonusBackground"},
          {"bonusInfoParent", "Bonus"},
          {"bonusAmountText", "Bonus/Picks"},
          {"bonusCamera", "BonusCamera"},
          {"bonusItemInfo", items},
          {"winningAmounts", {5, 10, 15, 20, 25, 30}},
          {"fadeObjects", {"Background"}}}}};
    json button = Object("Spin", {{{"type", "SpriteView"}, {"sprite", "pictures/ui/spin.svg"}},
                                  {{"type", "BoxCollider3D"}}});
    button["position"] = {0, -4, 0};
    // The items come first so that Bonus child 2 is "Item 2", which a broken-file case relies on;
    // the word and the label follow at 5 and 6.
    json bonusChildren = itemObjects;
    bonusChildren.push_back(Object(
        "Word", {{{"type", "Animator"},
                  {"clips",
                   {{{"name", "ShowBonusWord"}, {"length", 1}, {"scale", {{0, 0.5}, {1, 1}}}}}}}}));
    bonusChildren.push_back(Object("Picks", {{{"type", "TextLabel"}}}));
    // The machine is the third component, after its view and sound output. Erasing the view moves
    // it to index 1, the path that the matching broken-file case expects.
    json machineObject = Object(
        "Machine",
        {{{"type", "SceneView"}, {"orthographicSize", 4.5}}, {{"type", "SoundOutput"}}, machine});
    machineObject["position"] = {-1, 0, -10};
    json scene = {
        {"objects",
         {Object("Background",
                 {{{"type", "SpriteView"}, {"sprite", "pictures/backgrounds/reels_machine.svg"}}}),
          machineObject, Object("Shower", {{{"type", "ParticleEmitter"}, {"rate", 20}}}),
          Object("Special", {{{"type", "SoundOutput"}}}),
          Object("Panel", {}, {Object("Count", {{{"type", "TextLabel"}}})}),
          Object("Lines", {}, {LineObject("Line 1"), LineObject("Line 2")}),
          Object("Buttons", {}, {button}),
          Object("Win", {{{"type", "TextLabel"}, {"fontSize", 0.4}}}),
          Object("BonusCamera", {{{"type", "SceneView"}, {"depth", 1}, {"drawsScene", false}},
                                 {{"type", "SoundOutput"}}}),
          Object("BonusBackground", {{{"type", "SoundOutput"}}}),
          Object("Bonus", {}, bonusChildren)}}};
    return scene;
}

/// Writes `text` to `file` (folders made as needed).
inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // Folders that already exist are left alone, so several files can go to the same place. The
    // path must have a folder part.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // test asks the loader for it. Binary mode keeps line ends as given.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace scenes_test
