#pragma once
// The component readers, by the type name a scene file gives ("SpriteView", "VegasSlots"). Each
// reader sits next to its field list; the registry is filled explicitly, in one place, so nothing
// depends on the order in which static libraries are linked.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/field_table.h"
#include "scenes/fields.h"
#include "scenes/scene_desc.h"

namespace scenes {

struct ComponentReader {
    std::vector<std::string_view> fields;      ///< what the scene may set
    std::vector<std::string_view> codeFields;  ///< what only the game sets (named in messages)
    /// Reads and checks the fields; `self` is the index of the component's object in its file.
    std::function<ComponentPlan(const Fields& fields, int self)> read;
};

using ReaderRegistry = std::map<std::string, ComponentReader, std::less<>>;

/// The reader of a component whose fields are all in its table. The table must outlive the
/// registry (tables are constants of the readers' files). `alsoCheck(fields, self)` runs after the
/// table's rows: checks of the component against its object or the file (a late check through
/// the checker), which no single field makes.
template <class C>
ComponentReader ReaderOf(std::string type, const FieldTable<C>& table,
                         std::function<void(const Fields&, int)> alsoCheck = {}) {
    return {table.SceneNames(), table.GameNames(),
            [type, &table, alsoCheck](const Fields& f, int self) {
                ComponentPlan plan = Plan<C>(type, table.Read(f));
                if (alsoCheck) alsoCheck(f, self);
                return plan;
            }};
}

/// The same for a component that checks its configuration as a whole (`C::Validate()`).
template <class C>
ComponentReader ValidatedReaderOf(std::string type, const FieldTable<C>& table,
                                  std::function<void(const Fields&, int)> alsoCheck = {}) {
    return {table.SceneNames(), table.GameNames(),
            [type, &table, alsoCheck](const Fields& f, int self) {
                ComponentPlan plan = ValidatedPlan<C>(type, table.Read(f));
                if (alsoCheck) alsoCheck(f, self);
                return plan;
            }};
}

/// Every component a scene file can name.
const ReaderRegistry& Readers();

// Each group of readers lives in its own file.
void AddPlatformReaders(ReaderRegistry& registry);
void AddProfileReaders(ReaderRegistry& registry);
void AddMachineReaders(ReaderRegistry& registry);
void AddLobbyReaders(ReaderRegistry& registry);
void AddAdsReaders(ReaderRegistry& registry);

}  // namespace scenes
