// Picture and sound headers read for their sizes: what a header claims is checked against the
// file and the bounds before anything is sized from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assets.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// PNG stores its numbers with the highest byte first, so 13 becomes 00 00 00 0D. Shifting gives
// the same bytes on any host, and the brace list keeps the zero bytes in the string.
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// RIFF files store the lowest byte first: 8000, which is 0x1F40, becomes 40 1F 00 00.
std::string Le32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// The result is 33 bytes: the signature and one header chunk, with no pixel data and a zero where
// the checksum goes. It loads only as long as the reader takes the size without verifying that
// checksum. The explicit lengths matter because a plain literal would end at its first zero byte.
std::string Png(uint32_t width, uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(width) + Be32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + Be32(0);
}

// A WAV file from its chunks (id, declared size, body).
struct Chunk {
    std::string id;
    // Kept apart from the body's real length, so that a test can declare a size the file does not
    // hold.
    uint32_t size;
    std::string body;
};
// Nothing is padded here, so a caller with an odd chunk has to put the extra byte into the body
// itself.
std::string Wav(std::initializer_list<Chunk> chunks) {
    std::string body = "WAVE";
    for (const Chunk& c : chunks)
        body += c.id + Le32(c.size) + c.body;
    // The outer size is measured from the real bytes, so it stays true even when a chunk inside
    // declares a false one.
    return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}
// PCM format: one channel at 8000 samples of one byte a second.
std::string Format() {
    return std::string("\x01\x00\x01\x00", 4) + Le32(8000) + Le32(8000) +
           std::string("\x01\x00\x08\x00", 4);
}

class AssetHeaders : public testing::Test {
  protected:
    std::string Put(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the returned name is used to load them.
        std::ofstream(root_ / name, std::ios::binary) << bytes;
        return name;
    }
    // This must stay declared before the root path, which is initialised from it.
    const support::ScratchDir scratch_{"assets"};
    const fs::path root_ = scratch_.path();
};

TEST_F(AssetHeaders, ImplausiblePicturesAreNoPictures) {
    // The sizes include values that do not fit a signed 32-bit integer, such as 3e9, so they must
    // be checked before any conversion to one. The PNG cut to 20 bytes ends right after its width,
    // which leaves the height to be missed. The text file is long enough for a header but lacks
    // the signature.
    const struct {
        const char* name;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"huge.png", Png(0xFFFFFFFFu, 0x80000000u),
         "is not a picture: its PNG header gives 4294967295 x 2147483648 pixels (1 to 16384 on "
         "each side)"},
        {"flat.png", Png(256, 0), "is not a picture: its PNG header gives 256 x 0 pixels"},
        {"wide.png", Png(16385, 1), "is not a picture: its PNG header gives 16385 x 1 pixels"},
        {"short.png", Png(16, 16).substr(0, 20), "is not a picture: no PNG header"},
        {"text.png", std::string(40, 'P'), "is not a picture: no PNG header"},
        {"huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e30" height="64">)",
         "is not a picture: its SVG header gives 1000000000000000019884624838656 x 64 pixels"},
        {"box.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 3e9 64">)",
         "is not a picture: its SVG header gives 3000000000 x 64 pixels"},
        {"none.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="-5" height="64">)",
         "has no width and height"},
    };
    platform::Assets assets(root_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rel = Put(c.name, c.bytes);
        // Only an asset error counts as a refusal. Any other exception leaves the loop and fails
        // the test.
        try {
            assets.LoadTexture(rel);
            ADD_FAILURE() << "accepted";
        } catch (const platform::AssetError& e) {
            // The message starts with the file and says why.
            EXPECT_EQ(std::string(e.what()).rfind("asset \"" + rel + "\" " + c.words, 0), 0u)
                << e.what();
        }
    }
}

// The limit of 16384 is itself allowed. An SVG size may carry a unit and a fraction, and the
// fraction is cut off and not rounded: 256.7px gives 256.
TEST_F(AssetHeaders, PlausiblePicturesGiveTheirSize) {
    platform::Assets assets(root_);
    const auto png = assets.LoadTexture(Put("a.png", Png(16384, 1)));
    EXPECT_EQ(png->width, 16384);
    EXPECT_EQ(png->height, 1);
    const auto svg = assets.LoadTexture(
        Put("a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="256.7px" height="128">)"));
    EXPECT_EQ(svg->width, 256);
    EXPECT_EQ(svg->height, 128);
}

// 16384 x 16384 is 268435456 pixels, exactly the total bound, so after the first picture even a
// single pixel more is refused.
TEST_F(AssetHeaders, PicturesAreBoundedInTotalNotOnlyEachSide) {
    platform::Assets assets(root_);
    // One picture of the largest size fits; a second of any size is one too many.
    EXPECT_EQ(assets.LoadTexture(Put("big1.png", Png(16384, 16384)))->width, 16384);
    for (const char* name : {"big2.png", "dot.png"}) {
        SCOPED_TRACE(name);
        const std::string rel = Put(name, name[0] == 'd' ? Png(1, 1) : Png(16384, 16384));
        try {
            assets.LoadTexture(rel);
            ADD_FAILURE() << "accepted";
        } catch (const platform::AssetError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("asset \"" + rel + "\" of ", 0), 0u) << what;
            EXPECT_NE(what.find("past the 268435456"), std::string::npos) << what;
        }
    }
    // A refused picture is not counted, and one loaded before is not counted twice.
    EXPECT_EQ(assets.LoadTexture("big1.png")->height, 16384);
    // This loads the very file the first instance refused, which shows that the used-up total was
    // the reason and not the picture.
    platform::Assets other(root_);
    EXPECT_EQ(other.LoadTexture("dot.png")->width, 1) << "each Assets has its own bound";
}

