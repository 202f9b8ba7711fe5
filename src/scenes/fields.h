#pragma once
// Reading values out of a scene file with their checks. Every reader sees a Value (one JSON value
// and where it sits) or Fields (a JSON object with its declared field list); each accessor either
// returns a value that is fine for the game or throws a SceneError that names the file, the JSON
// path and what was expected.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"
#include "rules/records.h"
#include "scenes/scene_desc.h"

namespace scenes {

using Json = nlohmann::json;

/// What a referenced object must carry, checked once every object of the file is known.
struct ObjectNeeds {
    std::vector<std::string> components;  ///< component type names it must carry
    std::string why;                      ///< appended to the message: "(a button is hit by ...)"
    /// Further demands on the object; returns what is wrong, or an empty text.
    std::function<std::string(const SceneDesc&, const ObjectDesc&)> check;
};

class Checker;

/// Bounds of a number field; unset ends are open.
struct Limits {
    std::optional<double> min, max;
    std::string what;  ///< replaces "a number from min to max" in messages when set
};
inline Limits AtLeast(double min) {
    return {min, std::nullopt, {}};
}
inline Limits Between(double min, double max) {
    return {min, max, {}};
}

class Fields;

/// One JSON value of a file and its JSON path.
class Value {
  public:
    Value(const Json& json, std::string path, Checker& checker)
        : json_(&json), path_(std::move(path)), checker_(&checker) {}

    const Json& json() const { return *json_; }
    const std::string& path() const { return path_; }
    Checker& checker() const { return *checker_; }

    /// Throws the SceneError "file: path: what".
    [[noreturn]] void Fail(const std::string& what) const;
    /// Throws "file: path: expected <what>, got <the value>".
    [[noreturn]] void Expected(const std::string& what) const;

    float Float(const Limits& limits = {}) const;
    int Int(const Limits& limits = {}) const;
    bool Bool() const;
    std::string String() const;
    platform::Vec2 Vec2() const;
    platform::Vec3 Vec3() const;    ///< [x, y, z]; [x, y] leaves z at 0
    platform::Color Color() const;  ///< [r, g, b] or [r, g, b, a], channels 0..1

    /// An enumerator by its name ("Rare"), for the enumerations with a name table.
    template <class E>
    E Enum() const {
        const auto& names = common::EnumNames<E>::names;
        return static_cast<E>(EnumIndex(std::vector<std::string_view>(names.begin(), names.end())));
    }
    /// The index of the value's name in `names`.
    int EnumIndex(const std::vector<std::string_view>& names) const;

    // Assets by path relative to the assets folder; the file must exist and be readable.
    platform::TextureRef Texture() const;
    platform::AudioClipRef Clip() const;
    platform::FontRef Font() const;
    platform::ShaderRef Shader() const;  ///< by name; shaders are not files
    /// An object template file ("templates/Player.json"), read and checked too.
    platform::ObjectTemplate Template() const;
    /// The same, as its checked description (to look at the template's root).
    std::shared_ptr<const SceneDesc> TemplateDesc() const;

    /// An object of the same file by its path ("Machine/SpinButton").
    ObjectLink Object(ObjectNeeds needs = {}) const;
    /// A component of the named type on an object of the same file, given by the object's path
    /// or as {"object": path}.
    template <class T>
    ComponentLink<T> Component(const std::string& type, ObjectNeeds needs = {}) const {
        return ComponentLink<T>{ComponentObject(type, std::move(needs))};
    }

    /// A JSON object read as a record with the declared field names.
    Fields Record(std::initializer_list<std::string_view> fields,
                  std::initializer_list<std::string_view> codeFields = {}) const;

    /// A JSON list, each entry read by `each` (called with the entry's Value).
    template <class F>
    auto List(F each, size_t minCount = 0, std::optional<size_t> exactCount = std::nullopt) const
        -> std::vector<decltype(each(std::declval<const Value&>()))> {
        CheckList(minCount, exactCount);
        std::vector<decltype(each(std::declval<const Value&>()))> out;
        out.reserve(json_->size());
        for (size_t i = 0; i < json_->size(); ++i)
            out.push_back(
                each(Value((*json_)[i], path_ + "[" + std::to_string(i) + "]", *checker_)));
        return out;
    }
    size_t ListSize() const {
        CheckList(0, std::nullopt);
        return json_->size();
    }

