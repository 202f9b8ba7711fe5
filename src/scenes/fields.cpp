/*
 * Turns JSON values into checked game values, and the first fault into a SceneError. A Fields
 * first rejects keys that are not declared, then hands out a Value per key; the Value's reader
 * tests type and range before converting. Links to objects cannot be settled while reading, so
 * they are queued in the Checker under a number, and Checker::Resolve must run once the object
 * list is complete. Templates are read through a cache that the checkers of one run share. Code
 * after a call to Fail or Expected relies on neither of them returning.
 */
#include "scenes/fields.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "rules/config_bounds.h"
#include "scenes/scene_loader.h"

namespace scenes {

namespace fs = std::filesystem;

// An object at the top is only named; an object inside a list shows as {...}. The list [1,[2]] is
// put together as "[", "1", ",", "[", "2", "]", "]".
std::string Shown(const Json& value) {
    constexpr size_t kLength = 60;
    if (value.is_object()) return "an object";
    // Lists are walked with a stack of open lists, not by recursion, and only until the text is
    // long enough; a text is cut before it is quoted.
    auto quoted = [](const Json& v) {
        if (!v.is_string()) return v.dump();
        const std::string& text = v.get_ref<const std::string&>();
        // A cut at 60 bytes can split a UTF-8 character, and dump would throw on that without the
        // replace handler. Such a text is over 60 bytes once quoted, so the final cut below drops
        // its tail, replacement mark included.
        return Json(text.substr(0, kLength)).dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    std::string out;
    // Each entry is a list still being written and the index of its next element. Deep nesting
    // grows this vector instead of the call stack.
    std::vector<std::pair<const Json*, size_t>> open;
    // Null means no value is waiting, so the innermost open list supplies the next step.
    const Json* next = &value;
    while (out.size() <= kLength) {
        if (next) {
            if (next->is_array()) {
                out += '[';
                open.emplace_back(next, 0);
            } else {
                out += next->is_object() ? "{...}" : quoted(*next);
            }
            next = nullptr;
        } else if (open.empty()) {
            break;
        } else if (auto& [list, i] = open.back(); i == list->size()) {
            out += ']';
            open.pop_back();
        } else {
            if (i > 0) out += ',';
            // The index moves on before the element is written, so the walk resumes behind it
            // after a nested list closes.
            next = &(*list)[i++];
        }
    }
    if (out.size() > kLength) {
        // 57 bytes plus the three dots make 60. UTF-8 continuation bytes have the form 10xxxxxx,
        // so the cut steps back to the first byte of a character and leaves that character out
        // whole.
        size_t cut = kLength - 3;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a character
        out = out.substr(0, cut) + "...";
    }
    return out;
}

// The stream's default of six significant digits keeps messages short: 0.5 stays 0.5, while
// 1234567 shows as 1.23457e+06.
static std::string Number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

static std::string Join(const std::vector<std::string_view>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) s += ", ";
        s += names[i];
    }
    return s;
}

// Edit distance, for the "did you mean" of a mistyped field name.
static size_t Distance(std::string_view a, std::string_view b) {
    // One row of the usual table is enough: before round i, row[j] is the distance from the first
    // i - 1 characters of a to the first j of b. "dept" against "depth" gives 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the upper left neighbour, which the next line overwrites.
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The three choices are dropping a character of a, adding one of b, or replacing one,
            // which is free when the two differ only in case.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// --- Value ---------------------------------------------------------------------------------------

void Value::Fail(const std::string& what) const {
    checker_->Fail(path_, what);
}

void Value::Expected(const std::string& what) const {
    Fail("expected " + what + ", got " + Shown(*json_));
}

// Both ends are inclusive and an unset end never fails. Expected throws, so only the first fitting
// message is used: 2 against Between(0, 1) gives "expected a number from 0 to 1, got 2".
static void CheckLimits(const Value& v, double x, const Limits& l) {
    bool low = l.min && x < *l.min, high = l.max && x > *l.max;
    if (!low && !high) return;
    if (!l.what.empty()) v.Expected(l.what);
    if (l.min && l.max) v.Expected("a number from " + Number(*l.min) + " to " + Number(*l.max));
    if (l.min) v.Expected("at least " + Number(*l.min));
    v.Expected("at most " + Number(*l.max));
}

float Value::Float(const Limits& limits) const {
    if (!json_->is_number()) Expected("a number");
    double x = json_->get<double>();
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max())
        Expected("a number within float range");
    // The limits are compared with the double, before rounding to float: 1.00000001 fails a
    // maximum of 1 although it would round to 1.0f.
    CheckLimits(*this, x, limits);
    return static_cast<float>(x);
}

