/*
 * Turns JSON values of scene files into the game's configuration records, in two stages. While a
 * file is being checked, the readers declare the keys a record may hold and convert its fields,
 * passing range limits and object requirements to the field helpers. A record without object
 * references comes out finished. One with references comes out as a description holding links,
 * because the objects do not exist yet. The Build functions later copy the plain fields and
 * resolve the links through the BuildContext, keeping list order, so they must run after the
 * objects are created.
 */
#include "scenes/value_readers.h"

#include <filesystem>

#include "lobby/lobby.h"

namespace scenes {

using common::ButtonInfo;
using common::DisplayInfo;

common::IconInfo ReadIconInfo(const Value& v) {
    Fields f = v.Record({"Name", "sprite", "spriteAnimation", "animatedFramesPerSecond", "iconType",
                         "frequency", "xTwo", "xThree", "xFour", "xFive"});
    common::IconInfo icon;
    icon.Name = f.String("Name");
    icon.sprite = f.Get("sprite").Texture();  // every kind needs its picture
    // Without this key the animation list stays empty. A null entry still takes a slot: [a, null,
    // b] gives three frames, the middle one an empty SpriteRef, so later frames keep their place
    // in time.
    if (auto frames = f.Find("spriteAnimation"))
        icon.spriteAnimation = frames->List([](const Value& e) {
            // An empty frame is skipped but keeps its time.
            return e.json().is_null() ? platform::SpriteRef{} : e.Texture();
        });
    icon.animatedFramesPerSecond = f.Float("animatedFramesPerSecond", 0, AtLeast(0));
    icon.iconType = f.Get("iconType").Enum<common::IconType>();
    icon.frequency = f.Get("frequency").Enum<common::Frequency>();
    icon.xTwo = f.Float("xTwo", 0);
    icon.xThree = f.Float("xThree", 0);
    icon.xFour = f.Float("xFour", 0);
    icon.xFive = f.Float("xFive", 0);
    return icon;
}

common::AudioInfo ReadAudioInfo(const Value& v) {
    Fields f = v.Record({"clipName", "audioVolume", "audioClip"});
    common::AudioInfo a;
    a.clipName = f.String("clipName");
    // An entry that leaves the volume out gets 0, not full volume.
    a.audioVolume = f.Float("audioVolume", 0, Between(0, 1));
    // A missing key and an explicit null both mean no clip. The null test must come before Clip(),
    // which is meant for a value that names an asset.
    if (auto clip = f.Find("audioClip"); clip && !clip->json().is_null())
        a.audioClip = clip->Clip();
    return a;
}

common::LineNumbersInfo ReadLineNumbers(const Value& v) {
    using Slot = common::LineNumbersInfo::slot;
    Fields f = v.Record({"firstReel", "secondReel", "thirdReel", "forthReel", "fifthReel"});
    common::LineNumbersInfo n;
    n.firstReel = f.Get("firstReel").Enum<Slot>();
    n.secondReel = f.Get("secondReel").Enum<Slot>();
    n.thirdReel = f.Get("thirdReel").Enum<Slot>();
    n.forthReel = f.Get("forthReel").Enum<Slot>();
    n.fifthReel = f.Get("fifthReel").Enum<Slot>();
    return n;
}

// A line object draws its lead-in strip itself and one segment strip on each child.
static ObjectNeeds LineObject() {
    ObjectNeeds needs;
    needs.components = {"LineStrip"};
    needs.why = "a line object draws its line with line strips";
    // Returns an empty string to accept the object, otherwise the rest of a sentence about it,
    // such as "has a child 2 without a LineStrip". The children are indexes into desc.objects, and
    // the number in the message is the zero-based position among them. Only direct children are
    // looked at, not deeper ones.
    needs.check = [](const SceneDesc& desc, const ObjectDesc& o) -> std::string {
        for (size_t i = 0; i < o.children.size(); ++i)
            if (!desc.objects[static_cast<size_t>(o.children[i])].Has("LineStrip"))
                return "has a child " + std::to_string(i) + " without a LineStrip";
        return {};
    };
    return needs;
}

static LineInfoDesc ReadLineInfo(const Value& v, bool lineObjectRequired) {
    // The second list names keys that are never copied from the file, so those members of the
    // record keep their defaults.
    Fields f = v.Record({"LineNumbers", "lineBoxPosition", "lineParent", "thisColor",
                         "anchorPositions", "lineNumbers", "winningIconID"},
                        {"winningValue", "winner", "winningIconIDs"});
    LineInfoDesc d;
    d.plain.LineNumbers = ReadLineNumbers(f.Get("LineNumbers"));
    d.plain.lineBoxPosition = f.Get("lineBoxPosition").Vec3();
    // Get is called even for an absent key when the line object is required, so the absence is
    // reported. When it is optional, an absent key leaves the link unset, but one that is given
    // must still meet the LineObject needs.
    if (lineObjectRequired || f.Has("lineParent"))
        d.lineParent = f.Get("lineParent").Object(LineObject());
    d.plain.thisColor = f.Get("thisColor").Color();
    if (auto a = f.Find("anchorPositions"))
        d.plain.anchorPositions = a->List([](const Value& p) { return p.Vec3(); });
    if (auto n = f.Find("lineNumbers"))
        d.plain.lineNumbers = n->List([](const Value& c) { return c.Int(Between(0, 14)); });
    d.plain.winningIconID = f.Int("winningIconID", 0);
    return d;
}

LinesInfoDesc ReadLinesInfo(const Value& v, bool lineObjectRequired) {
    Fields f = v.Record(
        {"lineBlock", "lineBoxSize", "lineNumberSize", "lineShader", "lineWidth", "lineInfo"});
    LinesInfoDesc d;
    d.plain.lineBlock = f.Get("lineBlock").Texture();
    d.plain.lineBoxSize = f.Get("lineBoxSize").Vec2();
    d.plain.lineNumberSize = f.Float("lineNumberSize", 0, AtLeast(0));
    d.plain.lineShader = f.Shader("lineShader");
    d.plain.lineWidth = f.Float("lineWidth", 0, AtLeast(0));
    // The lines go into d.lines and not into d.plain.lineInfo, which has no place for an
    // unresolved link.
    d.lines = f.Get("lineInfo").List([&](const Value& line) {
        return ReadLineInfo(line, lineObjectRequired);
    });
    return d;
}

// Works on a copy and leaves the description unchanged, so one checked description can be built
// again for another load.
common::LinesInfo LinesInfoDesc::Build(const BuildContext& b) const {
    common::LinesInfo out = plain;
    out.lineInfo.clear();
    for (const LineInfoDesc& l : lines) {
        out.lineInfo.push_back(l.plain);
        // Set after the copy, since l.plain carries no object; the link beside it is the only
        // source of the parent.
        out.lineInfo.back().lineParent = b.Get(l.lineParent);
    }
    return out;
}

ButtonInfoDesc ReadButtonInfo(const Value& v) {
    Fields f = v.Record({"sprite", "functionType"});
    ButtonInfoDesc d;
    // Required even for an entry that names no object.
    d.functionType = f.Get("functionType").Enum<ButtonInfo::FunctionType>();
    ObjectNeeds button;
    button.components = {"SpriteView", "BoxCollider3D"};
    button.why = "a button is hit by the tap ray and darkened through its sprite";
    d.sprite = f.Object("sprite", button);  // an entry without an object is ignored
    return d;
}

// Entries without an object are kept, so the result has the same length and order as the list in
// the file.
std::vector<ButtonInfo> Build(const std::vector<ButtonInfoDesc>& d, const BuildContext& b) {
    std::vector<ButtonInfo> out;
    for (const auto& e : d)
        out.push_back(ButtonInfo{b.Get(e.sprite), e.functionType});
    return out;
}

DisplayInfoDesc ReadDisplayInfo(const Value& v) {
    Fields f = v.Record({"textObject", "functionType"});
    DisplayInfoDesc d;
    // Unlike a button's sprite, the label is not optional: the entry must name an object with a
    // TextLabel.
    d.textObject = f.Get("textObject").Component<platform::TextLabel>("TextLabel");
    d.functionType = f.Get("functionType").Enum<DisplayInfo::FunctionType>();
    return d;
}

std::vector<DisplayInfo> Build(const std::vector<DisplayInfoDesc>& d, const BuildContext& b) {
    std::vector<DisplayInfo> out;
    for (const auto& e : d)
        out.push_back(DisplayInfo{b.Get(e.textObject), e.functionType});
    return out;
}

BonusInfoDesc ReadBonusInfo(const Value& v) {
    Fields f = v.Record({"bonusText", "bonusBackground", "bonusInfoParent", "bonusAmountText",
                         "bonusCamera", "bonusItemInfo", "winningAmounts", "fadeObjects"});
    BonusInfoDesc d;
    d.bonusText = f.Get("bonusText").Object();
    d.bonusBackground = f.Get("bonusBackground").Object();
    d.bonusInfoParent = f.Get("bonusInfoParent").Object();
    d.bonusAmountText = f.Get("bonusAmountText").Component<platform::TextLabel>("TextLabel");
    d.bonusCamera = f.Get("bonusCamera").Component<platform::SceneView>("SceneView");
    // Unwraps {"object": path} entries into a flat list of links. Only the object is taken from an
    // entry; "valueOpacity" is a known key whose value is not used.
    d.items = f.Get("bonusItemInfo").List([](const Value& e) {
        Fields item = e.Record({"object"}, {"valueOpacity"});
        ObjectNeeds pickable;
        pickable.components = {"SpriteView", "BoxCollider3D", "BonusObjectValue"};
        pickable.why = "a pick item is hit by the pick ray and hides its prize";
        // The components alone are not enough: the tag must match "Item" exactly, including case.
        // The text returned continues a sentence about the object.
        pickable.check = [](const SceneDesc&, const ObjectDesc& o) -> std::string {
            return o.tag == "Item" ? "" : "is not tagged \"Item\"";
        };
        return item.Get("object").Object(pickable);
    });
    d.winningAmounts = f.Get("winningAmounts").List([](const Value& a) { return a.Float(); });
    if (auto fades = f.Find("fadeObjects"))
        d.fadeObjects = fades->List(
            [](const Value& e) { return e.Component<platform::SpriteView>("SpriteView"); });
    return d;
}

common::BonusInfo BonusInfoDesc::Build(const BuildContext& b) const {
    common::BonusInfo out;
    out.bonusText = b.Get(bonusText);
    out.bonusBackground = b.Get(bonusBackground);
    out.bonusInfoParent = b.Get(bonusInfoParent);
    out.bonusAmountText = b.Get(bonusAmountText);
    out.bonusCamera = b.Get(bonusCamera);
    // Items start with the value 0. The amounts travel separately in winningAmounts and are not
    // paired with items here.
    for (ObjectLink item : items)
        out.bonusItemInfo.push_back(common::BonusItemInfo{b.Get(item), 0});
    out.winningAmounts = winningAmounts;
    out.fadeObjects = b.Get(fadeObjects);
    return out;
}

common::LevelInfo ReadLevelInfo(const Value& v) {
    Fields f = v.Record({"Icon", "sceneName", "levelToUnlock", "Locked"});
    common::LevelInfo l;
    // Read first, because the icon's name decides whether a scene name is required.
    l.Icon = f.Get("Icon").Texture();
    // A placeholder entry never loads, so it needs no scene.
    bool placeholder = l.Icon->name == lobby::Lobby::kPlaceholderIcon;
    // A placeholder that does name a scene is checked like any other entry.
    if (!placeholder || f.Has("sceneName")) {
        // The Value is kept so that Fail below reports the problem at this field.
        Value scene = f.Get("sceneName");
        l.sceneName = scene.String();
        std::filesystem::path file;
        // The name must be a bare file stem. "Lobby" leads to scenes/Lobby.json under the assets
        // root, while an empty name or one with a slash or backslash, such as "../Lobby", is
        // refused before the disk is consulted.
        bool plain = !l.sceneName.empty() && l.sceneName.find_first_of("/\\") == std::string::npos;
        if (plain) file = v.checker().assets().Root() / "scenes" / (l.sceneName + ".json");
        std::error_code ec;
        // The error_code overload returns false where the other would throw, so a path that cannot
        // be examined gets the same message as a missing file.
        if (!plain || !std::filesystem::is_regular_file(file, ec))
            scene.Fail("no scene \"" + l.sceneName + "\" (looked for scenes/" + l.sceneName +
                       ".json in the assets folder)");
    }
    l.levelToUnlock = f.Int("levelToUnlock", 0, AtLeast(0));
    l.Locked = f.Bool("Locked", false);
    return l;
}

}  // namespace scenes
