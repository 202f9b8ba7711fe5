/*
 * Turns a JSON scene or template file into a checked SceneDesc and builds such descriptions into
 * an engine. Text is parsed under size and nesting bounds, its objects are collected into a flat
 * list, and then Link, Resolve and the components' own checks run in that order before the result
 * becomes const. From there on objects refer to each other by index into that list, which Build
 * repeats in the vector it returns. Problems found while reading are thrown as SceneError, so a
 * caller gets either a whole description or none. The remaining functions wrap descriptions as
 * builders, connect them to scene loading, and list files and lobby machines.
 */
#include "scenes/scene_loader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "lobby/lobby.h"
#include "platform/engine.h"
#include "platform/safe_file.h"
#include "rules/config_bounds.h"
#include "scenes/reader_registry.h"

namespace scenes {

namespace fs = std::filesystem;

std::string ShownName(const fs::path& assetsRoot, const std::string& relativePath) {
    // With a trailing slash, "/x/assets/" has an empty last component, so the parent is taken and
    // "assets" is still found; normalizing first gives "/x/assets/." the same treatment.
    fs::path root = assetsRoot.lexically_normal();
    if (root.filename().empty()) root = root.parent_path();
    return (root.filename() / relativePath).generic_string();
}

// --- parsing -------------------------------------------------------------------------------------

namespace {

// Builds the document as the library's own parser does, while it keeps the JSON path of the value
// being read, so that what the parser cannot take (a number past double range, a file nested or
// sized past the bounds) is refused with the path that holds it, before the tree grows.
class PathParser {
  public:
    // The helpers Entry, Open, Close and Text either return true or throw, so the && chains below
    // only fix the order: check first, then hand the value to dom_.
    PathParser(Json& root, const std::string& shown) : dom_(root, true), shown_(shown) {}