int Value::Int(const Limits& limits) const {
    if (!json_->is_number()) Expected("an integer");
    double x = json_->get<double>();
    // A whole number written with a fraction part passes, so 3.0 reads as 3 and 3.5 fails.
    if (json_->is_number_float() && x != std::floor(x)) Expected("an integer");
    // Must come before the cast, since converting a double outside the range of int is undefined.
    // A double holds every 32-bit integer exactly.
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        Expected("a 32-bit integer");
    CheckLimits(*this, x, limits);
    return static_cast<int>(x);
}

bool Value::Bool() const {
    if (!json_->is_boolean()) Expected("true or false");
    return json_->get<bool>();
}

std::string Value::String() const {
    if (!json_->is_string()) Expected("a text");
    return json_->get<std::string>();
}

// Checks the length before the elements, so callers may index up to min without another test.
static bool NumberList(const Json& j, size_t min, size_t max) {
    if (!j.is_array() || j.size() < min || j.size() > max) return false;
    for (const auto& e : j)
        if (!e.is_number() || !std::isfinite(e.get<double>())) return false;
    return true;
}

platform::Vec2 Value::Vec2() const {
    if (!NumberList(*json_, 2, 2)) Expected("[x, y]");
    return {(*json_)[0].get<float>(), (*json_)[1].get<float>()};
}

platform::Vec3 Value::Vec3() const {
    if (!NumberList(*json_, 2, 3)) Expected("[x, y, z]");
    float z = json_->size() == 3 ? (*json_)[2].get<float>() : 0.0f;
    return {(*json_)[0].get<float>(), (*json_)[1].get<float>(), z};
}

platform::Color Value::Color() const {
    bool ok = NumberList(*json_, 3, 4);
    if (ok)
        for (const auto& e : *json_)
            ok = ok && e.get<double>() >= 0 && e.get<double>() <= 1;
    if (!ok) Expected("[r, g, b] or [r, g, b, a] with channels from 0 to 1");
    // A colour without a fourth channel is opaque.
    float a = json_->size() == 4 ? (*json_)[3].get<float>() : 1.0f;
    return {(*json_)[0].get<float>(), (*json_)[1].get<float>(), (*json_)[2].get<float>(), a};
}

// The match is exact, including case. Values that are not texts and unknown names share the one
// message at the end.
int Value::EnumIndex(const std::vector<std::string_view>& names) const {
    if (json_->is_string()) {
        const auto& s = json_->get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == s) return static_cast<int>(i);
    }
    Expected("one of " + Join(names));
}

// An asset path must stay inside the assets folder and name an existing file.
static std::string AssetPath(const Value& v, const char* what) {
    if (!v.json().is_string() || v.json().get_ref<const std::string&>().empty())
        v.Expected(std::string("the path of ") + what + " relative to assets/");
    // Not empty after the check above, which the calls to front() below depend on.
    std::string rel = v.json().get<std::string>();
    fs::path p(rel);
    // The leading slashes are tested separately because a path such as "/x" has no drive and does
    // not count as absolute on Windows.
    bool leaves = p.is_absolute() || rel.front() == '/' || rel.front() == '\\';
    // Any ".." part is refused, even in "a/../b.png", which would end up inside the folder again.
    for (const auto& part : p)
        leaves = leaves || part == "..";
    if (leaves) v.Fail("\"" + rel + "\" leaves the assets folder; give a path relative to assets/");
    std::string why;
    try {
        fs::path full = v.checker().assets().Resolve(rel);
        // With an error code the test gives false instead of throwing, so a missing file, a folder
        // and an unreadable path all end as "not found".
        std::error_code ec;
        if (!fs::is_regular_file(full, ec))
            v.Fail(std::string(what) + " \"" + rel + "\" not found");
    } catch (const platform::AssetError& e) {
        why = e.what();
    }
    if (!why.empty()) v.Fail(why);
    // The path goes back as written, not resolved; the loaders take it in this form and the
    // template cache uses it as its key.
    return rel;
}

