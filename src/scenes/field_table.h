#pragma once
// One table per component: every field it has, written once, with the name a scene file gives it
// and how it is read and checked. The reader's list of fields a scene may set, the list of fields
// only the game sets (named in the message for a file that sets one) and the configuration of a
// built component all come from the table, so adding a field is one row.
//
//     const FieldTable<platform::SceneView> kSceneView = FieldTable<platform::SceneView>()
//         .Scene("depth", &platform::SceneView::depth, field::Int())
//         .Game("projection", &platform::SceneView::projection);
//
// Rows are read in table order, which is the order a file's faults are reported in.
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "scenes/fields.h"
#include "scenes/scene_desc.h"

namespace scenes {

// --- what a read value becomes once the scene's objects exist ------------------------------------

template <class D>
concept BuildsWithContext = requires(const D& d, const BuildContext& b) {
    d.Build(b);
};

/// Plain values are themselves.
template <class T>
const T& Resolve(const T& value, const BuildContext&) {
    return value;
}
/// Links become handles to the built objects and components.
inline platform::ObjectRef Resolve(const ObjectLink& link, const BuildContext& b) {
    return b.Get(link);
}
template <class T>
platform::Ref<T> Resolve(const ComponentLink<T>& link, const BuildContext& b) {
    return b.Get(link);
}
template <class T>
std::vector<platform::Ref<T>> Resolve(const std::vector<ComponentLink<T>>& links,
                                      const BuildContext& b) {
    return b.Get(links);
}
/// Descriptions of records that hold links build their record.
template <BuildsWithContext D>
auto Resolve(const D& desc, const BuildContext& b) {
    return desc.Build(b);
}
/// Lists of descriptions built by one function for the whole list (Build(list, context)).
template <class D>
requires requires(const std::vector<D>& d, const BuildContext& b) {
    Build(d, b);
}
auto Resolve(const std::vector<D>& descs, const BuildContext& b) {
    return Build(descs, b);
}
template <BuildsWithContext D>
auto Resolve(const std::vector<D>& descs, const BuildContext& b) {
    std::vector<decltype(descs.front().Build(b))> out;
    out.reserve(descs.size());
    for (const D& d : descs)
        out.push_back(d.Build(b));
    return out;
}

// --- how one field is read ---------------------------------------------------------------------

/// Readers of a field by name. `Needed` fails on a missing field; `Optional` leaves the member's
/// own default when the field is absent. The value readers say what a present value must be.
namespace field {

template <class Read>
auto Needed(Read read) {
    return [read](const Fields& f, std::string_view name) { return read(f.Get(name)); };
}

template <class Read>
auto Optional(Read read) {
    return [read](const Fields& f, std::string_view name) {
        using T = std::decay_t<decltype(read(std::declval<const Value&>()))>;
        std::optional<T> out;
        if (std::optional<Value> v = f.Find(name)) out = read(*v);
        return out;
    };
}

inline auto Float(Limits limits = {}) {
    return [limits](const Value& v) { return v.Float(limits); };
}
/// An amount of coins as written, not through a float (9999.99 stays 9999.99).
inline auto Coins(Limits limits = {}) {
    return [limits](const Value& v) {
        (void)v.Float(limits);  // a number, in range
        return v.json().get<double>();
    };
}
inline auto Int(Limits limits = {}) {
    return [limits](const Value& v) { return v.Int(limits); };
}
inline auto Bool() {
    return [](const Value& v) { return v.Bool(); };
}
inline auto String() {
    return [](const Value& v) { return v.String(); };
}
inline auto Vec2() {
    return [](const Value& v) { return v.Vec2(); };
}
inline auto Vec3() {
    return [](const Value& v) { return v.Vec3(); };
}
inline auto Color() {
    return [](const Value& v) { return v.Color(); };
}
inline auto Texture() {
    return [](const Value& v) { return v.Texture(); };
}
inline auto Clip() {
    return [](const Value& v) { return v.Clip(); };
}
inline auto Font() {
    return [](const Value& v) { return v.Font(); };
}
template <class E>
auto Enum() {
    return [](const Value& v) { return v.Enum<E>(); };
}
/// An enumeration written by the names of its values, in order.
template <class E>
auto Named(std::vector<std::string_view> names) {
    return
        [names = std::move(names)](const Value& v) { return static_cast<E>(v.EnumIndex(names)); };
}
inline auto Object(ObjectNeeds needs = {}) {
    return [needs](const Value& v) { return v.Object(needs); };
}
template <class T>
auto Component(std::string type, ObjectNeeds needs = {}) {
    return [type = std::move(type), needs](const Value& v) { return v.Component<T>(type, needs); };
}
/// A list whose every element `each` reads.
template <class Each>
auto List(Each each, size_t minCount = 0) {
    return [each, minCount](const Value& v) { return v.List(each, minCount); };
}

}  // namespace field

// --- the table ---------------------------------------------------------------------------------

template <class C>
class FieldTable {
  public:
    /// What configures a built component.
    using Configure = std::function<void(C&, const BuildContext&)>;
    /// Reads one field of a file (its checks fail the file) and gives what sets it.
    using RowReader = std::function<Configure(const Fields&)>;

