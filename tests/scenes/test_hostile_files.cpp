// Files made to break the reader: numbers past double range, lists nested a hundred thousand
// deep, files past the size bound. Every command that reads a scene refuses them with the same
// one line (file, JSON path, what was expected) and exit status 1, and the game names the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/headless/headless.h"
#include "scene_fixture.h"
#include "scenes/scene_loader.h"
#include "support/slots_command.h"

namespace {

using nlohmann::json;
using scenes_test::SmallReelScene;

// The scene's text with the value of a marked field replaced by raw text.
std::string WithRaw(const std::function<void(json&)>& mark, const std::string& raw) {
    // Works on text because a json value cannot carry these inputs: 1e400 does not fit a double.
    // The mark function puts "@RAW@" where the raw text should go, and the text is swapped in
    // after the dump.
    json scene = SmallReelScene();
    mark(scene);
    std::string text = scene.dump();
    // The quotes belong to the marker, so "spinSpeed":"@RAW@" becomes "spinSpeed":1e400, a bare
    // number and not a string.
    const std::string marker = "\"@RAW@\"";
    // Replaces the first marker only. If the mark function set none, find gives npos and replace
    // throws out_of_range, so a faulty case cannot pass unnoticed.
    text.replace(text.find(marker), marker.size(), raw);
    return text;
}

json& Machine(json& s) {
    return s["objects"][1]["components"][2];
}

std::string Nested(size_t depth) {
    // Nested(2) gives "[[]]". Building it as text takes no recursion here, whatever the depth.
    return std::string(depth, '[') + std::string(depth, ']');
}

// The text is a function, so the large inputs are made when their test runs and not while the
// table is set up at program start.
struct HostileCase {
    const char* name;
    std::function<std::string()> text;
    std::string start;       // the message, after "<file>: ", starts with this
    std::string contains{};  // and holds this
};

// Each input passes one bound and is otherwise well formed. The oversized file, for example, is
// the good scene followed by 4 << 20 = 4194304 spaces, which JSON allows, so only its length can
// get it refused.
const HostileCase kCases[] = {
    {"a spin speed past double range",
     [] { return WithRaw([](json& s) { Machine(s)["spinSpeed"] = "@RAW@"; }, "1e400"); },
     "objects[1].components[2].spinSpeed: number out of range: expected a number within double "
     "range, got 1e400"},
    {"a position past double range",
     [] {
         return WithRaw([](json& s) { s["objects"][0]["position"] = {0, "@RAW@", 0}; }, "-1e400");
     },
     "objects[0].position[1]: number out of range: expected a number within double range, got "
     "-1e400"},
    {"an integer of 400 digits",
     [] {
         // A 1 and 399 zeros make 400 digits, or 10^399, while a double ends near 1.8 * 10^308.
         // The message quotes only the first digits.
         return WithRaw([](json& s) { Machine(s)["iconsPerReel"] = "@RAW@"; },
                        "1" + std::string(399, '0'));
     },
     "objects[1].components[2].iconsPerReel: number out of range: expected a number within "
     "double range, got 1000000000000000000000000000000000000..."},
    {"a field holding 100,000 nested lists",
     [] { return WithRaw([](json& s) { Machine(s)["spinSpeed"] = "@RAW@"; }, Nested(100'000)); },
     "objects[1].components[2].spinSpeed[0][0][0]",
     "[0]: lists and objects nested more than 64 levels deep"},
    {"a file of 100,000 nested lists", [] { return Nested(100'000); }, "[0][0][0][0]",
     "[0]: lists and objects nested more than 64 levels deep"},
    {"a file past 4 MiB", [] { return SmallReelScene().dump() + std::string(4 << 20, ' '); },
     "larger than 4194304 bytes; a scene or template file must be smaller"},
    {"a text past the bound",
     [] {
         json s = SmallReelScene();
         // Far over the 1024 characters a text may have.
         s["objects"][0]["tag"] = std::string(5000, 'x');
         return s.dump();
     },
     "objects[0].tag: a text of more than 1024 characters"},
    {"a list past the bound",
     [] {
         // Entries 0 to 1023 fill the 1024 allowed, so the error is reported at index 1024, the
         // first one too many, and not at the end of the list.
         json s = SmallReelScene();
         Machine(s)["betAmounts"] = json::array();
         for (int i = 0; i < 100'000; ++i)
             Machine(s)["betAmounts"].push_back(1);
         return s.dump();
     },
     "objects[1].components[2].betAmounts[1024]: a list of more than 1024 entries"},
    {"a strip of a billion symbols",
     [] {
         json s = SmallReelScene();
         Machine(s)["iconsPerReel"] = 1'000'000'000;
         return s.dump();
     },
     "objects[1].components[2].iconsPerReel: must be at most 1000, got 1000000000"},
    {"strips growing by a hundred million",
     [] {
         json s = SmallReelScene();
         // iconsPerReel keeps its good value of 4 here, so the growth from reel to reel must be
         // checked as well as the base length.
         Machine(s)["iconsPerReelDifference"] = 100'000'000;
         return s.dump();
     },
     "objects[1].components[2].iconsPerReelDifference: must keep the longest strip"},
    {"a multiplier of 2^64",
     [] {
         json s = SmallReelScene();
         // 2^64 is one more than the largest 64-bit unsigned integer, so it is written as a
         // double; the message prints it as 1.84467e+19.
         Machine(s)["iconInfo"][0]["xFive"] = 18446744073709551616.0;
         return s.dump();
     },
     "objects[1].components[2].iconInfo[0].xFive: must be a multiplier from 0 to 10000 line bets, "
     "got 1.84467e+19"},
    {"reels that never move",
     [] {
         json s = SmallReelScene();
         Machine(s)["spinSpeed"] = 0;
         return s.dump();
     },
     "objects[1].components[2].spinSpeed: must be above 0 (else the reels never arrive), got 0"},
    {"a name with a newline",
     [] {
         json s = SmallReelScene();
         // The name is echoed in the error, so its newline must come out as a backslash and an n,
         // or the message would break into two lines.
         Machine(s)["scatterObject"] = "Pan\nle";
         return s.dump();
     },
     "objects[1].components[2].scatterObject: no object \"Pan\\nle\" in this file"},
};

class HostileFiles : public testing::TestWithParam<HostileCase> {
  protected:
    support::ScratchDir dir_{"hostile"};
};

using CommandRun = support::SlotsRun;
using support::RunSlots;

TEST_P(HostileFiles, AreRefusedWithOneLineByEveryCommandAndTheGame) {
    const HostileCase& c = GetParam();
    const std::filesystem::path file = dir_ / "scenes" / "Broken.json";
    scenes_test::WriteFile(file, c.text());
    auto expectMessage = [&](const std::string& line, const std::string& shown) {
        EXPECT_NE(line.find(shown + ": " + c.start), std::string::npos)
            << "got: " << line << "\nwanted: " << shown << ": " << c.start;
        EXPECT_NE(line.find(c.contains), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    };

    for (const char* command : {"validate", "par", "sim"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, file.string()};
        if (std::string(command) == "sim") args.insert(args.end(), {"--spins", "10"});
        const CommandRun r = RunSlots(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        ASSERT_EQ(r.err.back(), '\n');
        expectMessage(r.err.substr(0, r.err.size() - 1), file.string());
    }

    // The game, asked for the scene by name, keeps what it shows and names the file.
    platform::Headless h;
    scenes::InstallSceneFiles(h.engine(), dir_.path());
    h->CreateObject("Before");
    EXPECT_FALSE(h->LoadScene("Broken"));
    expectMessage(h->LastSceneError(), dir_.path().filename().string() + "/scenes/Broken.json");
    h.Step(2);
    ASSERT_EQ(h->AllObjects().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFiles, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // Turns "a multiplier of 2^64" into "a_multiplier_of_2_64". Two names that become equal this
    // way would clash as test names.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(HostileFiles, ABadValueIsQuotedShortWithoutRecursion) {
    // A list nested to the bound, where a number belongs: quoted in a few dozen characters.
    json deep = json::array();
    // Each round wraps the list once more, so 60 rounds around the empty list give 61 levels,
    // still within the 64 a file may have.
    for (int i = 0; i < 60; ++i)
        deep = json::array({deep, 1});
    const std::string shown = scenes::Shown(deep);
    EXPECT_LE(shown.size(), 60u) << shown;
    // rfind with position 0 only matches at the start, so this tests a prefix.
    EXPECT_EQ(shown.rfind("[[[[", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // Short values as they are; a long text cut before its quote.
    EXPECT_EQ(scenes::Shown(json::parse(R"([255,0,[1,"a"],{"b":2}])")), R"([255,0,[1,"a"],{...}])");
    // A long text is cut by the same limit of 60 characters as a deep list, and still starts with
    // its opening quote.
    const std::string text = scenes::Shown(std::string(500, 'y'));
    EXPECT_EQ(text.rfind("\"yyyy", 0), 0u) << text;
    EXPECT_LE(text.size(), 60u);
}

// A path that is no file is named for what it is, at once: a FIFO is never read (it would wait
// for a writer forever) and a folder is not a "parse error".
TEST(HostileFiles, APathThatIsNoFileSaysWhatItIs) {
    const support::ScratchDir scratch("not_a_file");
    const std::filesystem::path dir = scratch.path();
    std::filesystem::create_directories(dir / "folder.json");
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {dir / "folder.json", "it is a folder"},
        {dir / "pipe.json", "it is a FIFO"},
        {dir / "missing.json", "no such file"},
    };
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path.string());
        const CommandRun r = RunSlots({"validate", path.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(path.string() + ": cannot read it: " + says), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("parse"), std::string::npos) << r.err;
    }
}

}  // namespace