    bool null() { return Entry() && dom_.null(); }
    bool boolean(bool v) { return Entry() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Entry() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Entry() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return Entry() && dom_.number_float(v, text);
    }
    // Entry has to run before Text: a refusal in Text names the value as already begun, which is
    // right only once the list has counted it.
    bool string(Json::string_t& v) { return Entry() && Text(v, "text") && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Entry() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    // Fields are counted here, at their name; Entry skips objects, so the value that follows is
    // not counted a second time.
    bool key(Json::string_t& k) {
        Level& top = open_.back();
        if (top.entries == common::bounds::kMaxListEntries)
            Refuse("an object of more than " + std::to_string(common::bounds::kMaxListEntries) +
                       " fields",
                   true);
        ++top.entries;
        // Stored before the length check below, so a refused name shows up, clipped, in its own
        // error path.
        top.key = k;
        top.keyed = true;
        return Text(k, "field name") && dom_.key(k);
    }
    bool end_object() { return Close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() { return Close() && dom_.end_array(); }

    // Throws in every case, so parsing never goes on after an error and ParseFile needs no result
    // from sax_parse.
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
        // The parser reports an overflowing number here instead of calling number_float, so its
        // list has not counted it yet. For {"a": [1, 1e999]} the list holds one entry and the path
        // comes out as a[1].
        if (e.id == 406)  // the library's "number overflow"
            Refuse(
                "number out of range: expected a number within double range, got " + Clipped(token),
                false);
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
        std::string what = e.what();
        if (auto end = what.find("] "); what.rfind("[json.", 0) == 0 && end != std::string::npos)
            what = what.substr(end + 2);
        throw SceneError(shown_ + ": " + what);
    }

  private:
    // One open list or object. The stack of these mirrors the parser's position from the top level
    // down to the innermost container.
    struct Level {
        bool list = false;
        size_t entries = 0;  // values begun in a list, fields in an object
        std::string key;     // an object's latest field name
        // Tells an object that has not met a field yet, which adds nothing to the path, from one
        // whose latest field name is the empty string.
        bool keyed = false;
    };

    // Keeps long keys and numbers from flooding a message: 41 characters become 37 plus "...",
    // which is 40 in all.
    static std::string Clipped(const std::string& text) {
        return text.size() > 40 ? text.substr(0, 37) + "..." : text;
    }

    // The path of the value being read: `begun`, or the next one, which has not begun yet.
    std::string Path(bool begun) const {
        // Joins the levels from the outside in. An object at field "objects", a list with 3
        // entries begun and an object at field "name" give "objects", then "[2]", then ".name":
        // objects[2].name.
        std::string path;
        for (size_t i = 0; i < open_.size(); ++i) {
            const Level& l = open_[i];
            if (l.list) {
                // Only the innermost list can be waiting for a value; an outer list has already
                // counted the container that is open inside it, so its index is entries - 1.
                const bool pending = i + 1 == open_.size() && !begun;
                path += "[" + std::to_string(pending ? l.entries : l.entries - 1) + "]";
            } else if (l.keyed) {
                path += (path.empty() ? "" : ".") + Clipped(l.key);
            }
        }
        return path;
    }

    // At the top level the path is empty and is left out together with its colon, giving "file:
    // what" instead of "file: path: what".
    [[noreturn]] void Refuse(const std::string& what, bool begun) const {
        const std::string path = Path(begun);
        throw SceneError(shown_ + ": " + (path.empty() ? "" : path + ": ") + what);
    }

    // A value begins: lists count their entries, within their bound.
    bool Entry() {
        // A top-level value has no container to be counted in, and an object counts its fields in
        // key().
        if (open_.empty() || !open_.back().list) return true;
        Level& top = open_.back();
        // Tested before counting, so exactly kMaxListEntries entries pass. The next one is refused
        // under the index it would have had, hence begun is false.
        if (top.entries == common::bounds::kMaxListEntries)
            Refuse("a list of more than " + std::to_string(common::bounds::kMaxListEntries) +
                       " entries",
                   false);
        ++top.entries;
        return true;
    }

    // The container is first counted as an entry of its parent, so a refusal for depth names the
    // container itself. This bound also limits how deep ReadObject can recurse, since each step
    // down "children" uses two levels, the list and the object in it.
    bool Open(bool list) {
        Entry();
        if (open_.size() == static_cast<size_t>(common::bounds::kMaxNesting))
            Refuse("lists and objects nested more than " +
                       std::to_string(common::bounds::kMaxNesting) + " levels deep",
                   true);
        open_.push_back(Level{list, 0, {}, false});
        return true;
    }

    bool Close() {
        // Relies on the parser pairing each end with an earlier start, so the stack is not empty
        // here.
        open_.pop_back();
        return true;
    }

    bool Text(const std::string& text, const char* what) {
        if (text.size() > common::bounds::kMaxTextLength)
            Refuse(std::string("a ") + what + " of more than " +
                       std::to_string(common::bounds::kMaxTextLength) + " characters",
                   true);
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    // A reference, so the caller's string has to outlive the parser; ParseFile keeps both within
    // one call.
    const std::string& shown_;
    std::vector<Level> open_;
};

}  // namespace

static Json ParseFile(const fs::path& file, const std::string& shown) {
    std::string why;
    const int fd = platform::OpenRegularFile(file, why);
    if (fd < 0) throw SceneError(shown + ": cannot read it: " + why);
    // Read in pieces up to the bound, so that a larger file (or one still growing) stops the read.
    std::string text;
    char piece[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        // A signal can interrupt the read before any data arrives; that is no failure, so the same
        // read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close, which may overwrite errno and so change the reason shown.
            const int err = errno;
            ::close(fd);
            throw SceneError(shown + ": cannot read it: " + std::strerror(err));
        }
        if (n == 0) break;
        text.append(piece, static_cast<size_t>(n));
        // Checked after each piece, so the text never exceeds the bound by more than one piece of
        // 65536 bytes, however large the file is. A file of exactly kMaxFileBytes passes.
        if (text.size() > common::bounds::kMaxFileBytes) {
            ::close(fd);
            throw SceneError(shown + ": larger than " +
                             std::to_string(common::bounds::kMaxFileBytes) +
                             " bytes; a scene or template file must be smaller");
        }
    }
    ::close(fd);
    Json json;
    PathParser parser(json, shown);
    Json::sax_parse(text, &parser);
    return json;
}

namespace {

// Reads the objects of one file into a description; references wait until every object is known.
class FileReader {
  public:
    explicit FileReader(Checker& checker) : checker_(checker) {}

