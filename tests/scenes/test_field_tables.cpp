// Each component's fields are declared once, in its table; the reader's lists and the
// configuration of a built component come from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/assets.h"
#include "platform/headless/headless.h"
#include "platform/scene_view.h"
#include "scenes/field_table.h"
#include "scenes/reader_registry.h"

namespace {

using nlohmann::json;

// One set serves both loops, so a name fails at its second insertion whether it repeats within the
// scene's list, within the game's list or across the two.
TEST(FieldTables, NoComponentNamesAFieldTwiceOrAsBothTheScenesAndTheGames) {
    for (const auto& [type, reader] : scenes::Readers()) {
        std::set<std::string_view> seen;
        for (std::string_view n : reader.fields)
            EXPECT_TRUE(seen.insert(n).second)
                << type << " lists the scene field " << n << " twice";
        for (std::string_view n : reader.codeFields)
            EXPECT_TRUE(seen.insert(n).second)
                << type << "." << n << " is listed twice, or both as the scene's and the game's";
    }
}

// A component of the test's own with a base, to see rows, defaults and order at work.
struct Base : platform::Component {
    // The default 7 differs from the 3 and 1 the tests write, so a name row that ran before this
    // member was set would record "name after shared 7".
    int shared = 7;
};
struct Probe : Base {
    float speed = 2.5f;
    std::string name = "unset";
    std::vector<std::string> order;  // the order the rows set their members in
    bool busy = false;
};

const auto kBase = scenes::FieldTable<Base>().Scene("shared", &Base::shared,
                                                    scenes::field::Needed(scenes::field::Int()));

// Rows(kBase) comes first, which puts shared ahead of Probe's own rows both in SceneNames() and
// when the members are set. Moving it below the name row would change the text that row records.
const auto kProbe =
    scenes::FieldTable<Probe>()
        .Rows(kBase)
        .Scene("speed", &Probe::speed,
               scenes::field::Optional(scenes::field::Float(scenes::AtLeast(0))))
        .Scene("name",
               [](const scenes::Fields& f) -> scenes::FieldTable<Probe>::Configure {
                   // The field is read here, while the Fields are at hand; the returned function
                   // only stores the result. A file without a name gives "fallback", so the
                   // member's own "unset" is replaced even then.
                   std::string name = f.String("name", "fallback");
                   // name is captured by copy because the local string is gone once the outer
                   // lambda returns, before the configure step runs.
                   return [name](Probe& p, const scenes::BuildContext&) {
                       p.name = name;
                       p.order.push_back("name after shared " + std::to_string(p.shared));
                   };
               })
        .Game("busy", &Probe::busy);

struct Read {
    Probe probe;
    std::string error;
};

// Runs the whole path from JSON to configured component. A SceneError ends up as text in error,
// and an empty error means the probe was configured; other exceptions pass through to the test.
Read ReadProbe(const json& j) {
    platform::Assets assets(std::filesystem::path("no-assets-needed"));
    scenes::Checker checker("Probe.json", assets,
                            std::make_shared<scenes::Checker::TemplateCache>());
    Read out;
    try {
        // This path and the checker's file name form the start of each expected message, as in
        // "Probe.json: components[0].shared".
        scenes::Value v(j, "components[0]", checker);
        scenes::Fields f(v, kProbe.SceneNames(), kProbe.GameNames());
        auto configure = kProbe.Read(f);
        std::vector<platform::SceneObject*> objects;
        std::vector<int> references;
        platform::Headless h;
        configure(out.probe, scenes::BuildContext(h.engine(), objects, references));
    } catch (const scenes::SceneError& e) {
        out.error = e.what();
    }
    return out;
}

TEST(FieldTables, RowsSetTheirMembersInTableOrderAndAbsentOnesKeepTheirDefaults) {
    EXPECT_EQ(kProbe.SceneNames(), (std::vector<std::string_view>{"shared", "speed", "name"}));
    EXPECT_EQ(kProbe.GameNames(), (std::vector<std::string_view>{"busy"}));

    Read all = ReadProbe({{"shared", 3}, {"speed", 4}, {"name", "reel"}});
    ASSERT_EQ(all.error, "");
    EXPECT_EQ(all.probe.shared, 3);
    EXPECT_FLOAT_EQ(all.probe.speed, 4);
    EXPECT_EQ(all.probe.name, "reel");
    EXPECT_EQ(all.probe.order, (std::vector<std::string>{"name after shared 3"}));

    Read fewest = ReadProbe({{"shared", 1}});
    ASSERT_EQ(fewest.error, "");
    EXPECT_FLOAT_EQ(fewest.probe.speed, 2.5f);  // the member's own default
    EXPECT_EQ(fewest.probe.name, "fallback");   // a custom row decides its own
}

// Messages are compared whole, so a change in file name, path or wording fails here.
TEST(FieldTables, AFileIsToldWhatIsMissingWrongOrTheGamesOwn) {
    const struct {
        json file;
        std::string message;
    } cases[] = {
        {json{{"speed", 1}}, "Probe.json: components[0].shared: missing required field"},
        {json{{"shared", 1}, {"speed", -1}},
         "Probe.json: components[0].speed: expected at least 0, got -1"},
        {json{{"shared", 1}, {"busy", true}},
         "Probe.json: components[0].busy: is set by the game at run time, not by the scene"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadProbe(c.file).error, c.message) << c.file.dump();
}

}  // namespace
