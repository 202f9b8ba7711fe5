/*
 * Draws the scene and the GUI through one SDL renderer. Painter walks the draw lists and asks two
 * caches for textures: one for pictures, which are files or compositions of layers, and one for
 * rendered text, which the picture cache also uses for text layers. Rectangles stay in the
 * caller's units, while the caches are asked for sizes multiplied by the scale, so that textures
 * match the output pixels. The caches own the textures and share them between draws, so colour is
 * applied just before each copy. Text that goes unused is dropped by EndFrame; pictures stay until
 * their cache is destroyed.
 */
#include "platform/sdl/painter.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "platform/log.h"

namespace platform {

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

SDL_FRect ToSdl(const Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// The colour and alpha stay set on the texture, and cached textures are shared, so each draw must
// call this before its copy or it inherits the tint of the last one.
void Tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(t, Channel(c.a));
}

bool IsSvg(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // The extension is lowered so that .SVG matches too; the unsigned char parameter keeps
    // std::tolower from getting a negative value, which is undefined.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ext == ".svg";
}

// Where a w x h box sits inside r for an alignment.
Vec2 Place(const Rect& r, float w, float h, GuiAlign align) {
    // GuiAlign lists its nine places row by row: upper, middle, lower; left, centre, right.
    const int place = static_cast<int>(align);
    const int col = place % 3, row = place / 3;
    // Column 0, 1 or 2 takes none, half or all of the spare width. The spare may be negative: for
    // a text 80 wide in a rectangle of width 0 the offsets are 0, -40 and -80, so the text hangs
    // from the point. SceneText relies on this.
    float x = r.x + (r.w - w) * 0.5f * static_cast<float>(col);
    float y = r.y + (r.h - h) * 0.5f * static_cast<float>(row);
    return {std::round(x), std::round(y)};
}

Rect Inset(const Rect& r, float pad) {
    // The pad is at most a sixth of either side, so two thirds of the width and height always
    // remain: a 100 x 12 box with pad 4 gets pad 2 and becomes 96 x 8.
    pad = std::min({pad, r.w / 6, r.h / 6});
    return {r.x + pad, r.y + pad, r.w - 2 * pad, r.h - 2 * pad};
}

bool HasBackground(const GuiStyle& s) {
    return s.background || s.backgroundColor.a > 0;
}

// DejaVu Sans lines are 1.164 em high; scene labels give the line height, the font wants the em.
constexpr float kLineHeightPerEm = 1.164f;

}  // namespace

// --- pictures ----------------------------------------------------------------------------------