    // Adds one object and, recursively, those under its "children". An object is stored before its
    // children, so list order is file order and a nested child has a higher index than its parent.
    // A parent of -1 means the object is not nested.
    void ReadObject(const Value& v, int parent) {
        Fields f(v, {"name", "tag", "active", "position", "rotation", "scale", "parent", "children",
                     "components"});
        // The list is shared by the whole recursion, so nested objects count towards the bound as
        // well.
        if (desc_.objects.size() == common::bounds::kMaxObjects)
            v.Fail("more than " + std::to_string(common::bounds::kMaxObjects) +
                   " objects in one file");
        ObjectDesc o;
        Value name = f.Get("name");
        o.name = name.String();
        // Link joins names with '/', so a slash inside a name could make two different objects
        // share one path.
        if (o.name.empty() || o.name.find('/') != std::string::npos)
            name.Expected("a name without '/' (paths join names with it)");
        o.tag = f.String("tag");
        o.active = f.Bool("active", true);
        o.position = f.Vec3("position");
        o.rotation = f.Vec3("rotation");
        o.scale = f.Vec3("scale", {1, 1, 1});
        o.parent = parent;
        o.jsonPath = v.path();
        std::optional<std::string> parentPath;
        if (auto p = f.Find("parent")) {
            // Nesting and "parent" both set the parent; accepting both would leave two answers for
            // one object.
            if (parent >= 0) p->Fail("an object listed under \"children\" has its parent already");
            parentPath = p->String();
            if (parentPath->empty()) p->Expected("the path of an object of this file");
        }
        // Kept as an index, not a reference: reading the children grows desc_.objects, which can
        // move its elements.
        int self = static_cast<int>(desc_.objects.size());
        desc_.objects.push_back(std::move(o));
        // Pushed for every object, with or without a path, so that parentPaths_ and desc_.objects
        // keep the same indices for Link.
        parentPaths_.push_back(parentPath);
        if (auto list = f.Find("components")) {
            size_t n = list->ListSize();
            for (size_t i = 0; i < n; ++i)
                ReadComponent(
                    Value(list->json()[i], list->path() + "[" + std::to_string(i) + "]", checker_),
                    self);
        }
        if (auto kids = f.Find("children")) {
            size_t n = kids->ListSize();
            for (size_t i = 0; i < n; ++i)
                ReadObject(
                    Value(kids->json()[i], kids->path() + "[" + std::to_string(i) + "]", checker_),
                    self);
        }
    }

    // Parents given by path, then every object's path (unique within the file).
    void Link() {
        // Places objects in repeated passes, because a parent may stand later in the file than its
        // child. With "Button" (parent "Machine") first and "Machine" second, pass one places only
        // Machine, pass two places Machine/Button, and pass three finds nothing new and ends the
        // loop.
        auto& objects = desc_.objects;
        std::unordered_map<std::string, int> byPath;
        std::vector<bool> placed(objects.size(), false);
        for (bool progress = true; progress;) {
            progress = false;
            for (size_t i = 0; i < objects.size(); ++i) {
                if (placed[i]) continue;
                ObjectDesc& o = objects[i];
                if (parentPaths_[i]) {
                    auto it = byPath.find(*parentPaths_[i]);
                    if (it == byPath.end()) continue;
                    o.parent = it->second;
                    // Cleared once resolved, so that a path still set after the loop marks a
                    // parent that was never found.
                    parentPaths_[i].reset();
                }
                // A nested child waits for its parent, whose path it needs as a prefix.
                if (o.parent >= 0 && !placed[static_cast<size_t>(o.parent)]) continue;
                o.path = o.parent >= 0 ? objects[static_cast<size_t>(o.parent)].path + "/" + o.name
                                       : o.name;
                if (!byPath.emplace(o.path, static_cast<int>(i)).second)
                    checker_.Fail(o.jsonPath + ".name",
                                  "a second object at \"" + o.path +
                                      "\"; objects under one parent need different names");
                placed[i] = progress = true;
            }
        }
        // An object left unplaced has an unresolved path itself or sits below one that has, so
        // this check catches each of them. Cycles end here too: an object whose parent lies inside
        // itself waits for a path that is never made.
        for (size_t i = 0; i < objects.size(); ++i)
            if (parentPaths_[i])
                checker_.Fail(objects[i].jsonPath + ".parent",
                              "no object \"" + *parentPaths_[i] +
                                  "\" in this file (or it lies inside this object)");
        // Runs by ascending index, so each child list is in file order, also where nested children
        // and children joined by path are mixed.
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].parent >= 0)
                objects[static_cast<size_t>(objects[i].parent)].children.push_back(
                    static_cast<int>(i));
    }

