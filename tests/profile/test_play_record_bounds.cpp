// A recall record read back from the store is bounded in what the recall panel draws: a scene
// name no longer than a scene file may hold, no more paid lines in a window than a machine may
// have. A record past them is no play (it is not shown); one at them reads.
#include <gtest/gtest.h>

#include <string>

#include "platform/log.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "rules/config_bounds.h"

namespace {

namespace bounds = common::bounds;

common::PlayRecord Play(size_t sceneLength, size_t paidLines) {
    common::PlayRecord p;
    p.id = 7;
    p.lines = 9;
    p.scene = std::string(sceneLength, 'S');
    common::PlayStep step{std::vector<int>(15, 0), {}, 0, 0};
    for (size_t i = 0; i < paidLines; ++i)
        step.lines.push_back(
            common::PaidLine{static_cast<int>(i % 9), {0, 1, 2, 3, 4}, 3, 1, false});
    p.steps.push_back(step);
    return p;
}

TEST(PlayRecordBounds, ARecordPastTheBoundsIsNoPlay) {
    const struct {
        const char* what;
        size_t sceneLength, paidLines;
        const char* field;  // nullptr: it reads
    } cases[] = {
        {"the longest scene name", bounds::kMaxTextLength, 1, nullptr},
        {"a scene name a character longer", bounds::kMaxTextLength + 1, 1, "scene: "},
        {"a megabyte of scene name", 1 << 20, 1, "scene: "},
        {"as many paid lines as a machine may have", 8, bounds::kMaxLines, nullptr},
        {"one paid line more", 8, bounds::kMaxLines + 1, "steps[0].lines: "},
        {"twelve thousand paid lines", 8, 12'000, "steps[0].lines: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = common::ToJson(Play(c.sceneLength, c.paidLines)).dump();
        if (!c.field) {
            EXPECT_EQ(common::ParsePlay(text).scene.size(), c.sceneLength);
            continue;
        }
        try {
            common::ParsePlay(text);
            ADD_FAILURE() << "read";
        } catch (const common::PlayRecordError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.field, 0), 0u) << e.what();
        }
    }
}

TEST(PlayRecordBounds, TheRecallLogShowsTheOthersAndSaysWhichIsNot) {
    auto store = platform::SettingsStore::OpenMemory();
    store->AppendRecord(common::kPlayLog, common::ToJson(Play(8, 2)).dump(), 100);
    store->AppendRecord(common::kPlayLog, common::ToJson(Play(1 << 20, 2)).dump(), 100);
    platform::LogCapture log;
    const auto shown = common::ReadHistory(*store);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].scene, "SSSSSSSS");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "is no play (scene: "));
}

}  // namespace