TextureCache::~TextureCache() {
    // SDL textures belong to their renderer, so this cache must be destroyed before the renderer
    // is.
    for (auto& [path, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

// Paints the layers in order into a new w x h texture, which the caller then owns. Returns
// nullptr, with the render target left as it was, when the texture cannot be made or drawn to.
SDL_Texture* TextureCache::Compose(const Texture& tex, int w, int h) {
    SDL_Texture* target =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    // The target is put back at the end because this runs in the middle of a frame, and also
    // inside another Compose when a layer's picture is itself composed.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, target) != 0) {
        SDL_DestroyTexture(target);
        return nullptr;
    }
    // Layer rectangles are in the picture's own units. A 200 x 100 picture composed at 300 x 150
    // has sx = sy = 1.5, so a layer at 10, 20 sized 40 x 20 lands at 15, 30 sized 60 x 30.
    const float sx = static_cast<float>(w) / static_cast<float>(std::max(tex.width, 1));
    const float sy = static_cast<float>(h) / static_cast<float>(std::max(tex.height, 1));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    // A new target's contents are undefined; clearing to transparent leaves the areas without
    // layers see-through.
    SDL_RenderClear(renderer_);
    for (const TextureLayer& l : tex.layers) {
        const SDL_FRect r{l.rect.x * sx, l.rect.y * sy, l.rect.w * sx, l.rect.h * sy};
        if (l.fill) {
            SDL_Color c = ToSdl(l.color);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &r);
        } else if (l.picture) {
            // This re-enters Get and may add entries while an outer Get still holds a reference to
            // its own, so entries_ must be a container whose references survive insertion.
            if (SDL_Texture* t = Get(*l.picture, r.w, r.h)) {
                Tint(t, l.color);
                SDL_RenderCopyF(renderer_, t, nullptr, &r);
            }
        } else if (!l.text.empty()) {
            // The font size follows the vertical scale alone, and the text is copied at its
            // rendered size, never stretched to the layer's rectangle.
            auto t = text_.Get(l.text, static_cast<int>(std::lround(l.fontSize * sy)), false);
            if (!t.texture) continue;
            const float tw = static_cast<float>(t.width), th = static_cast<float>(t.height);
            float x = r.x;
            if (l.align == TextureLayer::Align::Center) x = r.x + (r.w - tw) / 2;
            if (l.align == TextureLayer::Align::Right) x = r.x + r.w - tw;
            const SDL_FRect dst{std::round(x), std::round(r.y + (r.h - th) / 2), tw, th};
            Tint(t.texture, l.color);
            SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
        }
    }
    SDL_SetRenderTarget(renderer_, previous);
    return target;
}

// Whether a PNG file's header still gives the size its picture was counted with when it loaded:
// the decoder allocates what the header says, and the file may have been replaced since.
static bool PngHeaderGives(const std::filesystem::path& file, int w, int h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    // PNG keeps the width at byte 16 and the height at byte 20, high byte first: 0, 0, 1, 44 reads
    // as 300. A file shorter than 24 bytes has already been turned down.
    const auto at = [&](int o) {
        return uint32_t{b[o]} << 24 | uint32_t{b[o + 1]} << 16 | uint32_t{b[o + 2]} << 8 |
               uint32_t{b[o + 3]};
    };
    return at(16) == static_cast<uint32_t>(w) && at(20) == static_cast<uint32_t>(h);
}

// Fills the entry with a new raster. The old texture is destroyed only once its replacement
// exists, so after a failure the entry can still be drawn. The size asked for counts for
// compositions and SVG files; a bitmap arrives in its own size.
bool TextureCache::Load(const Texture& tex, Entry& e, int w, int h) {
    if (tex.path.empty()) {
        SDL_Texture* t = Compose(tex, w, h);
        if (!t) return false;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        e.mode = SDL_ScaleModeLinear;
        if (e.texture) SDL_DestroyTexture(e.texture);
        e.texture = t;
        e.width = w;
        e.height = h;
        return true;
    }
    SDL_Surface* surface = nullptr;
    if (e.vector) {
        SDL_RWops* rw = SDL_RWFromFile(tex.path.c_str(), "rb");
        if (rw) {
            surface = IMG_LoadSizedSVG_RW(rw, w, h);
            // IMG_LoadSizedSVG_RW does not close the stream, so it is closed here whether or not
            // the picture could be read.
            SDL_RWclose(rw);
        }
    } else if (PngHeaderGives(tex.path, tex.width, tex.height)) {
        surface = IMG_Load(tex.path.c_str());
    } else {
        // Sets the reason that Get prints through SDL_GetError when the load fails.
        SDL_SetError("its header no longer gives the size it was loaded with");
    }
    if (!surface) return false;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    int sw = surface->w, sh = surface->h;
    SDL_FreeSurface(surface);
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // e.mode must mirror the texture's real mode, because Get calls SDL only when the two modes
    // differ.
    e.mode = SDL_ScaleModeLinear;
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = t;
    e.width = sw;
    e.height = sh;
    return true;
}

// Returns the picture's texture for drawing at outW x outH output pixels, or nullptr when there is
// nothing to draw. The cache keeps ownership, and a later call that needs a larger raster destroys
// this texture, so use the pointer at once and do not store it.
SDL_Texture* TextureCache::Get(const Texture& tex, float outW, float outH, bool turned) {
    if (tex.path.empty() && tex.layers.empty()) return nullptr;  // nothing to show
    // A composition has no file, so relativePath is its key and must differ between compositions;
    // two with the same one would share a texture.
    const std::string key = tex.path.empty() ? tex.relativePath : tex.path.string();
    auto [it, inserted] = entries_.try_emplace(key);
    Entry& e = it->second;
    // A failed first load is final for this cache, which avoids a disk access and a warning in
    // every frame.
    if (e.failed) return nullptr;
    outW = std::abs(outW);
    outH = std::abs(outH);
    const float nativeW = static_cast<float>(std::max(tex.width, 1));
    const float nativeH = static_cast<float>(std::max(tex.height, 1));
    // Limits the longer side of a raster to 4096 pixels: a 512 x 256 picture may grow at most 8
    // times, to 4096 x 2048.
    const float maxScale = 4096.0f / std::max(nativeW, nativeH);
    auto rasterise = [&](float s) {
        s = std::clamp(s, 0.01f, maxScale);
        return Load(tex, e, std::max(1, static_cast<int>(std::lround(nativeW * s))),
                    std::max(1, static_cast<int>(std::lround(nativeH * s))));
    };
    // Vectors are rasterised at the size they are first seen (so a picture at rest is copied
    // pixel for pixel), but at least at half their own size (a pop-in animation starts from
    // nothing); when drawn much larger they are rasterised again, in steps of at least 1.5.
    const float seen = std::max(outW / nativeW, outH / nativeH);
    if (inserted) {
        // Compositions count as vectors because they can be painted again from their layers at any
        // size; bitmaps are loaded once, at their own size.
        e.vector = tex.path.empty() || IsSvg(tex.path);
        if (!(e.vector ? rasterise(std::max(seen, 0.5f)) : rasterise(1))) {
            e.failed = true;
            log::Warning("cannot load picture \"" + tex.relativePath + "\": " + SDL_GetError());
            return nullptr;
        }
    } else if (e.vector && (outW > e.width * 1.2f || outH > e.height * 1.2f) &&
               e.width < static_cast<int>(nativeW * maxScale)) {
        // Growth up to 1.2 times is left to filtering. A picture 100 wide with a raster of 50 that
        // is now drawn at 65 passes that limit: seen is 0.65, but 0.5 * 1.5 = 0.75 wins and the
        // new raster is 75 wide. The larger step keeps a slow zoom from rasterising in every
        // frame.
        const float current = static_cast<float>(e.width) / nativeW;
        rasterise(std::max(seen, current * 1.5f));  // keeps the old raster on failure
    }
    // Copied pixel for pixel, nearest sampling is exact and much cheaper for a software
    // rasteriser; anything scaled or turned is filtered.
    const bool exact = !turned && std::abs(outW - static_cast<float>(e.width)) < 0.5f &&
                       std::abs(outH - static_cast<float>(e.height)) < 0.5f;
    const SDL_ScaleMode mode = exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    // With a raster 75 wide, a draw at 75.3 still counts as exact and one at 75.6 is filtered.
    if (mode != e.mode) {
        SDL_SetTextureScaleMode(e.texture, mode);
        e.mode = mode;
    }
    return e.texture;
}

// --- text ----------------------------------------------------------------------------------------

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path regular,
                     std::filesystem::path bold)
    : renderer_(renderer), regular_(std::move(regular)), bold_(std::move(bold)) {}