TEST_F(AssetHeaders, ChunksPastTheEndOfTheFileAreNoSound) {
    // A claim of 4294967280 bytes added to a position in 32 bits would wrap round to a small
    // number and seem to fit. The data case is one byte too long, 4001 for 4000, to pin the exact
    // edge. The LIST case shows that a chunk the sound does not need is checked too.
    const struct {
        const char* name;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"fmt4g.wav", Wav({{"fmt ", 0xFFFFFFF0u, Format()}}),
         "is not a WAV sound: its \"fmt \" chunk claims 4294967280 bytes, past the end of the "
         "file"},
        {"data.wav", Wav({{"fmt ", 16, Format()}, {"data", 4001, std::string(4000, '\x80')}}),
         "is not a WAV sound: its \"data\" chunk claims 4001 bytes, past the end of the file"},
        {"other.wav", Wav({{"LIST", 0x7FFFFFFFu, "x"}}),
         "is not a WAV sound: its \"LIST\" chunk claims 2147483647 bytes, past the end of the "
         "file"},
        {"tiny.wav", Wav({{"fmt ", 4, "abcd"}}),
         "is not a WAV sound: its format chunk is too short"},
        {"riff.wav", "RIFX" + std::string(40, '\0'), "is not a WAV sound"},
        {"silent.wav", Wav({{"fmt ", 16, Format()}}), "is a WAV file without sound data"},
    };
    platform::Assets assets(root_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rel = Put(c.name, c.bytes);
        try {
            assets.LoadClip(rel);
            ADD_FAILURE() << "accepted";
        } catch (const platform::AssetError& e) {
            // The message starts with the file and says why.
            EXPECT_EQ(std::string(e.what()).rfind("asset \"" + rel + "\" " + c.words, 0), 0u)
                << e.what();
        }
    }
}

// 4000 bytes at 8000 a second last 0.5 s. The LIST chunk declares 3 bytes but takes up 4, so a
// reader that skipped only 3 would look for the next chunk one byte early and miss the format.
TEST_F(AssetHeaders, ASoundLastsItsDataOverItsByteRate) {
    platform::Assets assets(root_);
    // An odd chunk before the format is padded to an even length.
    const auto clip =
        assets.LoadClip(Put("half.wav", Wav({{"LIST", 3, std::string("abc\0", 4)},
                                             {"fmt ", 16, Format()},
                                             {"data", 4000, std::string(4000, '\x80')}})));
    EXPECT_DOUBLE_EQ(clip->length, 0.5);
}

// The folder's own names are compared whole: a link into a sibling whose name starts with the
// assets folder's ("assets-secret" beside "assets") leads outside as much as one into /etc does.
TEST(AssetPaths, ALinkOutOfTheFolderIsRefusedWhateverItsTarget) {
    const support::ScratchDir top("asset-paths");
    const fs::path root = top / "assets";
    fs::create_directories(root / "pictures");
    fs::create_directories(top / "assets-secret");
    std::ofstream(top / "assets-secret" / "key.svg") << "<svg width=\"4\" height=\"4\">";
    std::ofstream(root / "pictures" / "own.svg") << "<svg width=\"4\" height=\"4\">";
    // Three links are set up: a folder link that leads out, one that stays inside, and a link to a
    // single file outside that sits in an ordinary folder.
    fs::create_directory_symlink(top / "assets-secret", root / "sibling");
    fs::create_directory_symlink(root / "pictures", root / "inside");
    fs::create_symlink(top / "assets-secret" / "key.svg", root / "pictures" / "key.svg");

    struct Case {
        const char* path;
        bool inside;
    };
    // The missing file has to be refused for where its path leads, not for being absent, so the
    // location check cannot depend on the file existing.
    const Case cases[] = {
        {"pictures/own.svg", true},
        {"inside/own.svg", true},  // a link that stays in the folder is
                                   // fine
        {"sibling/key.svg", false},
        {"pictures/key.svg", false},
        {"sibling/missing.svg", false},
    };
    // A path with a trailing slash has an empty last part when walked piece by piece. Comparing it
    // unchanged with a resolved path would make files inside the folder look as if they were
    // outside.
    for (const fs::path& given : {root, fs::path(root.string() + "/")}) {
        platform::Assets assets(given);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " from " + given.string());
            if (c.inside) {
                EXPECT_NO_THROW(assets.Resolve(c.path));
                continue;
            }
            try {
                assets.Resolve(c.path);
                ADD_FAILURE() << "resolved";
            } catch (const platform::AssetError& e) {
                // The reason is checked as well as the exception, since an asset error for a file
                // not found would otherwise pass as a refusal.
                EXPECT_NE(std::string(e.what()).find("leaves the assets folder"), std::string::npos)
                    << e.what();
            }
        }
    }
}

}  // namespace
