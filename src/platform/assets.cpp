/*
 * Turns asset names into shared objects, each loaded once and then served from a map. A load of a
 * texture, clip or font goes the same way: look in the map, resolve the path inside the root,
 * require a regular file, read what little is needed from it, and store the object last, so that a
 * failure throws AssetError and leaves the map as it was. Pictures and sounds are not decoded
 * here; only their headers are read, for the size or the length. Generated textures share the map
 * of the loaded ones.
 */
#include "platform/assets.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

fs::path DefaultAssetsRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SLOTS_ASSETS"); env && *env) return env;
#ifdef SLOTS_ASSETS_DIR
    return SLOTS_ASSETS_DIR;
#else
    return "assets";
#endif
}

Assets::Assets(fs::path root) : root_(std::move(root)) {}

fs::path Assets::Resolve(const std::string& rel) const {
    if (rel.empty()) throw AssetError("empty asset path");
    fs::path p(rel);
    if (p.is_absolute())
        throw AssetError("asset path \"" + rel + "\" is absolute; give it relative to assets/");
    // Any ".." is refused, even one that would stay inside, such as "a/../b.png".
    for (const auto& part : p)
        if (part == "..") throw AssetError("asset path \"" + rel + "\" leaves the assets folder");
    fs::path full = (root_ / p).lexically_normal();
    // A symbolic link could still point outside; compare the resolved paths, a whole folder
    // name at a time: as text, "assets-secret/x" would start with "assets".
    std::error_code rootError, fullError;
    // The weak form accepts a path whose last parts do not exist, so a missing file passes here
    // and gets its own message from RequireFile.
    const fs::path canonRoot = fs::weakly_canonical(root_, rootError);
    const fs::path canonFull = fs::weakly_canonical(full, fullError);
    if (rootError || fullError)
        throw AssetError("asset path \"" + rel +
                         "\" cannot be resolved: " + (rootError ? rootError : fullError).message());
    // Walks both paths in step: each part of the root must be matched by the same part of the
    // file's path.
    auto f = canonFull.begin();
    for (auto r = canonRoot.begin(); r != canonRoot.end(); ++r, ++f) {
        if (r->empty()) continue;  // the empty last part of a root given with a trailing '/'
        if (f == canonFull.end() || *f != *r)
            throw AssetError("asset path \"" + rel + "\" leaves the assets folder");
    }
    // The path as asked for, not the link-resolved one, so an asset's name comes from the name it
    // was requested by.
    return full;
}