    SceneDesc& desc() { return desc_; }

  private:
    void ReadComponent(const Value& v, int self) {
        if (!v.json().is_object()) v.Expected("a component {\"type\": ..., fields}");
        // Presence is tested before indexing, because the JSON library's operator[] does not
        // report an absent key as a field error.
        if (!v.json().contains("type")) checker_.Fail(v.path() + ".type", "missing required field");
        Value type(v.json()["type"], v.path() + ".type", checker_);
        std::string name = type.String();
        const auto& readers = Readers();
        auto it = readers.find(name);
        if (it == readers.end()) {
            std::string known;
            for (const auto& [k, r] : readers)
                known += (known.empty() ? "" : ", ") + k;
            type.Fail("unknown component type \"" + name + "\" (known: " + known + ")");
        }
        bool enabled = true;
        if (v.json().contains("enabled"))
            enabled = Value(v.json()["enabled"], v.path() + ".enabled", checker_).Bool();
        // "type" and "enabled" are handled here for every component, so they are passed apart from
        // the fields the reader itself declares.
        Fields f(v, it->second.fields, it->second.codeFields, {"type", "enabled"});
        ComponentPlan plan = it->second.read(f, self);
        plan.jsonPath = v.path();
        if (!enabled) {
            // Wraps the reader's own configure step, so the component is switched off last and
            // nothing set during configuration can turn it on again.
            plan.configure = [inner = std::move(plan.configure)](platform::Component& c,
                                                                 const BuildContext& b) {
                inner(c, b);
                c.enabled = false;
            };
        }
        desc_.objects[static_cast<size_t>(self)].components.push_back(std::move(plan));
    }

    Checker& checker_;
    SceneDesc desc_;
    std::vector<std::optional<std::string>> parentPaths_;
};

}  // namespace

// Components that check their own configuration (the machines) are built into a scratch engine,
// inside a batch that never closes, so their Validate() sees real objects and no set-up runs.
// The rule then lives once, in the machine, and the file still names the field.
static void RunOwnChecks(const SceneDesc& desc) {
    // Building a whole scene just for checking is skipped when no component brings a check of its
    // own.
    bool any = false;
    for (const ObjectDesc& o : desc.objects)
        for (const ComponentPlan& p : o.components)
            any = any || bool(p.validate);
    if (!any) return;
    platform::Engine scratch;
    scratch.BeginBatch();
    std::vector<platform::SceneObject*> made = desc.Build(scratch);
    for (size_t i = 0; i < desc.objects.size(); ++i) {
        const auto& plans = desc.objects[i].components;
        const auto& built = made[i]->Components();
        // Pairs plan k with component k, which rests on Build creating an object's components in
        // plan order.
        for (size_t k = 0; k < plans.size() && k < built.size(); ++k) {
            if (!plans[k].validate) continue;
            std::vector<std::string> errors = plans[k].validate(*built[k]);
            if (!errors.empty())
                throw SceneError(desc.file + ": " + plans[k].jsonPath + "." + errors[0]);
        }
    }
}

