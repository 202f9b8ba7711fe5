#pragma once
// Assets as the game sees them: pictures, sound clips, fonts, shaders. Loading them reads only
// what the rules need (a picture's size, a clip's length); backends decode the files themselves.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform {

struct Texture;

/// One layer of a picture composed in code: another picture stretched into a rectangle, or a
/// line of text. Rectangles are in the composed picture's pixels, origin top left.
struct TextureLayer {
    std::shared_ptr<const Texture> picture;  ///< empty for a text layer
    Rect rect;
    std::string text;
    float fontSize = 24;  ///< pixels
    Color color = Color::White();
    enum class Align { Left, Center, Right } align = Align::Left;
    bool fill = false;  ///< a plain rectangle of `color` (no picture, no text)
};

/// The largest picture side the game takes from a file header, in pixels; a picture claiming more
/// (or less than one pixel) is refused as no picture. The bounds of what scenes configure are in
/// common/config_bounds.h.
inline constexpr int kMaxPictureSide = 16384;
/// The most pixels the pictures of one Assets may hold together (as their headers give them):
/// one picture of the largest size, or twenty times the shipped pictures. A picture that would
/// pass it is refused, so a folder of huge pictures cannot take the memory a decoder would need.
inline constexpr int64_t kMaxPicturePixelsTotal = int64_t{1} << 28;

/// A picture. Also serves as a sprite: its size in scene units is pixels / pixelsPerUnit.
struct Texture {
    std::string name;            ///< file stem, e.g. "ComingSoon Logo"
    std::filesystem::path path;  ///< absolute path of the file; empty for generated pictures
    std::string relativePath;    ///< path relative to the assets folder, as scenes name it
    int width = 0, height = 0;   ///< pixels
    float pixelsPerUnit = 100;
    /// For a picture composed in code (no file): what to draw into it, in order. Backends
    /// render it once into a texture of width x height.
    std::vector<TextureLayer> layers;
    /// Size in scene units: pixels / pixelsPerUnit (which must not be 0).
    Vec2 SizeInUnits() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};
using TextureRef = std::shared_ptr<const Texture>;
using SpriteRef = TextureRef;

struct AudioClip {
    std::string name;
    std::filesystem::path path;
    std::string relativePath;
    double length = 0;  ///< seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

struct Font {
    std::string name;
    std::filesystem::path path;
};
using FontRef = std::shared_ptr<const Font>;

/// A shader only names how a material is drawn; both backends draw lines and sprites flat.
struct Shader {
    std::string name;
};
using ShaderRef = std::shared_ptr<const Shader>;

/// A drawing material made from a shader, with its own colour.
struct Material {
    ShaderRef shader;
    Color color = Color::White();
};
using MaterialRef = std::shared_ptr<Material>;

class AssetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Loads assets by their path relative to the assets folder, once each: a second load of the same
/// path returns the same asset without reading the file again.
class Assets {
  public:
    /// Reads nothing yet; the folder need not exist until the first load.
    explicit Assets(std::filesystem::path root);

    /// The assets folder, as given.
    const std::filesystem::path& Root() const { return root_; }

    /// Each throws AssetError, naming the path, when the path is empty, absolute or leaves the
    /// assets folder, or the file is missing or not what its kind needs (an SVG or PNG picture
    /// of 1 to kMaxPictureSide pixels a side that keeps the pictures loaded so far within
    /// kMaxPicturePixelsTotal; a PCM WAV sound with data, whose chunks lie inside
    /// the file). A failed load keeps nothing.
    TextureRef LoadTexture(const std::string& relativePath);
    AudioClipRef LoadClip(const std::string& relativePath);
    FontRef LoadFont(const std::string& relativePath);
    /// A shader is only a name (no file is read); never throws.
    ShaderRef LoadShader(const std::string& name);

    /// Resolves a relative path inside the assets folder (symbolic links followed); throws
    /// AssetError if it is empty, absolute, or would leave the folder. The file need not exist.
    std::filesystem::path Resolve(const std::string& relativePath) const;

    /// A picture made in code (e.g. the pay table), registered under a name; a second picture of
    /// the same name replaces the first for later lookups (holders of the first keep it).
    TextureRef AddGenerated(const std::string& name, int width, int height,
                            std::vector<TextureLayer> layers = {});

  private:
    std::filesystem::path root_;
    std::map<std::string, TextureRef> textures_;
    int64_t picturePixels_ = 0;  ///< of the pictures loaded from files
    std::map<std::string, AudioClipRef> clips_;
    std::map<std::string, FontRef> fonts_;
    std::map<std::string, ShaderRef> shaders_;
};

/// The assets folder of this checkout (a non-empty SLOTS_ASSETS environment variable overrides
/// the built-in path). Does not check that the folder exists.
std::filesystem::path DefaultAssetsRoot();

}  // namespace platform
