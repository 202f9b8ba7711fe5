// Readers of the engine's own components: drawing, sound, scene views, physics. Field names are
// the components' member names.
#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/physics.h"
#include "platform/scene_view.h"
#include "scenes/field_table.h"
#include "scenes/reader_registry.h"
#include "scenes/value_readers.h"

namespace scenes {

using platform::Material;

namespace {

// A material as written: {"color": [r, g, b, a], "shader": "name"}. Every built component gets
// its own copy, because the game recolours materials one object at a time.
struct MaterialDesc {
    platform::Color color = platform::Color::White();
    platform::ShaderRef shader;
    // Allocates a new Material on each call and leaves the description untouched, so one
    // description can be built many times without two components sharing a material.
    platform::MaterialRef Make() const {
        auto m = std::make_shared<Material>();
        m->color = color;
        m->shader = shader;
        return m;
    }
};

MaterialDesc ReadMaterial(const Value& v) {
    Fields f = v.Record({"color", "shader"});
    // The braces fill MaterialDesc in declaration order, colour then shader, so reordering its
    // members would break this return. A material written without a colour is white.
    return {f.Color("color", platform::Color::White()), f.Shader("shader")};
}

// A material as written, made into the component's own copy when the scene is built.
struct MaterialField {
    MaterialDesc desc;
    // Called at configure time, once for each component built. The context goes unused because a
    // material links to no object of the scene.
    platform::MaterialRef Build(const BuildContext&) const { return desc.Make(); }
};
// Returns a reader that only parses. It yields a MaterialField instead of a finished material,
// which puts off the allocation until Build and keeps copies separate even when one template is
// built repeatedly.
auto ReadMaterialField() {
    return [](const Value& v) { return MaterialField{ReadMaterial(v)}; };
}

// Every row is optional, so a SpriteView with no fields written is accepted.
const auto kSpriteView =
    FieldTable<platform::SpriteView>()
        .Scene("sprite", &platform::SpriteView::sprite, field::Optional(field::Texture()))
        .Scene("color", &platform::SpriteView::color, field::Optional(field::Color()))
        .Scene("material", &platform::SpriteView::material, field::Optional(ReadMaterialField()))
        .Scene("sortingOrder", &platform::SpriteView::sortingOrder, field::Optional(field::Int()))
        .Scene("flipX", &platform::SpriteView::flipX, field::Optional(field::Bool()));

// A width of 0 is accepted at either end, which lets a strip taper to a point; a negative width is
// refused.
const auto kLineStrip =
    FieldTable<platform::LineStrip>()
        .Scene("points", &platform::LineStrip::points,
               field::Optional(field::List([](const Value& p) { return p.Vec3(); }, 2)))
        .Scene("startWidth", &platform::LineStrip::startWidth,
               field::Optional(field::Float(AtLeast(0))))
        .Scene("endWidth", &platform::LineStrip::endWidth,
               field::Optional(field::Float(AtLeast(0))))
        .Scene("material", &platform::LineStrip::material, field::Optional(ReadMaterialField()));

// Six alignments are accepted here, against nine for a GUI style in ReadSkin: UpperRight,
// LowerLeft and LowerRight are not among them.
const auto kTextLabel =
    FieldTable<platform::TextLabel>()
        .Scene("text", &platform::TextLabel::text, field::Optional(field::String()))
        .Scene("fontSize", &platform::TextLabel::fontSize,
               field::Optional(field::Float(AtLeast(0))))
        .Scene("color", &platform::TextLabel::color, field::Optional(field::Color()))
        .Scene("alignment", &platform::TextLabel::alignment,
               field::Optional(field::Named<platform::TextAlign>({"UpperLeft", "UpperCenter",
                                                                  "MiddleLeft", "MiddleCenter",
                                                                  "MiddleRight", "LowerCenter"})))
        .Scene("font", &platform::TextLabel::font, field::Optional(field::Font()));

using Emitter = platform::ParticleEmitter;
// Speed and gravity carry no limits, so negative values pass and can reverse the motion. Rate,
// lifetime, spread, size and the two counts start at 0.
const auto kParticleEmitter =
    FieldTable<Emitter>()
        .Scene("sprite", &Emitter::sprite, field::Optional(field::Texture()))
        .Scene("color", &Emitter::color, field::Optional(field::Color()))
        .Scene("rate", &Emitter::rate, field::Optional(field::Float(AtLeast(0))))
        .Scene("lifetime", &Emitter::lifetime, field::Optional(field::Float(AtLeast(0))))
        .Scene("speed", &Emitter::speed, field::Optional(field::Float()))
        .Scene("spread", &Emitter::spread, field::Optional(field::Float(AtLeast(0))))
        .Scene("direction", &Emitter::direction, field::Optional(field::Vec3()))
        .Scene("gravity", &Emitter::gravity, field::Optional(field::Float()))
        .Scene("size", &Emitter::size, field::Optional(field::Float(AtLeast(0))))
        .Scene("burst", &Emitter::burst, field::Optional(field::Int(AtLeast(0))))
        .Scene("maxParticles", &Emitter::maxParticles, field::Optional(field::Int(AtLeast(0))))
        // The switch is written as {"enabled": bool}, the component's own shape.
        .Scene("emission", &Emitter::emission, field::Optional([](const Value& v) {
                   // A missing "enabled" counts as false, so writing "emission": {} switches
                   // emission off.
                   return Emitter::Emission{v.Record({"enabled"}).Bool("enabled", false)};
               }));

// A key track as [[time, value], ...], times not decreasing.
std::vector<platform::AnimationKey> ReadTrack(const Value& v) {
    auto keys = v.List([](const Value& k) {
        // The order of these tests matters: || stops at the first that holds, so elements 0 and 1
        // are touched only once the value is known to be an array of exactly two.
        if (!k.json().is_array() || k.json().size() != 2 || !k.json()[0].is_number() ||
            !k.json()[1].is_number())
            k.Expected("a key [time, value]");
        // Whole and decimal JSON numbers both pass the check and become floats, so [0, 1] and
        // [0.5, 1] are equally good keys.
        return platform::AnimationKey{k.json()[0].get<float>(), k.json()[1].get<float>()};
    });
    // Starting at 1 gives each key a predecessor and skips empty and one-key tracks. The
    // comparison is strict, so equal times pass and allow a jump: 0, 0.5, 0.5 is accepted, while
    // 0, 0.5, 0.4 fails at key 2, counted from 0.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time)
            v.Fail("key " + std::to_string(i) +
                   " comes before the key ahead of it; keys go in time order");
    return keys;
}

// Clips by name; a second clip of one name is refused.
std::map<std::string, platform::AnimationClip> ReadClips(const Value& list) {
    std::map<std::string, platform::AnimationClip> clips;
    // Clips are gathered in a list before they go into the map, because the map loses file order
    // and the message about a duplicate needs the clip's index.
    auto read = list.List([](const Value& v) {
        Fields c = v.Record({"name", "length", "scale", "offsetX", "offsetY", "opacity"});
        platform::AnimationClip clip;
        clip.name = c.Get("name").String();
        // An unwritten length is 1, and 0 is accepted. Key times are not compared with the length
        // here.
        clip.length = c.Float("length", 1, AtLeast(0));
        // Each of the four tracks is independent: one that is not written keeps the clip's own
        // default.
        if (auto t = c.Find("scale")) clip.scale = ReadTrack(*t);
        if (auto t = c.Find("offsetX")) clip.offsetX = ReadTrack(*t);
        if (auto t = c.Find("offsetY")) clip.offsetY = ReadTrack(*t);
        if (auto t = c.Find("opacity")) clip.opacity = ReadTrack(*t);
        return clip;
    });
    // emplace leaves an existing entry alone and returns false, so the later clip is the one
    // reported: names "a", "b", "a" fail at [2].name. The clip is passed as a copy, not moved, so
    // its name is still intact for the message.
    for (size_t i = 0; i < read.size(); ++i)
        if (!clips.emplace(read[i].name, read[i]).second)
            list.checker().Fail(list.path() + "[" + std::to_string(i) + "].name",
                                "a second clip named \"" + read[i].name + "\"");
    return clips;
}

const auto kAnimator = FieldTable<platform::Animator>().Scene("clips", &platform::Animator::clips,
                                                              field::Optional(ReadClips));

using Sound = platform::SoundOutput;
// Volume and spatial blend are fractions from 0 to 1, while priority is a whole number from 0 to
// 256.
const auto kSoundOutput =
    FieldTable<Sound>()
        .Scene("clip", &Sound::clip, field::Optional(field::Clip()))
        .Scene("volume", &Sound::volume, field::Optional(field::Float(Between(0, 1))))
        .Scene("loop", &Sound::loop, field::Optional(field::Bool()))
        .Scene("rollOff", &Sound::rollOff,
               field::Optional(field::Named<platform::RollOff>({"Logarithmic", "Linear"})))
        .Scene("priority", &Sound::priority, field::Optional(field::Int(Between(0, 256))))
        .Scene("spatialBlend", &Sound::spatialBlend, field::Optional(field::Float(Between(0, 1))))
        .Scene("playOnStart", &Sound::playOnStart, field::Optional(field::Bool()));

// An orthographic size of 0 is refused: the lower limit is 0.001, and nullopt leaves the upper end
// open. The text is the wording for messages.
const auto kSceneView =
    FieldTable<platform::SceneView>()
        .Scene("orthographicSize", &platform::SceneView::orthographicSize,
               field::Optional(field::Float(Limits{0.001, std::nullopt, "a size above 0"})))
        .Scene("depth", &platform::SceneView::depth, field::Optional(field::Int()))
        .Scene("drawsScene", &platform::SceneView::drawsScene, field::Optional(field::Bool()))
        .Scene("background", &platform::SceneView::background, field::Optional(field::Color()));

const auto kRigidBody2D = FieldTable<platform::RigidBody2D>()
                              .Scene("gravityScale", &platform::RigidBody2D::gravityScale,
                                     field::Optional(field::Float()))
                              .Scene("freezeRotation", &platform::RigidBody2D::freezeRotation,
                                     field::Optional(field::Bool()));

// The 2D and 3D boxes are separate types that do not stand in for each other: a trap door asks for
// this one, a TapTrigger for BoxCollider3D.
const auto kBoxCollider2D =
    FieldTable<platform::BoxCollider2D>()
        .Scene("size", &platform::BoxCollider2D::size, field::Optional(field::Vec2()))
        .Scene("offset", &platform::BoxCollider2D::offset, field::Optional(field::Vec2()));

const auto kBoxCollider3D =
    FieldTable<platform::BoxCollider3D>()
        .Scene("size", &platform::BoxCollider3D::size, field::Optional(field::Vec3()))
        .Scene("center", &platform::BoxCollider3D::center, field::Optional(field::Vec3()));

}  // namespace

// Starts from a newly made GuiSkin and passes its present values as fallbacks, so a file needs to
// write only what differs. The result is a shared object; ReadMenuSkin copies it for each lobby.
platform::GuiSkinRef ReadSkin(const Value& v) {
    Fields f = v.Record({"name", "defaultFontSize", "font", "styles"});
    auto skin = std::make_shared<platform::GuiSkin>();
    skin->name = f.String("name", skin->name);
    skin->defaultFontSize = f.Int("defaultFontSize", skin->defaultFontSize, AtLeast(1));
    // Unlike the name and size above, the font is read with no fallback, so the result replaces
    // the skin's font even when the key is absent.
    skin->font = f.Font("font");
    if (auto styles = f.Find("styles")) {
        // Must come before the loop, since it.key() is valid only when iterating over an object.
        if (!styles->json().is_object()) styles->Expected("an object of styles by name");
        for (auto it = styles->json().begin(); it != styles->json().end(); ++it) {
            // Extends the path with the style's name, so a fault under "button" is reported at
            // styles.button and not at the skin as a whole.
            Value sv(it.value(), styles->path() + "." + it.key(), v.checker());
            Fields s =
                sv.Record({"fontSize", "alignment", "textColor", "background", "backgroundColor"});
            platform::GuiStyle& style = skin->styles[it.key()];  // the skin's own, or a new one
            style.name = it.key();
            // A style may have size 0, while the skin's default size must be at least 1.
            style.fontSize = s.Int("fontSize", style.fontSize, AtLeast(0));
            // The position in this list is cast straight to GuiAlign, so the names must stay in
            // the enum's order: "MiddleCenter" gives 4.
            if (auto a = s.Find("alignment"))
                style.alignment = static_cast<platform::GuiAlign>(a->EnumIndex(
                    {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                     "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}));
            style.textColor = s.Color("textColor", style.textColor);
            // Texture is given no fallback, so the Has test is what preserves a background the
            // style already had.
            if (s.Has("background")) style.background = s.Texture("background");
            style.backgroundColor = s.Color("backgroundColor", style.backgroundColor);
        }
    }
    return skin;
}

// Each key repeats the type string given to ReaderOf. The two must agree: the key finds the
// reader, while the string becomes the plan's type, which ObjectDesc::Has compares when another
// component requires this one.
void AddPlatformReaders(ReaderRegistry& r) {
    r["SpriteView"] = ReaderOf("SpriteView", kSpriteView);
    r["LineStrip"] = ReaderOf("LineStrip", kLineStrip);
    r["TextLabel"] = ReaderOf("TextLabel", kTextLabel);
    r["ParticleEmitter"] = ReaderOf("ParticleEmitter", kParticleEmitter);
    r["Animator"] = ReaderOf("Animator", kAnimator);
    r["SoundOutput"] = ReaderOf("SoundOutput", kSoundOutput);
    r["SceneView"] = ReaderOf("SceneView", kSceneView);
    r["RigidBody2D"] = ReaderOf("RigidBody2D", kRigidBody2D);
    r["BoxCollider2D"] = ReaderOf("BoxCollider2D", kBoxCollider2D);
    r["BoxCollider3D"] = ReaderOf("BoxCollider3D", kBoxCollider3D);
}

}  // namespace scenes