// Reached by pictures, sounds and fonts alike: the path is checked first, then an AssetError from
// the load itself is reported again with the file and JSON path of the value.
template <class Load>
static auto LoadAsset(const Value& v, const char* what, Load load) {
    std::string rel = AssetPath(v, what);
    std::string why;
    try {
        return load(v.checker().assets(), rel);
    } catch (const platform::AssetError& e) {
        why = e.what();
    }
    v.Fail(why);
}

platform::TextureRef Value::Texture() const {
    return LoadAsset(*this, "picture",
                     [](platform::Assets& a, const std::string& r) { return a.LoadTexture(r); });
}

platform::AudioClipRef Value::Clip() const {
    return LoadAsset(*this, "sound",
                     [](platform::Assets& a, const std::string& r) { return a.LoadClip(r); });
}

platform::FontRef Value::Font() const {
    return LoadAsset(*this, "font",
                     [](platform::Assets& a, const std::string& r) { return a.LoadFont(r); });
}

platform::ShaderRef Value::Shader() const {
    if (!json_->is_string() || json_->get_ref<const std::string&>().empty())
        Expected("a shader name");
    return checker_->assets().LoadShader(json_->get<std::string>());
}

platform::ObjectTemplate Value::Template() const {
    return MakeTemplate(TemplateDesc());
}

std::shared_ptr<const SceneDesc> Value::TemplateDesc() const {
    std::string rel = AssetPath(*this, "template");
    if (fs::path(rel).extension() != ".json")
        Fail("\"" + rel + "\" is not a template (.json) file");
    auto& cache = *checker_->templates();
    // Finished templates are looked up first, so a second use shares the same description and does
    // not count against the limit again.
    if (auto it = cache.done.find(rel); it != cache.done.end()) return it->second;
    // Templates still being read form a stack. If A contains B and B contains A, the stack holds A
    // and B when A is asked for again, and the read stops here instead of recursing without end.
    if (std::find(cache.reading.begin(), cache.reading.end(), rel) != cache.reading.end())
        Fail("template \"" + rel + "\" contains itself");
    // Open templates count too, which also bounds how deep a chain of nested templates can go.
    if (cache.done.size() + cache.reading.size() >= common::bounds::kMaxTemplates)
        Fail("more than " + std::to_string(common::bounds::kMaxTemplates) +
             " template files in one run");
    // Must be pushed before the read, because nested templates check this same stack.
    cache.reading.push_back(rel);
    std::shared_ptr<const SceneDesc> t;
    try {
        t = ReadTemplateFile(rel, checker_->assets(), checker_->templates());
    } catch (...) {
        // Each nested read removes its own entry on success and on failure, so the last entry is
        // this template. A failed one is not stored as done.
        cache.reading.pop_back();
        throw;
    }
    cache.reading.pop_back();
    cache.done[rel] = t;
    return t;
}

// Takes "path" or {"object": "path"}; for the second form the noted JSON path gains ".object" so
// that later messages point at the text itself. The link holds only a reference number, which has
// no object index until Checker::Resolve has run.
ObjectLink Value::Object(ObjectNeeds needs) const {
    const Json* p = json_;
    std::string at = path_;
    if (json_->is_object() && json_->size() == 1 && json_->contains("object")) {
        p = &(*json_)["object"];
        at += ".object";
    }
    if (!p->is_string() || p->get_ref<const std::string&>().empty())
        Expected("the path of an object of this file, like \"Machine/SpinButton\"");
    return ObjectLink{checker_->AddReference(p->get<std::string>(), at, std::move(needs))};
}