    /// A field the scene may set, stored in `member`. `read(fields, name)` gives the value, or a
    /// std::optional of it that is empty when the file leaves the member's default.
    template <class M, class Base, class Read>
    FieldTable Scene(std::string_view name, M Base::*member, Read read) && {
        static_assert(std::is_base_of_v<Base, C>, "the member belongs to another component");
        rows_.push_back({name, [name, member, read](const Fields& f) -> Configure {
                             auto value = read(f, name);
                             return [member, value](C& c, const BuildContext& b) {
                                 if constexpr (IsOptional<decltype(value)>::value) {
                                     if (value) c.*member = Resolve(*value, b);
                                 } else {
                                     c.*member = Resolve(value, b);
                                 }
                             };
                         }});
        return std::move(*this);
    }

    /// A field the scene may set whose reading or setting is more than one member (a nested
    /// switch, a copy per component, a check against the file): `read` gives what sets it.
    FieldTable Scene(std::string_view name, RowReader read) && {
        rows_.push_back({name, std::move(read)});
        return std::move(*this);
    }

    /// A field only the game sets. Naming the member keeps the name honest: a renamed member
    /// no longer compiles here.
    template <class M, class Base>
    FieldTable Game(std::string_view name, M Base::*) && {
        static_assert(std::is_base_of_v<Base, C>, "the member belongs to another component");
        gameNames_.push_back(name);
        return std::move(*this);
    }

    /// A name the game keeps for itself that is no member of this class (the profile's single
    /// instance is the player object, not a field); a file that sets it is told so all the same.
    FieldTable Game(std::string_view name) && {
        gameNames_.push_back(name);
        return std::move(*this);
    }

    /// Every row of another table (a base class's fields), in its order.
    template <class Base>
    FieldTable Rows(const FieldTable<Base>& base) && {
        static_assert(std::is_base_of_v<Base, C>, "a table of fields this component lacks");
        for (const auto& row : base.rows())
            rows_.push_back({row.name, [read = row.read](const Fields& f) -> Configure {
                                 auto configure = read(f);
                                 return
                                     [configure](C& c, const BuildContext& b) { configure(c, b); };
                             }});
        for (std::string_view n : base.GameNames())
            gameNames_.push_back(n);
        return std::move(*this);
    }

    std::vector<std::string_view> SceneNames() const {
        std::vector<std::string_view> out;
        for (const Row& r : rows_)
            out.push_back(r.name);
        return out;
    }
    const std::vector<std::string_view>& GameNames() const { return gameNames_; }

    /// Reads every scene field in table order (the first bad one fails the file) and gives the
    /// configuration that sets them all, in the same order.
    Configure Read(const Fields& f) const {
        std::vector<Configure> steps;
        steps.reserve(rows_.size());
        for (const Row& r : rows_)
            steps.push_back(r.read(f));
        return [steps = std::move(steps)](C& c, const BuildContext& b) {
            for (const Configure& step : steps)
                step(c, b);
        };
    }

    struct Row {
        std::string_view name;
        RowReader read;
    };
    const std::vector<Row>& rows() const { return rows_; }

  private:
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    std::vector<Row> rows_;
    std::vector<std::string_view> gameNames_;
};

}  // namespace scenes
