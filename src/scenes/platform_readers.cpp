// Readers of the engine's own components: drawing, sound, scene views, physics. Field names are
// the components' member names.
#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/physics.h"
#include "platform/scene_view.h"
#include "scenes/reader_registry.h"
#include "scenes/value_readers.h"

namespace scenes {

using platform::Material;

namespace {

// A material as written: {"color": [r, g, b, a], "shader": "name"}. Every built component gets
// its own copy, because the game recolours materials one object at a time.
struct MaterialDesc {
    // White here has to match the fallback in ReadMaterial, because ReadSpriteView uses a default
    // MaterialDesc when the scene writes no material at all.
    platform::Color color = platform::Color::White();
    platform::ShaderRef shader;
    // Called from inside the configure callbacks, so a description that is built several times, as
    // a template is, allocates a new Material on each build. Calling it while reading would leave
    // all those builds sharing one captured pointer.
    platform::MaterialRef Make() const {
        auto m = std::make_shared<Material>();
        m->color = color;
        m->shader = shader;
        return m;
    }
};

// The returned braces fill MaterialDesc by member order, so color has to stay declared ahead of
// shader.
MaterialDesc ReadMaterial(const Value& v) {
    Fields f = v.Record({"color", "shader"});
    return {f.Color("color", platform::Color::White()), f.Shader("shader")};
}

// Like the other readers here, it reads its fields at once and lets the plan's lambda capture the
// results by value. The lambda runs later, once per build, when the Fields object (a local of
// FileReader::ReadComponent) is gone. The unnamed int is the object's index, which this reader
// does not need.
ComponentPlan ReadSpriteView(const Fields& f, int) {
    auto sprite = f.Texture("sprite");
    auto color = f.Color("color", platform::Color::White());
    // A sprite without a written material still gets one: white, with a default ShaderRef.
    // ReadLineStrip differs, leaving the component's own material in place.
    auto material = f.Has("material") ? ReadMaterial(f.Get("material")) : MaterialDesc{};
    int sortingOrder = f.Int("sortingOrder", 0);
    bool flipX = f.Bool("flipX", false);
    return Plan<platform::SpriteView>("SpriteView",
                                      [=](platform::SpriteView& c, const BuildContext&) {
                                          c.sprite = sprite;
                                          c.color = color;
                                          c.material = material.Make();
                                          c.sortingOrder = sortingOrder;
                                          c.flipX = flipX;
                                      });
}

ComponentPlan ReadLineStrip(const Fields& f, int) {
    // Two default points stand when the scene gives no list, so the strip is never configured with
    // an empty one by omission.
    std::vector<platform::Vec3> points(2);
    if (auto v = f.Find("points")) points = v->List([](const Value& p) { return p.Vec3(); }, 2);
    float startWidth = f.Float("startWidth", 0.1f, AtLeast(0));
    float endWidth = f.Float("endWidth", 0.1f, AtLeast(0));
    // Kept optional so that "not written" differs from "written as white": when it is empty, the
    // lambda does not touch the material the component was created with.
    std::optional<MaterialDesc> material;
    if (f.Has("material")) material = ReadMaterial(f.Get("material"));
    return Plan<platform::LineStrip>("LineStrip", [=](platform::LineStrip& c, const BuildContext&) {
        c.points = points;
        c.startWidth = startWidth;
        c.endWidth = endWidth;
        if (material) c.material = material->Make();
    });
}

ComponentPlan ReadTextLabel(const Fields& f, int) {
    std::string text = f.String("text");
    float fontSize = f.Float("fontSize", 0.5f, AtLeast(0));
    auto color = f.Color("color", platform::Color::White());
    auto alignment = platform::TextAlign::MiddleCenter;
    // The index of the matched name is cast straight to TextAlign, so the list must keep that
    // enum's order: "MiddleLeft" is index 2 and becomes value 2. A name added or moved on one side
    // needs the same change on the other.
    if (auto v = f.Find("alignment"))
        alignment = static_cast<platform::TextAlign>(
            v->EnumIndex({"UpperLeft", "UpperCenter", "MiddleLeft", "MiddleCenter", "MiddleRight",
                          "LowerCenter"}));
    auto font = f.Font("font");
    return Plan<platform::TextLabel>("TextLabel", [=](platform::TextLabel& c, const BuildContext&) {
        c.text = text;
        c.fontSize = fontSize;
        c.color = color;
        c.alignment = alignment;
        c.font = font;
    });
}

// The emitter's settings, defaulting to the component's own.
struct EmitterDesc {
    platform::SpriteRef sprite;
    platform::Color color;
    // The plain numbers and the flag have no initialisers, so ReadParticleEmitter must assign each
    // of them before the struct is captured. A new setting needs a line there and another in the
    // lambda that copies it to the component.
    float rate, lifetime, speed, spread;
    platform::Vec3 direction;
    float gravity, size;
    int burst, maxParticles;
    bool emitting;
};

ComponentPlan ReadParticleEmitter(const Fields& f, int) {
    // A default-built emitter supplies the fallbacks, so the numbers live in the component class
    // alone and a change there reaches scenes that leave the field out.
    const platform::ParticleEmitter defaults;
    EmitterDesc d;
    d.sprite = f.Texture("sprite");
    d.color = f.Color("color", defaults.color);
    d.rate = f.Float("rate", defaults.rate, AtLeast(0));
    d.lifetime = f.Float("lifetime", defaults.lifetime, AtLeast(0));
    // Speed is given no lower limit, and neither is gravity below, so negative values are accepted
    // for both, unlike for rate or size.
    d.speed = f.Float("speed", defaults.speed);
    d.spread = f.Float("spread", defaults.spread, AtLeast(0));
    d.direction = f.Vec3("direction", defaults.direction);
    d.gravity = f.Float("gravity", defaults.gravity);
    d.size = f.Float("size", defaults.size, AtLeast(0));
    d.burst = f.Int("burst", defaults.burst, AtLeast(0));
    d.maxParticles = f.Int("maxParticles", defaults.maxParticles, AtLeast(0));
    // Without an "emission" object the component's own switch stands. Once the object is written,
    // its "enabled" falls back to false, so {"emission": {}} turns the emitter off even if the
    // class starts with it on.
    d.emitting = defaults.emission.enabled;
    if (auto v = f.Find("emission")) d.emitting = v->Record({"enabled"}).Bool("enabled", false);
    return Plan<platform::ParticleEmitter>("ParticleEmitter",
                                           [d](platform::ParticleEmitter& c, const BuildContext&) {
                                               c.sprite = d.sprite;
                                               c.color = d.color;
                                               c.rate = d.rate;
                                               c.lifetime = d.lifetime;
                                               c.speed = d.speed;
                                               c.spread = d.spread;
                                               c.direction = d.direction;
                                               c.gravity = d.gravity;
                                               c.size = d.size;
                                               c.burst = d.burst;
                                               c.maxParticles = d.maxParticles;
                                               c.emission.enabled = d.emitting;
                                           });
}

// A key track as [[time, value], ...], times not decreasing.
std::vector<platform::AnimationKey> ReadTrack(const Value& v) {
    auto keys = v.List([](const Value& k) {
        // The array and size tests come before the element tests because [0] and [1] may be used
        // only once both have passed; || stops at the first failure, so {"time": 0} is refused
        // without being indexed. The conversion below relies on Expected not returning.
        if (!k.json().is_array() || k.json().size() != 2 || !k.json()[0].is_number() ||
            !k.json()[1].is_number())
            k.Expected("a key [time, value]");
        return platform::AnimationKey{k.json()[0].get<float>(), k.json()[1].get<float>()};
    });
    // Starts at 1 so that each key is compared with its predecessor; an empty or one-key track
    // passes. Equal times are allowed: [[0, 0], [1, 0], [1, 5]] is accepted, while [[0, 0], [2,
    // 1], [1, 5]] fails at key 2.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time)
            v.Fail("key " + std::to_string(i) +
                   " comes before the key ahead of it; keys go in time order");
    return keys;
}

ComponentPlan ReadAnimator(const Fields& f, int) {
    // Keyed by the clip's own name, so the name inside a clip and its key in the map agree.
    std::map<std::string, platform::AnimationClip> clips;
    if (auto list = f.Find("clips")) {
        auto read = list->List([](const Value& v) {
            Fields c = v.Record({"name", "length", "scale", "offsetX", "offsetY", "opacity"});
            platform::AnimationClip clip;
            // Read through Get, with no fallback, because the name becomes the map key below.
            clip.name = c.Get("name").String();
            clip.length = c.Float("length", 1, AtLeast(0));
            if (auto t = c.Find("scale")) clip.scale = ReadTrack(*t);
            if (auto t = c.Find("offsetX")) clip.offsetX = ReadTrack(*t);
            if (auto t = c.Find("offsetY")) clip.offsetY = ReadTrack(*t);
            if (auto t = c.Find("opacity")) clip.opacity = ReadTrack(*t);
            return clip;
        });
        // emplace leaves an existing entry alone and returns false in .second, which is how a
        // repeated name is caught. Doing this after the list is read gives the index for the
        // message: a repeat in the third clip is reported at a path ending in "[2].name".
        for (size_t i = 0; i < read.size(); ++i)
            if (!clips.emplace(read[i].name, read[i]).second)
                f.self().checker().Fail(list->path() + "[" + std::to_string(i) + "].name",
                                        "a second clip named \"" + read[i].name + "\"");
    }
    // The local map is moved into the closure, but each configure call copies it, so the plan can
    // run again and each animator gets a map of its own.
    return Plan<platform::Animator>(
        "Animator", [clips = std::move(clips)](platform::Animator& c, const BuildContext&) {
            c.clips = clips;
        });
}

ComponentPlan ReadSoundOutput(const Fields& f, int) {
    const platform::SoundOutput defaults;
    auto clip = f.Clip("clip");
    float volume = f.Float("volume", defaults.volume, Between(0, 1));
    bool loop = f.Bool("loop", defaults.loop);
    auto rollOff = defaults.rollOff;
    // The index is cast to RollOff, Logarithmic being 0 and Linear 1, so the list has to follow
    // the enum's order. Without the field the component's own value stays.
    if (auto v = f.Find("rollOff"))
        rollOff = static_cast<platform::RollOff>(v->EnumIndex({"Logarithmic", "Linear"}));
    int priority = f.Int("priority", defaults.priority, Between(0, 256));
    float spatialBlend = f.Float("spatialBlend", defaults.spatialBlend, Between(0, 1));
    bool playOnStart = f.Bool("playOnStart", defaults.playOnStart);
    return Plan<platform::SoundOutput>("SoundOutput",
                                       [=](platform::SoundOutput& c, const BuildContext&) {
                                           c.clip = clip;
                                           c.volume = volume;
                                           c.loop = loop;
                                           c.rollOff = rollOff;
                                           c.priority = priority;
                                           c.spatialBlend = spatialBlend;
                                           c.playOnStart = playOnStart;
                                       });
}

ComponentPlan ReadSceneView(const Fields& f, int) {
    // The floor is 0.001 and not 0, so a size of zero is refused; there is no upper limit. The
    // text is the wording of what was expected. The fallbacks in this reader are written here
    // instead of coming from a default SceneView, so a field left out still overwrites what the
    // component starts with.
    float size = f.Float("orthographicSize", 5, Limits{0.001, std::nullopt, "a size above 0"});
    int depth = f.Int("depth", 0);
    bool drawsScene = f.Bool("drawsScene", true);
    auto background = f.Color("background", platform::Color{0.05f, 0.05f, 0.1f, 1});
    return Plan<platform::SceneView>("SceneView", [=](platform::SceneView& c, const BuildContext&) {
        c.orthographicSize = size;
        c.depth = depth;
        c.drawsScene = drawsScene;
        c.background = background;
    });
}

// Both members are assigned on each build, so the 1 and false given here decide for a body that
// names neither field, whatever the class starts with.
ComponentPlan ReadRigidBody2D(const Fields& f, int) {
    float gravityScale = f.Float("gravityScale", 1);
    bool freezeRotation = f.Bool("freezeRotation", false);
    return Plan<platform::RigidBody2D>("RigidBody2D",
                                       [=](platform::RigidBody2D& c, const BuildContext&) {
                                           c.gravityScale = gravityScale;
                                           c.freezeRotation = freezeRotation;
                                       });
}

// The box is taken as written: nothing here fits it to the sprite or the scale of its object.
ComponentPlan ReadBoxCollider2D(const Fields& f, int) {
    auto size = f.Vec2("size");
    auto offset = f.Vec2("offset");
    return Plan<platform::BoxCollider2D>("BoxCollider2D",
                                         [=](platform::BoxCollider2D& c, const BuildContext&) {
                                             c.size = size;
                                             c.offset = offset;
                                         });
}

// The type name passed to the plan matters beyond messages: the deferred check in ReadTapTrigger
// searches the object's components for exactly "BoxCollider3D" through ObjectDesc::Has.
ComponentPlan ReadBoxCollider3D(const Fields& f, int) {
    auto size = f.Vec3("size");
    auto center = f.Vec3("center");
    return Plan<platform::BoxCollider3D>("BoxCollider3D",
                                         [=](platform::BoxCollider3D& c, const BuildContext&) {
                                             c.size = size;
                                             c.center = center;
                                         });
}

}  // namespace

// Starts from a default GuiSkin and lays the written fields over it, so a scene states just what
// differs. The result is one shared object, not a copy per user as with materials.
platform::GuiSkinRef ReadSkin(const Value& v) {
    Fields f = v.Record({"name", "defaultFontSize", "font", "styles"});
    auto skin = std::make_shared<platform::GuiSkin>();
    skin->name = f.String("name", skin->name);
    skin->defaultFontSize = f.Int("defaultFontSize", skin->defaultFontSize, AtLeast(1));
    skin->font = f.Font("font");
    if (auto styles = f.Find("styles")) {
        // Style names are free, so the object is walked by hand; Record would want a fixed list of
        // field names.
        if (!styles->json().is_object()) styles->Expected("an object of styles by name");
        for (auto it = styles->json().begin(); it != styles->json().end(); ++it) {
            // The path is extended with the style's name so that errors inside it can be located:
            // for "button" under "skin.styles" it is "skin.styles.button".
            Value sv(it.value(), styles->path() + "." + it.key(), v.checker());
            Fields s =
                sv.Record({"fontSize", "alignment", "textColor", "background", "backgroundColor"});
            // Held by reference, so the settings below change the entry inside the skin. Each
            // falls back to the entry's present value: a style that writes only textColor keeps
            // its font size and alignment.
            platform::GuiStyle& style = skin->styles[it.key()];  // the skin's own, or a new one
            // Keeps the name inside the style equal to its key, also for an entry that was just
            // added.
            style.name = it.key();
            style.fontSize = s.Int("fontSize", style.fontSize, AtLeast(0));
            // These nine names form another list than the six of ReadTextLabel, and the indices
            // differ: "MiddleCenter" is 4 here but 3 there. The order must match GuiAlign.
            if (auto a = s.Find("alignment"))
                style.alignment = static_cast<platform::GuiAlign>(a->EnumIndex(
                    {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                     "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}));
            style.textColor = s.Color("textColor", style.textColor);
            // Assigned only when written, because this call passes no fallback and would otherwise
            // replace a background the style already had.
            if (s.Has("background")) style.background = s.Texture("background");
            style.backgroundColor = s.Color("backgroundColor", style.backgroundColor);
        }
    }
    return skin;
}

// ReadComponent builds the Fields from the list registered here, so a field that a reader asks for
// has to be listed too. The key must equal the type name the reader passes to Plan, since
// ObjectDesc::Has compares the plan's name. The second list is empty throughout: none of these
// components has fields reserved for game code.
void AddPlatformReaders(ReaderRegistry& r) {
    r["SpriteView"] = {
        {"sprite", "color", "material", "sortingOrder", "flipX"}, {}, ReadSpriteView};
    r["LineStrip"] = {{"points", "startWidth", "endWidth", "material"}, {}, ReadLineStrip};
    r["TextLabel"] = {{"text", "fontSize", "color", "alignment", "font"}, {}, ReadTextLabel};
    r["ParticleEmitter"] = {{"sprite", "color", "rate", "lifetime", "speed", "spread", "direction",
                             "gravity", "size", "burst", "maxParticles", "emission"},
                            {},
                            ReadParticleEmitter};
    // Only top-level fields belong in these lists; ReadAnimator names the fields of a single clip
    // itself.
    r["Animator"] = {{"clips"}, {}, ReadAnimator};
    r["SoundOutput"] = {
        {"clip", "volume", "loop", "rollOff", "priority", "spatialBlend", "playOnStart"},
        {},
        ReadSoundOutput};
    r["SceneView"] = {{"orthographicSize", "depth", "drawsScene", "background"}, {}, ReadSceneView};
    r["RigidBody2D"] = {{"gravityScale", "freezeRotation"}, {}, ReadRigidBody2D};
    r["BoxCollider2D"] = {{"size", "offset"}, {}, ReadBoxCollider2D};
    r["BoxCollider3D"] = {{"size", "center"}, {}, ReadBoxCollider3D};
}

}  // namespace scenes
