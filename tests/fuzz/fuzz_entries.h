#pragma once
// The fuzz entry points, shared by the libFuzzer programs (clang) and the corpus replay test
// (g++): each takes arbitrary bytes, drives one piece of the game with them and checks what must
// hold whatever the input. A broken promise goes to Failure(), which aborts under the fuzzer and
// throws in the replay test.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/log.h"
#include "rules/payout.h"
#include "rules/records.h"
#include "scenes/scene_loader.h"

namespace fuzz {

inline std::function<void(const std::string&)>& Failure() {
    static std::function<void(const std::string&)> handler = [](const std::string& what) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
        std::abort();
    };
    return handler;
}

inline void Check(bool ok, const std::string& what) {
    if (!ok) Failure()(what);
}

// Reads numbers off the input, from the front; zeros once it runs out.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | U8();
        return v;
    }
    int64_t I64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | U8();
        return static_cast<int64_t>(v);
    }
    /// Mostly small, sometimes any float (NaN and infinities included).
    float Float() {
        const uint8_t how = U8();
        if (how < 200) return static_cast<float>(how % 50) * 0.5f;
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    int Small(int below) { return below > 0 ? U8() % below : 0; }
    size_t Left() const { return size_ - pos_; }

  private:
    const uint8_t* data_;
    size_t size_, pos_ = 0;
};

// --- the scene loader --------------------------------------------------------------------------

