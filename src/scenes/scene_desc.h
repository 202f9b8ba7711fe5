#pragma once
// The checked description of a scene or object-template file: every object with its transform,
// its place in the hierarchy and its components, ready to be built. A description exists only
// when the whole file passed its checks, so building one never meets a bad value.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace platform {
class Engine;
}

namespace scenes {

/// A bad scene or template file. The message names the file, the JSON path of the field and what
/// was expected: `assets/scenes/Lobby.json: objects[0].components[1].sceneName: ...`. Control
/// characters in it (a newline in a name from the file) are shown as escapes: it is one line.
class SceneError : public std::runtime_error {
  public:
    explicit SceneError(const std::string& what) : std::runtime_error(OneLine(what)) {}

  private:
    static std::string OneLine(const std::string& text) {
        static const char kHex[] = "0123456789abcdef";
        std::string out;
        out.reserve(text.size());
        for (char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '\n')
                out += "\\n";
            else if (c < 0x20 || c == 0x7f)
                out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
            else
                out += ch;
        }
        return out;
    }
};

/// A checked reference to an object of the same file: the number of the reference in its file
/// (the description maps it to an object); -1 is "none configured".
struct ObjectLink {
    int ref = -1;
    bool IsSet() const { return ref >= 0; }
};
/// A checked reference to a component of type T on an object of the same file.
template <class T>
struct ComponentLink {
    int ref = -1;
    bool IsSet() const { return ref >= 0; }
};

/// Hands out the built objects behind checked links while a description is being built.
class BuildContext {
  public:
    BuildContext(platform::Engine& engine, const std::vector<platform::SceneObject*>& objects,
                 const std::vector<int>& references)
        : engine_(engine), objects_(objects), references_(references) {}

    platform::Engine& engine() const { return engine_; }
    platform::ObjectRef Get(ObjectLink link) const {
        if (!link.IsSet()) return {};
        return At(link.ref)->ref();
    }
    template <class T>
    platform::Ref<T> Get(ComponentLink<T> link) const {
        if (!link.IsSet()) return {};
        return At(link.ref)->template GetRef<T>();
    }
    template <class T>
    std::vector<platform::Ref<T>> Get(const std::vector<ComponentLink<T>>& links) const {
        std::vector<platform::Ref<T>> out;
        out.reserve(links.size());
        for (const auto& l : links)
            out.push_back(Get(l));
        return out;
    }

  private:
    platform::SceneObject* At(int ref) const {
        return objects_[static_cast<size_t>(references_[static_cast<size_t>(ref)])];
    }
    platform::Engine& engine_;
    const std::vector<platform::SceneObject*>& objects_;
    const std::vector<int>& references_;
};

/// One component of an object: made first (all components of the file exist before any is
/// configured), configured second, when every link can be resolved.
struct ComponentPlan {
    std::string type;
    std::string jsonPath;  ///< where the component sits in its file, for messages
    std::function<platform::Component&(platform::SceneObject&)> create;
    std::function<void(platform::Component&, const BuildContext&)> configure;
    /// The component's own configuration check, run on a copy built into a scratch engine; each
    /// message starts with the field it names ("maxBet: ..."). Empty for most components.
    std::function<std::vector<std::string>(const platform::Component&)> validate;
};

/// A plan for component class T whose configuration is `configure`.
template <class T>
ComponentPlan Plan(std::string type, std::function<void(T&, const BuildContext&)> configure) {
    ComponentPlan p;
    p.type = std::move(type);
    p.create = [](platform::SceneObject& o) -> platform::Component& { return o.AddComponent<T>(); };
    p.configure = [cfg = std::move(configure)](platform::Component& c, const BuildContext& b) {
        cfg(static_cast<T&>(c), b);
    };
    return p;
}

/// The same, for a component whose class checks its own configuration (`T::Validate()`).
template <class T>
ComponentPlan ValidatedPlan(std::string type, std::function<void(T&, const BuildContext&)> cfg) {
    ComponentPlan p = Plan<T>(std::move(type), std::move(cfg));
    p.validate = [](const platform::Component& c) { return static_cast<const T&>(c).Validate(); };
    return p;
}

struct ObjectDesc {
    std::string name;
    std::string tag;
    bool active = true;
    platform::Vec3 position, rotation, scale{1, 1, 1};  ///< local to the parent
    int parent = -1;            ///< index into the description's objects; -1 for a root
    std::string path;           ///< "Machine/SpinButton": names from the root, joined by '/'
    std::string jsonPath;       ///< where the object sits in its file, for messages
    std::vector<int> children;  ///< in file order
    std::vector<ComponentPlan> components;

    bool Has(const std::string& componentType) const {
        for (const auto& c : components)
            if (c.type == componentType) return true;
        return false;
    }
};

/// A scene file (every root is an object of the scene) or a template file (one root).
struct SceneDesc {
    std::string file;                 ///< as shown in messages
    std::vector<ObjectDesc> objects;  ///< in file order
    std::vector<int> references;      ///< object index of each reference number

    /// Builds every object into the engine; returns them in description order. Runs inside a
    /// batch that the caller holds open, so set-ups wait until the whole tree is configured.
    std::vector<platform::SceneObject*> Build(platform::Engine& engine) const;
};

}  // namespace scenes