static std::string ReadHead(const fs::path& p, size_t n) {
    std::ifstream in(p, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    // A file shorter than n gives a shorter string, so callers must check the size before
    // indexing.
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

static void RequireFile(const fs::path& p, const std::string& rel) {
    std::error_code ec;
    // The error-code form does not throw, so a folder, a missing file and an unreadable path all
    // end in the same AssetError.
    if (!fs::is_regular_file(p, ec))
        throw AssetError("asset \"" + rel + "\" not found (" + p.string() + ")");
}

// Reads the pixel size without decoding the picture: the <svg> width/height attributes (or the
// viewBox), or a PNG's IHDR chunk. A size that is not a whole number of pixels from 1 to
// kMaxPictureSide on each side is no picture.
static void PictureSize(const fs::path& p, const std::string& rel, int& w, int& h) {
    std::string ext = p.extension().string();
    for (auto& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto plausible = [&](double width, double height, const char* kind) {
        // Tested as doubles, before the casts to int, which are undefined for a value out of
        // range; NaN fails the comparisons too.
        auto fine = [](double v) { return v >= 1 && v <= kMaxPictureSide; };
        if (!fine(width) || !fine(height)) {
            char size[96];
            std::snprintf(size, sizeof size, "%.0f x %.0f", width, height);
            throw AssetError("asset \"" + rel + "\" is not a picture: its " + kind +
                             " header gives " + size + " pixels (1 to " +
                             std::to_string(kMaxPictureSide) + " on each side)");
        }
        w = static_cast<int>(width);
        h = static_cast<int>(height);
    };
    if (ext == ".png") {
        // 24 bytes reach just far enough: the 8-byte signature, the chunk's length and type, then
        // the width at 16 and the height at 20.
        std::string head = ReadHead(p, 24);
        if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
            head.compare(12, 4, "IHDR") != 0)
            throw AssetError("asset \"" + rel + "\" is not a picture: no PNG header");
        auto be = [&](size_t i) {
            // PNG stores numbers with the highest byte first: 0, 0, 1, 0 is 256. The unsigned
            // casts keep a byte above 127 from spreading its sign over the others.
            return (uint32_t{static_cast<unsigned char>(head[i])} << 24) |
                   (uint32_t{static_cast<unsigned char>(head[i + 1])} << 16) |
                   (uint32_t{static_cast<unsigned char>(head[i + 2])} << 8) |
                   uint32_t{static_cast<unsigned char>(head[i + 3])};
        };
        plausible(be(16), be(20), "PNG");
        return;
    }
    if (ext == ".svg") {
        // The <svg tag has to begin within these first 4096 bytes.
        std::string head = ReadHead(p, 4096);
        auto tag = head.find("<svg");
        if (tag == std::string::npos)
            throw AssetError("asset \"" + rel + "\" is not a picture: no <svg> element");
        // Without a closing '>' the length becomes huge and substr stops at the end of the head.
        std::string svg = head.substr(tag, head.find('>', tag) - tag);
        // The leading number of an attribute's value ("256", "256px"), or 0.
        auto attribute = [&](const std::string& name, size_t from = 0) -> std::string {
            for (size_t at = svg.find(name + "=\"", from); at != std::string::npos;
                 at = svg.find(name + "=\"", at + 1)) {
                // A blank must stand before the name, otherwise "stroke-width" would be taken for
                // "width".
                if (at == 0 || !std::isspace(static_cast<unsigned char>(svg[at - 1]))) continue;
                size_t start = at + name.size() + 2;
                return svg.substr(start, svg.find('"', start) - start);
            }
            return {};
        };
        auto number = [](const std::string& text) {
            // stod throws when the text has no leading number or one out of range; 0 then sends
            // the caller to the viewBox.
            try {
                return text.empty() ? 0.0 : std::stod(text);
            } catch (...) {
                return 0.0;
            }
        };
        double width = number(attribute("width")), height = number(attribute("height"));
        // Written as "not greater" so that NaN counts as missing. If either side is missing, both
        // are taken from the viewBox.
        if (!(width > 0) || !(height > 0)) {
            std::istringstream box(attribute("viewBox"));
            double x0 = 0, y0 = 0, bw = 0, bh = 0;
            char sep;
            // The four numbers may be parted by blanks, commas or both; "0 0 640 360" gives 640 x
            // 360. If reading stops early, the sizes stay 0 and are refused below.
            if (box >> x0 && (box >> std::ws, box.peek() == ',' ? box >> sep : box) && box >> y0) {
                auto skip = [&] {
                    box >> std::ws;
                    if (box.peek() == ',') box >> sep;
                };
                skip();
                box >> bw;
                skip();
                box >> bh;
            }
            width = bw;
            height = bh;
        }
        if (!(width > 0) || !(height > 0))
            throw AssetError("asset \"" + rel + "\" has no width and height");
        // Fractions are dropped before the range test: 256.7 becomes 256, and 0.5 becomes 0 and is
        // refused.
        plausible(std::floor(width), std::floor(height), "SVG");
        return;
    }
    throw AssetError("asset \"" + rel + "\" is not a picture (expected .svg or .png)");
}

TextureRef Assets::LoadTexture(const std::string& rel) {
    // The key is the name exactly as given, so two spellings of one file are loaded and counted
    // separately. A generated texture is found here too, under "generated:" and its name, before
    // any path is resolved.
    if (auto it = textures_.find(rel); it != textures_.end()) return it->second;
    fs::path full = Resolve(rel);
    RequireFile(full, rel);
    auto t = std::make_shared<Texture>();
    t->name = full.stem().string();
    t->path = full;
    t->relativePath = rel;
    PictureSize(full, rel, t->width, t->height);
    // Widened before multiplying, since the product of two int sides may not fit an int.
    const int64_t pixels = int64_t{t->width} * t->height;
    // Compares with what is left of the allowance; the total grows only after this test, so it
    // never passes the limit.
    if (pixels > kMaxPicturePixelsTotal - picturePixels_)
        throw AssetError("asset \"" + rel + "\" of " + std::to_string(t->width) + " x " +
                         std::to_string(t->height) + " pixels would bring the pictures loaded to " +
                         std::to_string(picturePixels_ + pixels) + " pixels, past the " +
                         std::to_string(kMaxPicturePixelsTotal) + " they may hold together");
    picturePixels_ += pixels;
    textures_[rel] = t;
    return t;
}

TextureRef Assets::AddGenerated(const std::string& name, int width, int height,
                                std::vector<TextureLayer> layers) {
    auto t = std::make_shared<Texture>();
    t->layers = std::move(layers);
    t->name = name;
    t->relativePath = "generated:" + name;
    t->width = width;
    t->height = height;
    // Replaces an entry of the same name; whoever holds the older texture keeps it. Generated
    // pictures do not count towards the pixel total.
    textures_[t->relativePath] = t;
    return t;
}

// A chunk id as it can stand in a one-line message: bytes that are not printable show as '?'.
static std::string Printable(const char (&id)[4]) {
    // The id has no terminating zero, so its length is passed.
    std::string out(id, 4);
    for (char& c : out)
        if (c < 0x20 || c > 0x7e) c = '?';
    return out;
}

// Length of a PCM WAV file from its fmt and data chunks. A chunk that claims more bytes than the
// file holds is no WAV sound; nothing is allocated from a size the file gives.
static double WavLength(const fs::path& p, const std::string& rel) {
    std::error_code ec;
    const uintmax_t fileSize = fs::file_size(p, ec);
    std::ifstream in(p, std::ios::binary);
    char riff[12];
    // Bytes 4 to 7, the size the header claims, are not looked at; the real file size is the bound
    // used below.
    if (ec || !in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        throw AssetError("asset \"" + rel + "\" is not a WAV sound");
    uint32_t byteRate = 0;
    uintmax_t at = 12;  // where the next chunk starts
    for (;;) {
        char id[4];
        uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
        // Eight bytes were just read, so `at` is still within the file and the subtraction in the
        // next test cannot wrap.
        at += 8;
        if (size > fileSize - at)
            throw AssetError("asset \"" + rel + "\" is not a WAV sound: its \"" + Printable(id) +
                             "\" chunk claims " + std::to_string(size) +
                             " bytes, past the end of the file");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 12)
                throw AssetError("asset \"" + rel +
                                 "\" is not a WAV sound: its format chunk is too short");
            char fmt[12];
            in.read(fmt, 12);
            // The byte rate sits at offset 8 of the format chunk, after the format, channel count
            // and sample rate, which is why 12 bytes are required.
            std::memcpy(&byteRate, fmt + 8, 4);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // No rate yet means the data came before the format chunk, or the rate is 0; leaving
            // the loop avoids the division and ends in the error below.
            if (byteRate == 0) break;
            // 176400 bytes at 88200 bytes a second last 2 seconds.
            return static_cast<double>(size) / byteRate;
        }
        // Chunks start at even offsets, so one of 5 bytes is followed by a filler byte and takes
        // 6.
        at += size + (size & 1);
        // Seeking from the start makes it irrelevant how much of the chunk was read, as with a
        // format chunk longer than 12 bytes.
        in.seekg(static_cast<std::streamoff>(at), std::ios::beg);
    }
    throw AssetError("asset \"" + rel + "\" is a WAV file without sound data");
}

AudioClipRef Assets::LoadClip(const std::string& rel) {
    if (auto it = clips_.find(rel); it != clips_.end()) return it->second;
    fs::path full = Resolve(rel);
    RequireFile(full, rel);
    auto c = std::make_shared<AudioClip>();
    c->name = full.stem().string();
    c->path = full;
    c->relativePath = rel;
    c->length = WavLength(full, rel);
    clips_[rel] = c;
    return c;
}

FontRef Assets::LoadFont(const std::string& rel) {
    if (auto it = fonts_.find(rel); it != fonts_.end()) return it->second;
    fs::path full = Resolve(rel);
    RequireFile(full, rel);
    // Only the name and path are recorded; the font's contents are not checked here.
    auto f = std::make_shared<Font>(Font{full.stem().string(), full});
    fonts_[rel] = f;
    return f;
}

// A shader is known by name alone: no path is resolved and no file is required.
ShaderRef Assets::LoadShader(const std::string& name) {
    if (auto it = shaders_.find(name); it != shaders_.end()) return it->second;
    auto s = std::make_shared<Shader>(Shader{name});
    shaders_[name] = s;
    return s;
}

}  // namespace platform
