#include "platform/assets.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

fs::path DefaultAssetsRoot() {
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
    if (p.is_absolute()) throw AssetError("asset path \"" + rel + "\" is absolute; give it relative to assets/");
    for (const auto& part : p)
        if (part == "..") throw AssetError("asset path \"" + rel + "\" leaves the assets folder");
    fs::path full = (root_ / p).lexically_normal();
    // A symbolic link could still point outside; compare the resolved paths.
    std::error_code ec;
    fs::path canonRoot = fs::weakly_canonical(root_, ec);
    fs::path canonFull = fs::weakly_canonical(full, ec);
    auto r = canonRoot.native(), f = canonFull.native();
    if (!ec && (f.size() < r.size() || f.compare(0, r.size(), r) != 0))
        throw AssetError("asset path \"" + rel + "\" leaves the assets folder");
    return full;
}

static std::string ReadHead(const fs::path& p, size_t n) {
    std::ifstream in(p, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

static void RequireFile(const fs::path& p, const std::string& rel) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) throw AssetError("asset \"" + rel + "\" not found (" + p.string() + ")");
}

// Reads the pixel size without decoding the picture: the <svg> width/height attributes (or the
// viewBox), or a PNG's IHDR chunk.
static void PictureSize(const fs::path& p, const std::string& rel, int& w, int& h) {
    std::string ext = p.extension().string();
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == ".png") {
        std::string head = ReadHead(p, 24);
        if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) throw AssetError("asset \"" + rel + "\" is not a PNG picture");
        auto be = [&](size_t i) {
            return (static_cast<unsigned char>(head[i]) << 24) | (static_cast<unsigned char>(head[i + 1]) << 16) |
                   (static_cast<unsigned char>(head[i + 2]) << 8) | static_cast<unsigned char>(head[i + 3]);
        };
        w = static_cast<int>(be(16));
        h = static_cast<int>(be(20));
        return;
    }
    if (ext == ".svg") {
        std::string head = ReadHead(p, 4096);
        auto tag = head.find("<svg");
        if (tag == std::string::npos) throw AssetError("asset \"" + rel + "\" is not an SVG picture");
        std::string svg = head.substr(tag, head.find('>', tag) - tag);
        // The leading number of an attribute's value ("256", "256px"), or 0.
        auto attribute = [&](const std::string& name, size_t from = 0) -> std::string {
            for (size_t at = svg.find(name + "=\"", from); at != std::string::npos;
                 at = svg.find(name + "=\"", at + 1)) {
                if (at == 0 || !std::isspace(static_cast<unsigned char>(svg[at - 1]))) continue;
                size_t start = at + name.size() + 2;
                return svg.substr(start, svg.find('"', start) - start);
            }
            return {};
        };
        auto number = [](const std::string& text) {
            try {
                return text.empty() ? 0 : static_cast<int>(std::stod(text));
            } catch (...) {
                return 0;
            }
        };
        w = number(attribute("width"));
        h = number(attribute("height"));
        if (w <= 0 || h <= 0) {
            std::istringstream box(attribute("viewBox"));
            double x0 = 0, y0 = 0, bw = 0, bh = 0;
            char sep;
            if (box >> x0 && (box >> std::ws, box.peek() == ',' ? box >> sep : box) && box >> y0) {
                auto skip = [&] { box >> std::ws; if (box.peek() == ',') box >> sep; };
                skip();
                box >> bw;
                skip();
                box >> bh;
            }
            w = static_cast<int>(bw);
            h = static_cast<int>(bh);
        }
        if (w <= 0 || h <= 0) throw AssetError("asset \"" + rel + "\" has no width and height");
        return;
    }
    throw AssetError("asset \"" + rel + "\" is not a picture (expected .svg or .png)");
}

TextureRef Assets::LoadTexture(const std::string& rel) {
    if (auto it = textures_.find(rel); it != textures_.end()) return it->second;
    fs::path full = Resolve(rel);
    RequireFile(full, rel);
    auto t = std::make_shared<Texture>();
    t->name = full.stem().string();
    t->path = full;
    t->relativePath = rel;
    PictureSize(full, rel, t->width, t->height);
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
    textures_[t->relativePath] = t;
    return t;
}

// Length of a PCM WAV file from its fmt and data chunks.
static double WavLength(const fs::path& p, const std::string& rel) {
    std::ifstream in(p, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        throw AssetError("asset \"" + rel + "\" is not a WAV sound");
    uint32_t byteRate = 0;
    for (;;) {
        char id[4];
        uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            std::string fmt(size, '\0');
            in.read(fmt.data(), size);
            if (size >= 12) std::memcpy(&byteRate, fmt.data() + 8, 4);
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (byteRate == 0) break;
            return static_cast<double>(size) / byteRate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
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
    auto f = std::make_shared<Font>(Font{full.stem().string(), full});
    fonts_[rel] = f;
    return f;
}

ShaderRef Assets::LoadShader(const std::string& name) {
    if (auto it = shaders_.find(name); it != shaders_.end()) return it->second;
    auto s = std::make_shared<Shader>(Shader{name});
    shaders_[name] = s;
    return s;
}

}  // namespace platform