  private:
    void CheckList(size_t minCount, std::optional<size_t> exactCount) const;
    int ComponentObject(const std::string& type, ObjectNeeds needs) const;

    const Json* json_;
    std::string path_;
    Checker* checker_;
};

/// A JSON object read as a record or a component: only its declared fields may appear.
class Fields {
  public:
    /// Checks `value` is a JSON object whose keys are all declared (a key starting with "//" is a
    /// comment). `codeFields` are fields the game sets at run time: naming one is an error too,
    /// with its own message. `ignored` keys were already read by the caller (a component's type).
    Fields(const Value& value, std::vector<std::string_view> fields,
           std::vector<std::string_view> codeFields = {},
           std::vector<std::string_view> ignored = {});

    const Value& self() const { return self_; }
    const std::string& path() const { return self_.path(); }
    bool Has(std::string_view key) const;
    /// The field's value; a missing field fails with "missing field".
    Value Get(std::string_view key) const;
    /// The field's value, or nothing when it is absent.
    std::optional<Value> Find(std::string_view key) const;

    // Shorthands for optional fields with a fallback.
    float Float(std::string_view key, float fallback, const Limits& l = {}) const;
    int Int(std::string_view key, int fallback, const Limits& l = {}) const;
    bool Bool(std::string_view key, bool fallback) const;
    std::string String(std::string_view key, std::string fallback = {}) const;
    platform::Vec2 Vec2(std::string_view key, platform::Vec2 fallback = {}) const;
    platform::Vec3 Vec3(std::string_view key, platform::Vec3 fallback = {}) const;
    platform::Color Color(std::string_view key, platform::Color fallback) const;
    template <class E>
    E Enum(std::string_view key, E fallback) const {
        auto v = Find(key);
        return v ? v->Enum<E>() : fallback;
    }
    platform::TextureRef Texture(std::string_view key) const;  ///< empty when absent
    platform::AudioClipRef Clip(std::string_view key) const;
    platform::FontRef Font(std::string_view key) const;
    platform::ShaderRef Shader(std::string_view key) const;
    ObjectLink Object(std::string_view key, ObjectNeeds needs = {}) const;
    template <class T>
    ComponentLink<T> Component(std::string_view key, const std::string& type,
                               ObjectNeeds needs = {}) const {
        auto v = Find(key);
        return v ? v->Component<T>(type, std::move(needs)) : ComponentLink<T>{};
    }

  private:
    void CheckDeclared(std::string_view key) const;

    Value self_;
    std::vector<std::string_view> fields_;
};

/// The state of checking one file: where its assets come from, the object paths seen so far, and
/// the references still to be matched against them.
class Checker {
  public:
    /// Templates read while checking, shared by every file of one run (and a guard against a
    /// template that names itself).
    struct TemplateCache {
        std::map<std::string, std::shared_ptr<const SceneDesc>> done;
        std::vector<std::string> reading;
    };

    Checker(std::string file, platform::Assets& assets, std::shared_ptr<TemplateCache> templates);

    const std::string& file() const { return file_; }
    platform::Assets& assets() const { return assets_; }
    const std::shared_ptr<TemplateCache>& templates() const { return templates_; }

    /// "file: path: what"
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const;

    /// Notes a reference to be matched once every object is known; returns its number.
    int AddReference(std::string objectPath, std::string jsonPath, ObjectNeeds needs);
    /// Matches every noted reference against the file's objects (fails on the first bad one),
    /// stores the object index of each reference number in `desc`, then runs the late checks.
    void Resolve(SceneDesc& desc);

    /// A check that runs after Resolve, when every object and link is known.
    void AfterResolve(std::function<void(const SceneDesc&)> check) {
        late_.push_back(std::move(check));
    }

  private:
    struct Reference {
        std::string objectPath, jsonPath;
        ObjectNeeds needs;
    };
    std::string file_;
    platform::Assets& assets_;
    std::shared_ptr<TemplateCache> templates_;
    std::vector<Reference> references_;
    std::vector<std::function<void(const SceneDesc&)>> late_;
};

/// The object a resolved link names (inside a late check).
inline const ObjectDesc& Target(const SceneDesc& desc, int ref) {
    return desc.objects[static_cast<size_t>(desc.references[static_cast<size_t>(ref)])];
}

/// A short rendering of a JSON value for messages ("Often" with its quotes, 3.5, a list...).
std::string Shown(const Json& value);

}  // namespace scenes