/// The bytes as a scene or template file: read and checked; when accepted, built into an engine
/// and run for a few frames. A refusal must be a SceneError with one line of message.
/// The input written to a file of the temporary folder for as long as one input runs.
class InputFile {
  public:
    InputFile(const std::string& extension, const uint8_t* data, size_t size)
        : path_(std::filesystem::temp_directory_path() /
                ("slots_fuzz_" + std::to_string(::getpid()) + extension)) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ~InputFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline int SceneFile(const uint8_t* data, size_t size) {
    platform::log::SetQuiet(true);
    const InputFile input(".json", data, size);
    const std::filesystem::path& file = input.path();
    platform::EngineServices services;
    services.assetsRoot = platform::DefaultAssetsRoot();
    platform::Headless h(std::move(services));
    h->SetDrawing(false);
    std::shared_ptr<const scenes::SceneDesc> desc;
    try {
        desc = scenes::ReadFile(file, h->assets(), "fuzz.json");
    } catch (const scenes::SceneError& e) {
        const std::string message = e.what();
        Check(message.rfind("fuzz.json", 0) == 0,
              "a refusal that does not name the file: " + message);
        Check(message.find('\n') == std::string::npos,
              "a refusal of more than one line: " + message);
        return 0;
    }
    h->RegisterScene("Fuzz", scenes::MakeBuilder(desc));
    h->LoadScene("Fuzz");
    try {
        h.Step(3);
        h->SetDrawing(true);
        h.Step(1);
    } catch (const std::exception&) {
        // A checked scene may still hold a machine that refuses to run; that is not a crash.
    }
    return 0;
}

// --- the asset readers ------------------------------------------------------------------------

/// The first byte picks a picture (PNG or SVG) or a sound (WAV), the rest is the file: read for
/// its size or length, it is either refused with an AssetError naming it or has a size within
/// the bounds.
inline int AssetFile(const uint8_t* data, size_t size) {
    static const char* const kExtensions[] = {".png", ".svg", ".wav"};
    const int kind = size > 0 ? data[0] % 3 : 0;
    const InputFile input(kExtensions[kind], size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    platform::Assets assets(input.path().parent_path());
    const std::string rel = input.path().filename().string();
    try {
        if (kind == 2) {
            const platform::AudioClipRef clip = assets.LoadClip(rel);
            Check(std::isfinite(clip->length) && clip->length >= 0,
                  "a sound of length " + std::to_string(clip->length));
        } else {
            const platform::TextureRef picture = assets.LoadTexture(rel);
            for (int side : {picture->width, picture->height})
                Check(side >= 1 && side <= platform::kMaxPictureSide,
                      "a picture side of " + std::to_string(side) + " pixels");
        }
    } catch (const platform::AssetError& e) {
        const std::string message = e.what();
        Check(message.find(rel) != std::string::npos,
              "a refusal that does not name the file: " + message);
        Check(message.find('\n') == std::string::npos,
              "a refusal of more than one line: " + message);
    }
    return 0;
}

// --- the stored moment -------------------------------------------------------------------------

/// The bytes as the text of "LastCollection": parsed as the lobby parses it, decoded with a fixed
/// clock and with the system's time-zone rules, shown as a calendar time and a countdown.
inline int StoredMoment(const uint8_t* data, size_t size) {
    Bytes b(data, size);
    const int64_t offset = (b.I64() % (14 * 3600)) * platform::kTicksPerSecond;
    // A clock shows a time between the years 1 and 9999; the stored value is the wild part.
    constexpr int64_t kYear10000 = 3'155'378'976'000'000'000;
    const int64_t now = static_cast<int64_t>(static_cast<uint64_t>(b.I64()) % kYear10000);
    const size_t textStart = std::min<size_t>(size, 16);
    const std::string text(reinterpret_cast<const char*>(data) + textStart, size - textStart);

    const std::optional<int64_t> parsed = platform::ParseStoredMoment(text);
    if (parsed) {
        // Only an optional minus and decimal digits are accepted, and they mean their value.
        const size_t digits = text[0] == '-' ? 1 : 0;
        Check(text.size() > digits &&
                  text.find_first_not_of("0123456789", digits) == std::string::npos,
              "\"" + text + "\" accepted");
        std::string plain = text.substr(digits);
        plain.erase(0, std::min(plain.find_first_not_of('0'), plain.size() - 1));
        const std::string expected = (digits && plain != "0" ? "-" : "") + plain;
        Check(std::to_string(*parsed) == expected,
              "\"" + text + "\" read as " + std::to_string(*parsed));
    }
    const int64_t stored = parsed.value_or(0);
    platform::FakeClock fixed(now, offset);
    const platform::DateTime local = platform::FromStoredMoment(stored, fixed);
    (void)platform::ToCivil(local.ticks);
    const platform::Duration elapsed = fixed.Now() - local;
    (void)elapsed.TotalHours();
    const bool utcForm = (static_cast<uint64_t>(stored) >> 62) == 2;
    if (utcForm) {
        // What the lobby stores it reads back: the moment survives a trip through the store.
        const int64_t again = platform::ToStoredMoment(local, fixed);
        Check(platform::FromStoredMoment(again, fixed) == local,
              "stored moment " + std::to_string(stored) + " does not come back");
    }
    std::unique_ptr<platform::LocalClock> system = platform::SystemClock();
    const platform::DateTime viaZone = platform::FromStoredMoment(stored, *system);
    (void)platform::ToCivil(viaZone.ticks);
    return 0;
}

// --- the shared evaluation ---------------------------------------------------------------------

/// The bytes as a machine configuration (kinds, pay lines with cells anywhere) and a window of any
/// size and content: the evaluation either refuses it with the exception it documents or returns
/// results within their bounds.
inline int Evaluation(const uint8_t* data, size_t size) {
    Bytes b(data, size);
    std::vector<common::IconInfo> kinds(1 + b.Small(12));
    for (common::IconInfo& k : kinds) {
        k.iconType = static_cast<common::IconType>(b.Small(4));
        k.frequency = static_cast<common::Frequency>(b.Small(4));
        k.xTwo = b.U8() < 180 ? 0 : b.Float();
        k.xThree = b.Float();
        k.xFour = b.Float();
        k.xFive = b.Float();
    }
    const bool wellFormed = b.U8() < 200;
    const size_t cells = wellFormed ? 15 : b.Small(80);
    const int kindCount = static_cast<int>(kinds.size());
    std::vector<int> window(cells);
    for (int& c : window)
        c = wellFormed ? b.Small(kindCount) : static_cast<int>(b.U8()) - 8;

    std::vector<common::LineInfo> lines(b.Small(26));
    for (common::LineInfo& line : lines) {
        common::LineNumbersInfo& n = line.LineNumbers;
        for (auto* row : {&n.firstReel, &n.secondReel, &n.thirdReel, &n.forthReel, &n.fifthReel})
            *row = static_cast<common::LineNumbersInfo::slot>(b.Small(3));
        if (wellFormed) {
            const std::array<int, 5> cells = common::BuildLineNumbers(n);
            line.lineNumbers.assign(cells.begin(), cells.end());
        } else {
            line.lineNumbers.resize(b.Small(7));
            for (int& c : line.lineNumbers)
                c = static_cast<int>(b.U8()) - 8;
        }
    }
    const int lineCount =
        wellFormed ? b.Small(static_cast<int>(lines.size()) + 1) : static_cast<int>(b.U8()) - 8;
    const auto order = static_cast<common::PayoutOrder>(b.Small(2));
    const auto machine = b.Small(2) ? common::MachineKind::Drop : common::MachineKind::Reel;
    const float lineBet = b.Float();

    common::LinesInfo records;
    records.lineInfo = lines;
    int tempScatter = -7, tempBonusState = -7;
    common::PayoutOutcome outcome;
    try {
        const std::vector<common::KindRule> rules = common::BuildKindRules(kinds);
        const std::vector<common::LineCells> cellsOfLines = common::BuildLineCells(lines);
        common::EvaluatePayout(window, rules, cellsOfLines, lineCount, order, lineBet, machine,
                               outcome);
        common::ApplyPayout(outcome, records, tempScatter,
                            machine == common::MachineKind::Reel ? &tempBonusState : nullptr);
    } catch (const std::out_of_range&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    Check(outcome.lines.size() == lines.size(), "one outcome per line");
    int scatters = 0;
    for (int c : window)
        scatters += kinds[c].iconType == common::IconType::Scatter;
    Check(outcome.scatterCount == scatters, "scatters counted over the whole window");
    Check(outcome.freeSpins == common::FreeSpinsForScatters(scatters), "free spins of n scatters");
    const bool saneBet = std::isfinite(lineBet) && lineBet >= 0 && lineBet < 1e6f;
    bool saneKinds = true;
    for (const common::IconInfo& k : kinds)
        for (float x : {k.xTwo, k.xThree, k.xFour, k.xFive})
            saneKinds = saneKinds && std::isfinite(x) && x >= 0 && x < 1e6f;
    for (size_t i = 0; i < outcome.lines.size(); ++i) {
        const common::LineOutcome& l = outcome.lines[i];
        Check(l.runLength >= 0 && l.runLength <= 5, "a run of 0 to 5 cells");
        if (static_cast<int>(i) >= lineCount) {
            Check(l.runLength == 0 && !l.winner && l.winningValue == 0,
                  "a line beyond lineCount is not evaluated");
        }
        Check(l.lineSymbol >= 0 && l.lineSymbol < kindCount, "the line's kind is a kind");
        if (saneBet && saneKinds) {
            Check(std::isfinite(l.winningValue) && l.winningValue >= 0,
                  "a line pays a finite, non-negative amount");
        }
        if (l.winningValue > 0) Check(l.winner, "a paying line is a winner");
        Check(records.lineInfo[i].winningValue == l.winningValue ||
                  (std::isnan(l.winningValue) && std::isnan(records.lineInfo[i].winningValue)),
              "the records carry the outcome");
    }
    if (scatters >= 3)
        Check(tempScatter == scatters * (scatters - 2), "tempScatter written");
    else
        Check(tempScatter == -7, "tempScatter kept below three scatters");
    return 0;
}

}  // namespace fuzz