static std::shared_ptr<const SceneDesc> ReadParsed(const Json& json, const std::string& shown,
                                                   platform::Assets& assets,
                                                   std::shared_ptr<TemplateCache> templates,
                                                   bool isTemplate) {
    Checker checker(shown, assets, std::move(templates));
    FileReader reader(checker);
    Value top(json, "", checker);
    if (isTemplate) {
        Fields f(top, {"object"});
        // A template has a single top object, and it is read first, so it gets index 0;
        // MakeTemplate depends on that.
        reader.ReadObject(f.Get("object"), -1);
    } else {
        Fields f(top, {"objects"});
        Value list = f.Get("objects");
        size_t n = list.ListSize();
        if (n == 0) list.Fail("a scene needs at least one object");
        for (size_t i = 0; i < n; ++i)
            reader.ReadObject(Value(list.json()[i], "objects[" + std::to_string(i) + "]", checker),
                              -1);
    }
    // The order matters: Link sets paths, parents and child lists, Resolve works on the linked
    // description, and RunOwnChecks builds it and uses desc.file in its messages. The description
    // is moved out only after that, so reader must not be used again.
    reader.Link();
    SceneDesc& desc = reader.desc();
    desc.file = shown;
    checker.Resolve(desc);
    RunOwnChecks(desc);
    return std::make_shared<const SceneDesc>(std::move(desc));
}

std::shared_ptr<const SceneDesc> ReadSceneFile(const fs::path& file, platform::Assets& assets,
                                               std::string shownAs,
                                               std::shared_ptr<TemplateCache> templates) {
    if (shownAs.empty()) shownAs = file.generic_string();
    return ReadParsed(ParseFile(file, shownAs), shownAs, assets, std::move(templates), false);
}

std::shared_ptr<const SceneDesc> ReadTemplateFile(const std::string& relativePath,
                                                  platform::Assets& assets,
                                                  std::shared_ptr<TemplateCache> templates) {
    std::string shown = ShownName(assets.Root(), relativePath);
    fs::path full;
    // Translated so that a bad asset path reaches callers as the same SceneError as a bad file,
    // with the shown name in front.
    try {
        full = assets.Resolve(relativePath);
    } catch (const platform::AssetError& e) {
        throw SceneError(shown + ": " + e.what());
    }
    return ReadParsed(ParseFile(full, shown), shown, assets, std::move(templates), true);
}

std::shared_ptr<const SceneDesc> ReadFile(const fs::path& file, platform::Assets& assets,
                                          std::string shownAs,
                                          std::shared_ptr<TemplateCache> templates) {
    if (shownAs.empty()) shownAs = file.generic_string();
    Json json = ParseFile(file, shownAs);
    // The type is tested first, so a top level that is a list or a plain value goes down the scene
    // path and is refused by the checks there.
    bool isTemplate = json.is_object() && json.contains("object");
    return ReadParsed(json, shownAs, assets, std::move(templates), isTemplate);
}

// --- building ------------------------------------------------------------------------------------

std::vector<platform::SceneObject*> SceneDesc::Build(platform::Engine& engine) const {
    // Holds non-owning pointers with made[i] belonging to objects[i]; each later step relies on
    // that match. All objects exist before the first link, since a parent can have a higher index
    // than its child.
    std::vector<platform::SceneObject*> made;
    made.reserve(objects.size());
    for (const ObjectDesc& o : objects) {
        platform::SceneObject* obj = engine.CreateObject(o.name).get();
        obj->tag = o.tag;
        made.push_back(obj);
    }
    // Children join their parents in file order, so "child 0..4" of a line object is as written.
    for (size_t i = 0; i < objects.size(); ++i)
        for (int c : objects[i].children)
            made[static_cast<size_t>(c)]->SetParent(made[i], false);
    // Written after parenting, so the file's local values stand whatever SetParent did to the
    // transform.
    for (size_t i = 0; i < objects.size(); ++i) {
        auto& t = made[i]->transform;
        t.localPosition = objects[i].position;
        t.localRotation = objects[i].rotation;
        t.localScale = objects[i].scale;
    }
    // Every component is created before any is configured, because a configure step may look up a
    // component on an object that comes later in the file.
    std::vector<std::pair<platform::Component*, const ComponentPlan*>> components;
    for (size_t i = 0; i < objects.size(); ++i)
        for (const ComponentPlan& p : objects[i].components)
            components.emplace_back(&p.create(*made[i]), &p);
    BuildContext context(engine, made, references);
    for (auto& [component, plan] : components)
        plan->configure(*component, context);
    // Deactivation comes last, so components are created and configured while the objects are
    // still active.
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i].active) made[i]->SetActive(false);
    return made;
}

