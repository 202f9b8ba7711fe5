#pragma once
// Draws the engine's draw lists with an SDL renderer: pictures from a cache that rasterises each
// SVG once at the size it is shown, text from a cache of rendered strings, thick lines as
// triangle geometry. Internal to the desktop backend.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/engine.h"
#include "platform/gui.h"

namespace platform {

class TextCache;

/// Pictures by file (or composed from their layers), rasterised at the size they are drawn at in
/// output pixels and again when drawn much larger, so scaled-up symbols and high-DPI windows stay
/// sharp.
class TextureCache {
  public:
    /// `text` draws the text layers of pictures composed in code.
    TextureCache(SDL_Renderer* renderer, TextCache& text) : renderer_(renderer), text_(text) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The SDL texture of a picture, good for drawing it `outW` x `outH` output pixels large
    /// (`turned`: at an angle); nullptr for a picture that cannot be loaded (warned once), or
    /// that has neither a file nor layers to compose it from.
    SDL_Texture* Get(const Texture& texture, float outW, float outH, bool turned = false);

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // rasterised size
        bool failed = false;
        bool vector = false;  // an SVG file or layers: can be made again at any size
        SDL_ScaleMode mode = SDL_ScaleModeLinear;
    };
    bool Load(const Texture& texture, Entry& e, int w, int h);
    /// Renders a picture's layers into a target texture of w x h pixels.
    SDL_Texture* Compose(const Texture& texture, int w, int h);

    SDL_Renderer* renderer_;
    TextCache& text_;
    std::unordered_map<std::string, Entry> entries_;
};

/// Rendered strings by (font, pixel size, text), drawn white and tinted when drawn, so a colour
/// change costs nothing. Strings unused for a while are dropped: counting-up balances make a new
/// string every frame.
class TextCache {
  public:
    /// Fonts open on first use; `regular` and `bold` serve texts that name no font of their own.
    /// The renderer must outlive the cache.
    TextCache(SDL_Renderer* renderer, std::filesystem::path regular, std::filesystem::path bold);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // output pixels
    };
    /// The text at `pixelSize` output pixels (points at 72 dpi); an empty result for empty text
    /// or when the font is missing (warned once).
    Rendered Get(const std::string& text, int pixelSize, bool bold, const Font* font = nullptr);
    /// Drops strings that were not drawn for `frames` frames.
    void EndFrame(int frames = 90);
    size_t Size() const { return entries_.size(); }

  private:
    TTF_Font* OpenFont(const std::filesystem::path& file, int size);
    struct Entry {
        Rendered rendered;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::filesystem::path regular_, bold_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> missingFonts_;
    std::map<std::tuple<std::string, int, std::string>, Entry> entries_;
    uint64_t frame_ = 0;
};

/// Draws one draw list. Coordinates are logical pixels (origin top left); `scale` is output
/// pixels per logical pixel, which sizes the rasterised pictures and text.
class Painter {
  public:
    /// The renderer and both caches must outlive the painter.
    Painter(SDL_Renderer* renderer, TextureCache& textures, TextCache& text)
        : renderer_(renderer), textures_(textures), text_(text) {}

    /// Clears to the list's colour and draws its scene items in order.
    void Scene(const DrawList& list, float scale);
    /// `pointer`: logical pixels, origin top left, for the hover highlight of buttons.
    void Gui(const std::vector<GuiCommand>& commands, Vec2 logicalSize, Vec2 pointer, float scale);

    // --- pieces the ad card reuses -------------------------------------------------------------
    /// A filled rectangle, and the outline of one `width` logical pixels thick.
    void FillRect(const Rect& r, Color c);
    void OutlineRect(const Rect& r, Color c, float width);
    /// Text placed in a rectangle by an alignment, `pixelSize` logical pixels high.
    void Text(const std::string& text, const Rect& r, GuiAlign align, int pixelSize, Color color,
              bool bold, float scale, const Font* font = nullptr);
    /// A picture stretched into a rectangle (or fitted into it keeping its proportions).
    void Picture(const Texture& tex, const Rect& r, Color tint, bool keepAspect, GuiAlign align,
                 float scale);
    /// Clips what follows to a logical rectangle; nullptr lifts the clip.
    void SetClip(const Rect* clip);

  private:
    void Sprite(const DrawItem& d, float scale);
    void Line(const DrawItem& d);
    void SceneText(const DrawItem& d, float scale);
    void Background(const GuiCommand& c, float scale);
    void Content(const GuiCommand& c, float scale);

    SDL_Renderer* renderer_;
    TextureCache& textures_;
    TextCache& text_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace platform