int Value::ComponentObject(const std::string& type, ObjectNeeds needs) const {
    // In front of the caller's own needs, so a missing component of the linked type is the first
    // thing reported.
    needs.components.insert(needs.components.begin(), type);
    return Object(std::move(needs)).ref;
}

Fields Value::Record(std::initializer_list<std::string_view> fields,
                     std::initializer_list<std::string_view> codeFields) const {
    return Fields(*this, fields, codeFields);
}

void Value::CheckList(size_t minCount, std::optional<size_t> exactCount) const {
    if (!json_->is_array()) Expected("a list");
    if (exactCount && json_->size() != *exactCount)
        Fail("expected " + std::to_string(*exactCount) + " entries, got " +
             std::to_string(json_->size()));
    if (json_->size() < minCount)
        Fail("expected at least " + std::to_string(minCount) + " entries, got " +
             std::to_string(json_->size()));
}

// --- Fields --------------------------------------------------------------------------------------

static std::string Child(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// The field names are kept as views, so their text must outlive this object. The parameter is
// moved from, hence the body reads fields_.
Fields::Fields(const Value& value, std::vector<std::string_view> fields,
               std::vector<std::string_view> codeFields, std::vector<std::string_view> ignored)
    : self_(value), fields_(std::move(fields)) {
    const Json& j = value.json();
    if (!j.is_object()) value.Expected("an object { \"field\": value, ... }");
    auto has = [](const std::vector<std::string_view>& v, std::string_view k) {
        return std::find(v.begin(), v.end(), k) != v.end();
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key.rfind("//", 0) == 0 || has(fields_, key) || has(ignored, key)) continue;
        std::string at = Child(value.path(), key);
        // Tested before the spelling hint, so a field of the game gets its own message and not a
        // suggestion.
        if (has(codeFields, key))
            value.checker().Fail(at, "is set by the game at run time, not by the scene");
        std::string_view best;
        // Only names at most two edits away are suggested, and the earliest declared wins a tie.
        // "dept" suggests "depth"; a key close to nothing gets the whole field list.
        size_t bestDistance = 3;
        for (auto f : fields_) {
            size_t d = Distance(key, f);
            if (d < bestDistance) bestDistance = d, best = f;
        }
        std::string hint = best.empty() ? (fields_.empty() ? " (this takes no fields)"
                                                           : " (fields: " + Join(fields_) + ")")
                                        : "; did you mean \"" + std::string(best) + "\"?";
        value.checker().Fail(at, "unknown field" + hint);
    }
}

// A logic_error and not a SceneError: the mistake is in the reader's field list, not in the scene
// file, and it shows even when the file lacks the field.
void Fields::CheckDeclared(std::string_view key) const {
    if (std::find(fields_.begin(), fields_.end(), key) == fields_.end())
        throw std::logic_error("scene reader asks for undeclared field " + std::string(key));
}

bool Fields::Has(std::string_view key) const {
    CheckDeclared(key);
    return self_.json().contains(key);
}

// A field written as null counts as present, so its reader rejects it instead of the fallback
// being used.
std::optional<Value> Fields::Find(std::string_view key) const {
    if (!Has(key)) return std::nullopt;
    // The const operator[] of the JSON library needs an existing key, which Has has just
    // established.
    return Value(self_.json()[std::string(key)], Child(self_.path(), key), self_.checker());
}

Value Fields::Get(std::string_view key) const {
    auto v = Find(key);
    if (!v) self_.checker().Fail(Child(self_.path(), key), "missing required field");
    return *v;
}

