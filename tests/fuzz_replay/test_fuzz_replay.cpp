// Every committed fuzz input (seeds and the reproducers of crashes found) through the same entry
// points as the fuzzers, in the ordinary sanitizer build: a fixed crash stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_entries.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// Feeds stored input files to four fuzz entry functions as ordinary parameterized tests. A Target
// pairs a corpus folder with the function that takes its bytes, and the suite at the bottom makes
// one test of each pair. The test body walks its folder file by file; a broken promise comes back
// to it as an exception, because the shared failure hook is set to throw before the first file is
// read.
struct Target {
    const char* corpus;
    int (*entry)(const uint8_t*, size_t);
};

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EveryCorpusInputKeepsItsPromises) {
    const fs::path dir = support::SourceDir() / "tests" / "fuzz" / "corpus" / GetParam().corpus;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // A directory iterator promises no order, so sorting keeps failure lists comparable between
    // runs.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << dir;

    // Throwing lets the catch below tie the report to a file name and go on with the next file.
    fuzz::Failure() = [](const std::string& what) { throw std::runtime_error(what); };
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        try {
            GetParam().entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        } catch (const std::exception& e) {
            ADD_FAILURE() << file.filename() << ": " << e.what();
        }
    }
    std::cout << "[ replay   ] " << files.size() << " inputs of " << GetParam().corpus << "\n";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::Values(Target{"scene_loader", &fuzz::SceneFile},
                                           Target{"stored_moment", &fuzz::StoredMoment},
                                           Target{"evaluation", &fuzz::Evaluation},
                                           Target{"asset", &fuzz::AssetFile}),
                         [](const auto& info) { return std::string(info.param.corpus); });

}  // namespace