// Must run while the renderer and SDL_ttf are both still up, since it hands textures and fonts
// back to them.
TextCache::~TextCache() {
    for (auto& [key, e] : entries_)
        if (e.rendered.texture) SDL_DestroyTexture(e.rendered.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

// Fonts are cached by file and size and stay open until the cache is destroyed. Failures are
// cached as null for each size, while missingFonts_ goes by file alone, so a missing font is
// reported once whatever sizes are asked for.
TTF_Font* TextCache::OpenFont(const std::filesystem::path& file, int size) {
    auto key = std::make_pair(file.string(), size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f && missingFonts_.insert(file.string()).second)
        log::Warning("cannot open font " + file.string() + " (" + TTF_GetError() +
                     "); texts in it are not drawn. Debian ships it in fonts-dejavu-core.");
    if (f) TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    fonts_[key] = f;
    return f;
}

TextCache::Rendered TextCache::Get(const std::string& text, int pixelSize, bool bold,
                                   const Font* font) {
    // The returned texture belongs to the cache and may be destroyed by a later EndFrame. Empty
    // text or a size of 0 or less gives a result without a texture, which callers must check.
    if (text.empty() || pixelSize <= 0) return {};
    pixelSize = std::min(pixelSize, 512);
    // A font that names a file overrides the bold flag. The flag needs no place in the key,
    // because it acts only through the file chosen here.
    std::filesystem::path file =
        font && !font->path.empty() ? font->path : (bold ? bold_ : regular_);
    auto key = std::make_tuple(file.string(), pixelSize, text);
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.rendered;
    }
    Entry e;
    e.lastUsed = frame_;
    if (TTF_Font* f = OpenFont(file, pixelSize)) {
        // Glyphs are rendered white so that Tint can give them any colour; one texture then serves
        // a text in all its colours.
        const SDL_Color white{255, 255, 255, 255};
        // The plain call does not break lines. In the wrapped one, width 0 means breaking at
        // newlines only.
        SDL_Surface* s = text.find('\n') != std::string::npos
                             ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0)
                             : TTF_RenderUTF8_Blended(f, text.c_str(), white);
        if (s) {
            e.rendered.texture = SDL_CreateTextureFromSurface(renderer_, s);
            e.rendered.width = s->w;
            e.rendered.height = s->h;
            SDL_FreeSurface(s);
            if (e.rendered.texture) {
                SDL_SetTextureBlendMode(e.rendered.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(e.rendered.texture, SDL_ScaleModeLinear);
            }
        }
    }
    // Failures are stored as well, without a texture, so that text which cannot be rendered is not
    // tried again in every frame.
    entries_[key] = e;
    return e.rendered;
}

// Ends a frame for the text cache; lastUsed ages are counted in these calls. The sweep runs on
// every 30th one, so text can outlive its limit a little: with frames = 120, an entry last used at
// 100 survives the sweep at 210 (age 110) and goes at 240 (age 140).
void TextCache::EndFrame(int frames) {
    ++frame_;
    if (frame_ % 30 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > static_cast<uint64_t>(frames)) {
            if (it->second.rendered.texture) SDL_DestroyTexture(it->second.rendered.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- drawing -------------------------------------------------------------------------------------

void Painter::SetClip(const Rect* clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // Rounds outward, so a fractional clip never cuts a partly covered pixel: x = 10.4 with w =
    // 20.2 ends at 30.6 and becomes 10 to 31, which is 21 wide.
    SDL_Rect r{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(clip->y)),
               static_cast<int>(std::ceil(clip->x + clip->w) - std::floor(clip->x)),
               static_cast<int>(std::ceil(clip->y + clip->h) - std::floor(clip->y))};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::FillRect(const Rect& r, Color c) {
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    SDL_Color s = ToSdl(c);
    // Set on each call, because Compose may have left the renderer's draw mode at
    // SDL_BLENDMODE_NONE.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    SDL_FRect f = ToSdl(r);
    SDL_RenderFillRectF(renderer_, &f);
}

// The side strips stop short of the top and bottom ones, so a translucent colour is not blended
// twice in the corners. When r is too low for sides, their height is not positive and FillRect
// skips them.
void Painter::OutlineRect(const Rect& r, Color c, float w) {
    FillRect({r.x, r.y, r.w, w}, c);
    FillRect({r.x, r.y + r.h - w, r.w, w}, c);
    FillRect({r.x, r.y + w, w, r.h - 2 * w}, c);
    FillRect({r.x + r.w - w, r.y + w, w, r.h - 2 * w}, c);
}

void Painter::Text(const std::string& text, const Rect& r, GuiAlign align, int pixelSize,
                   Color color, bool bold, float scale, const Font* font) {
    if (text.empty() || color.a <= 0) return;
    // Text is rendered at its output size and divided back for placing: size 20 at scale 1.5 is
    // rendered at 30, and a texture of 90 x 36 covers 60 x 24 units. The scale must not be 0.
    auto t = text_.Get(text, static_cast<int>(std::lround(pixelSize * scale)), bold, font);
    if (!t.texture) return;
    float w = t.width / scale, h = t.height / scale;
    Vec2 at = Place(r, w, h, align);
    SDL_FRect dst{at.x, at.y, w, h};
    Tint(t.texture, color);
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

void Painter::Picture(const Texture& tex, const Rect& r, Color tint, bool keepAspect,
                      GuiAlign align, float scale) {
    if (tint.a <= 0 || r.w <= 0 || r.h <= 0) return;
    Rect dst = r;
    if (keepAspect && tex.width > 0 && tex.height > 0) {
        // The smaller ratio makes the whole picture fit: 200 x 100 in a 100 x 100 box gives 0.5,
        // so 100 x 50, and a centred one starts 25 lower.
        float s =
            std::min(r.w / static_cast<float>(tex.width), r.h / static_cast<float>(tex.height));
        float w = tex.width * s, h = tex.height * s;
        Vec2 at = Place(r, w, h, align);
        dst = {at.x, at.y, w, h};
    }
    SDL_Texture* t = textures_.Get(tex, dst.w * scale, dst.h * scale);
    if (!t) return;
    Tint(t, tint);
    SDL_FRect f = ToSdl(dst);
    SDL_RenderCopyF(renderer_, t, nullptr, &f);
}

// --- the scene -----------------------------------------------------------------------------------

void Painter::Scene(const DrawList& list, float scale) {
    // List order is paint order; later items cover earlier ones.
    for (const DrawItem& d : list.scene) {
        switch (d.kind) {
            case DrawItem::Sprite:
            case DrawItem::Particle:
                Sprite(d, scale);
                break;
            case DrawItem::Line:
                Line(d);
                break;
            case DrawItem::Text:
                SceneText(d, scale);
                break;
        }
    }
}

void Painter::Sprite(const DrawItem& d, float scale) {
    if (d.color.a <= 0) return;
    float w = std::abs(d.size.x), h = std::abs(d.size.y);
    if (w < 0.01f || h < 0.01f) return;
    SDL_FRect dst{d.center.x - w / 2, d.center.y - h / 2, w, h};
    if (!d.texture) {
        // An emitter without a picture shows its particles as small squares.
        FillRect({dst.x, dst.y, dst.w, dst.h}, d.color);
        return;
    }
    // Whole turns count as unturned, so a sprite at 720 degrees can still be copied with nearest
    // sampling.
    const bool turned = std::fmod(std::abs(d.rotation), 360.0f) > 0.01f;
    SDL_Texture* t = textures_.Get(*d.texture, w * scale, h * scale, turned);
    if (!t) return;
    Tint(t, d.color);
    int flip = SDL_FLIP_NONE;
    // A negative width mirrors too, so together with flipX the two cancel out.
    if (d.flipX != (d.size.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
    if (d.size.y < 0) flip |= SDL_FLIP_VERTICAL;
    // Scene angles turn counter-clockwise with y up; SDL turns clockwise with y down.
    SDL_RenderCopyExF(renderer_, t, nullptr, &dst, -d.rotation, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

// Builds the line as one batch of triangles: a quad for each segment and a disc on each point.
// Three distinct points give 2 * 4 + 3 * 11 = 41 vertices. A lone point comes out as a dot.
void Painter::Line(const DrawItem& d) {
    if (d.points.empty() || d.color.a <= 0) return;
    const float hw = std::max(d.width, 1.0f) / 2;
    const SDL_Color col = ToSdl(d.color);
    vertices_.clear();
    indices_.clear();
    auto vertex = [&](float x, float y) {
        vertices_.push_back(SDL_Vertex{{x, y}, col, {0, 0}});
        return static_cast<int>(vertices_.size() - 1);
    };
    for (size_t i = 0; i + 1 < d.points.size(); ++i) {
        Vec2 a = d.points[i], b = d.points[i + 1];
        float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Coinciding points would divide by zero below; their discs are still drawn.
        if (len < 1e-4f) continue;
        // The normal scaled to half the width. From (0, 0) to (10, 0) at width 4 it is (0, 2), so
        // the corners are (0, 2), (10, 2), (10, -2) and (0, -2), split along v0 to v2.
        float nx = -dy / len * hw, ny = dx / len * hw;
        int v0 = vertex(a.x + nx, a.y + ny), v1 = vertex(b.x + nx, b.y + ny);
        int v2 = vertex(b.x - nx, b.y - ny), v3 = vertex(a.x - nx, a.y - ny);
        indices_.insert(indices_.end(), {v0, v1, v2, v0, v2, v3});
    }
    // Round caps on every point: joins between segments (and between the strips that make one
    // pay line) then close without gaps at any angle.
    const int kSides = 10;
    for (const Vec2& p : d.points) {
        int centre = vertex(p.x, p.y);
        int first = static_cast<int>(vertices_.size());
        for (int k = 0; k < kSides; ++k) {
            float a = static_cast<float>(k) * 6.2831853f / kSides;
            vertex(p.x + hw * std::cos(a), p.y + hw * std::sin(a));
        }
        for (int k = 0; k < kSides; ++k)
            indices_.insert(indices_.end(), {centre, first + k, first + (k + 1) % kSides});
    }
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

void Painter::SceneText(const DrawItem& d, float scale) {
    // A line height of 35 gives 35 / 1.164 = 30.07, so an em of 30. Sizes that round to 0 are not
    // drawn.
    int em = static_cast<int>(std::lround(d.fontSize / kLineHeightPerEm));
    if (em <= 0) return;
    Text(d.text, Rect{d.center.x, d.center.y, 0, 0}, d.textAlign, em, d.color, true, scale,
         d.font.get());
}

// --- the GUI -------------------------------------------------------------------------------------

void Painter::Background(const GuiCommand& c, float scale) {
    if (c.style.background)
        Picture(*c.style.background, c.rect, c.color, false, GuiAlign::MiddleCenter, scale);
    else
        FillRect(c.rect, c.style.backgroundColor * c.color);
}

void Painter::Content(const GuiCommand& c, float scale) {
    // On a framed control the picture is inset so that the background shows around it; it keeps
    // its proportions either way.
    const bool framed = HasBackground(c.style);
    if (c.texture) {
        Rect r = framed ? Inset(c.rect, 4) : c.rect;
        Picture(*c.texture, r, c.color, true, c.style.alignment, scale);
    }
}

void Painter::Gui(const std::vector<GuiCommand>& commands, Vec2 logicalSize, Vec2 pointer,
                  float scale) {
    const Rect screen{0, 0, logicalSize.x, logicalSize.y};
    // Holds the clips of the open groups, used for text. The screen stays at the bottom, so back()
    // is valid even after an unmatched EndGroup. Rectangles are drawn as given, with no group
    // offset added.
    std::vector<Rect> groups{screen};
    for (const GuiCommand& c : commands) {
        if (c.kind == GuiCommand::EndGroup) {
            if (groups.size() > 1) groups.pop_back();
            continue;
        }
        const bool visible = c.clip.w > 0 && c.clip.h > 0;
        if (visible) {
            SetClip(&c.clip);
            Background(c, scale);
            if (c.kind == GuiCommand::Button && HasBackground(c.style) && c.clip.Contains(pointer))
                FillRect(c.clip, {1, 1, 1, 0.12f * c.color.a});
            // A Texture command stretches its picture over the rectangle, while other kinds go
            // through Content, which keeps the aspect.
            if (c.kind == GuiCommand::Texture && c.texture)
                Picture(*c.texture, c.rect, c.color, false, GuiAlign::MiddleCenter, scale);
            else
                Content(c, scale);
            if (!c.text.empty()) {
                // Text may run past its own rectangle (as wide captions do) but not out of its
                // group.
                SetClip(&groups.back());
                const bool bold = c.kind != GuiCommand::Label;
                Text(c.text, Inset(c.rect, 4), c.style.alignment, c.fontSize,
                     c.style.textColor * c.color, bold, scale);
            }
        }
        // Pushed even when the group is clipped away entirely, so that its EndGroup pops this
        // entry and not an outer group's.
        if (c.kind == GuiCommand::BeginGroup) groups.push_back(c.clip);
    }
    // The clip is renderer state and would otherwise cut whatever is drawn next.
    SetClip(nullptr);
}

}  // namespace platform