// The limits apply only to a value from the file; the fallback is returned unchecked. The
// shorthands below follow the same pattern, and the asset ones give null for an absent field.
float Fields::Float(std::string_view key, float fallback, const Limits& l) const {
    auto v = Find(key);
    return v ? v->Float(l) : fallback;
}
int Fields::Int(std::string_view key, int fallback, const Limits& l) const {
    auto v = Find(key);
    return v ? v->Int(l) : fallback;
}
bool Fields::Bool(std::string_view key, bool fallback) const {
    auto v = Find(key);
    return v ? v->Bool() : fallback;
}
std::string Fields::String(std::string_view key, std::string fallback) const {
    auto v = Find(key);
    return v ? v->String() : fallback;
}
platform::Vec2 Fields::Vec2(std::string_view key, platform::Vec2 fallback) const {
    auto v = Find(key);
    return v ? v->Vec2() : fallback;
}
platform::Vec3 Fields::Vec3(std::string_view key, platform::Vec3 fallback) const {
    auto v = Find(key);
    return v ? v->Vec3() : fallback;
}
platform::Color Fields::Color(std::string_view key, platform::Color fallback) const {
    auto v = Find(key);
    return v ? v->Color() : fallback;
}
platform::TextureRef Fields::Texture(std::string_view key) const {
    auto v = Find(key);
    return v ? v->Texture() : nullptr;
}
platform::AudioClipRef Fields::Clip(std::string_view key) const {
    auto v = Find(key);
    return v ? v->Clip() : nullptr;
}
platform::FontRef Fields::Font(std::string_view key) const {
    auto v = Find(key);
    return v ? v->Font() : nullptr;
}
platform::ShaderRef Fields::Shader(std::string_view key) const {
    auto v = Find(key);
    return v ? v->Shader() : nullptr;
}
// An absent field notes no reference, so Resolve has nothing to match for it.
ObjectLink Fields::Object(std::string_view key, ObjectNeeds needs) const {
    auto v = Find(key);
    return v ? v->Object(std::move(needs)) : ObjectLink{};
}

// --- Checker -------------------------------------------------------------------------------------

Checker::Checker(std::string file, platform::Assets& assets,
                 std::shared_ptr<TemplateCache> templates)
    : file_(std::move(file)), assets_(assets), templates_(std::move(templates)) {
    // Tests the member because the parameter has been moved from. TemplateDesc dereferences the
    // cache without a check, so it must never be null.
    if (!templates_) templates_ = std::make_shared<TemplateCache>();
}

void Checker::Fail(const std::string& path, const std::string& what) const {
    throw SceneError(file_ + ": " + (path.empty() ? "" : path + ": ") + what);
}

int Checker::AddReference(std::string objectPath, std::string jsonPath, ObjectNeeds needs) {
    references_.push_back(Reference{std::move(objectPath), std::move(jsonPath), std::move(needs)});
    // The number is the position in references_, and Resolve stores its result at the same
    // position in desc.references.
    return static_cast<int>(references_.size() - 1);
}

void Checker::Resolve(SceneDesc& desc) {
    std::unordered_map<std::string, int> byPath;
    // emplace keeps the first entry, so if two objects share a path, links go to the earlier one.
    for (size_t i = 0; i < desc.objects.size(); ++i)
        byPath.emplace(desc.objects[i].path, static_cast<int>(i));
    // -1 marks a reference not matched yet; no such entry is left once the loop finishes without
    // throwing.
    desc.references.assign(references_.size(), -1);
    for (size_t r = 0; r < references_.size(); ++r) {
        const Reference& ref = references_[r];
        auto it = byPath.find(ref.objectPath);
        if (it == byPath.end())
            Fail(ref.jsonPath, "no object \"" + ref.objectPath + "\" in this file");
        const ObjectDesc& o = desc.objects[static_cast<size_t>(it->second)];
        std::string why = ref.needs.why.empty() ? "" : " (" + ref.needs.why + ")";
        for (const auto& type : ref.needs.components)
            if (!o.Has(type))
                Fail(ref.jsonPath, "object \"" + o.path + "\" carries no " + type + why);
        // Runs after the component tests, so a check may count on the listed components being
        // there.
        if (ref.needs.check) {
            std::string wrong = ref.needs.check(desc, o);
            if (!wrong.empty()) Fail(ref.jsonPath, "object \"" + o.path + "\" " + wrong + why);
        }
        desc.references[r] = it->second;
    }
    // Has to follow the whole loop, as Target reads desc.references and a late check may follow
    // any link.
    for (const auto& check : late_)
        check(desc);
}

}  // namespace scenes