platform::SceneBuilder MakeBuilder(std::shared_ptr<const SceneDesc> desc) {
    // The builder shares ownership of the description, which Build leaves unchanged, so it can run
    // many times and outlive the caller's pointer.
    return [desc = std::move(desc)](platform::Engine& engine) { desc->Build(engine); };
}

platform::ObjectTemplate MakeTemplate(std::shared_ptr<const SceneDesc> desc) {
    return [desc = std::move(desc)](platform::Engine& engine) -> platform::ObjectRef {
        // The first object is the template's root. The list cannot be empty, since reading a
        // template either stores that object or throws.
        return desc->Build(engine).front()->ref();
    };
}

platform::ObjectTemplate LoadTemplate(const std::string& relativePath, platform::Assets& assets) {
    return MakeTemplate(ReadTemplateFile(relativePath, assets));
}

// --- scene files ---------------------------------------------------------------------------------

void InstallSceneFiles(platform::Engine& engine, const fs::path& assetsRoot) {
    // The resolver captures the engine by reference but copies assetsRoot, so the engine has to
    // stay at its address while the resolver is in use.
    engine.SetSceneResolver(
        [&engine, assetsRoot](const std::string& name) -> std::optional<platform::SceneBuilder> {
            // A scene name is a file stem: anything that could walk elsewhere is no scene.
            if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
                name == "..")
                return std::nullopt;
            std::string rel = "scenes/" + name + ".json";
            fs::path file = assetsRoot / rel;
            std::error_code ec;
            // A missing file, or one whose status cannot be read, means "no such scene"; a file
            // that exists but is bad throws SceneError instead. Each call reads and checks the
            // file anew.
            if (!fs::is_regular_file(file, ec)) return std::nullopt;
            return MakeBuilder(ReadSceneFile(file, engine.assets(), ShownName(assetsRoot, rel)));
        });
}

std::vector<common::LevelInfo> LobbyMachines(const fs::path& assetsRoot) {
    const std::string relative = "scenes/Lobby.json";
    std::error_code ec;
    if (!fs::exists(assetsRoot / relative, ec)) return {};
    platform::Assets assets(assetsRoot);
    const std::shared_ptr<const SceneDesc> desc =
        ReadSceneFile(assetsRoot / relative, assets, ShownName(assetsRoot, relative));
    // Built into a scratch engine inside a batch that never closes, as the own checks are: the
    // lobby's list as configured, and no set-up runs.
    platform::Engine scratch;
    scratch.BeginBatch();
    std::vector<common::LevelInfo> out;
    // Goes through all built objects, inactive ones included, and appends the slots of each lobby
    // in file order. The entries are copied into out, so they remain after the scratch engine is
    // gone.
    for (platform::SceneObject* o : desc->Build(scratch))
        if (const auto* lobby = o->GetComponent<lobby::Lobby>())
            out.insert(out.end(), lobby->slotData.begin(), lobby->slotData.end());
    return out;
}

std::vector<fs::path> ShippedFiles(const fs::path& assetsRoot) {
    std::vector<fs::path> out;
    for (const char* folder : {"scenes", "templates"}) {
        std::vector<fs::path> group;
        // With an error code, a folder that cannot be opened yields an empty iteration instead of
        // an exception, so a missing "templates" folder just adds no files.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(assetsRoot / folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") group.push_back(e.path());
        // Directory order is unspecified, so each group is sorted by itself; sorting before the
        // append keeps scenes ahead of templates.
        std::sort(group.begin(), group.end());
        out.insert(out.end(), group.begin(), group.end());
    }
    return out;
}

}  // namespace scenes
