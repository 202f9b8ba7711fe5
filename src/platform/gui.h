#pragma once
// The immediate-mode GUI. Components call it from their GuiPass; every call becomes a command in
// the frame's draw list (which the headless backend keeps for tests). A button reports a press
// when this frame's pointer press lies inside its visible rectangle.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"

namespace platform {

/// Row by row, upper to lower and left to right (the desktop painter relies on the order).
enum class GuiAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct GuiStyle {
    std::string name;
    int fontSize = 0;  ///< 0: the skin's default size
    GuiAlign alignment = GuiAlign::UpperLeft;
    Color textColor = Color::White();
    TextureRef background;              ///< drawn stretched behind the content; empty draws nothing
    Color backgroundColor{0, 0, 0, 0};  ///< plain fill when there is no background picture
};

struct GuiSkin {
    std::string name = "default";
    int defaultFontSize = 18;
    FontRef font;
    std::map<std::string, GuiStyle> styles;  ///< "Box", "button", "label" and the skin's own

    GuiSkin();
    /// The named style; an unknown name gives the "label" style.
    GuiStyle& Style(const std::string& name);
    const GuiStyle& Style(const std::string& name) const;
};
using GuiSkinRef = std::shared_ptr<GuiSkin>;

struct GuiCommand {
    enum Kind { Label, Button, Texture, Box, BeginGroup, EndGroup } kind = Label;
    Rect rect;  ///< absolute screen rectangle (GUI coordinates, origin top left)
    Rect clip;  ///< visible part; empty width/height when fully clipped
    std::string text;
    TextureRef texture;
    Color color;  ///< GUI colour at the time of the call
    GuiStyle style;
    int fontSize = 0;  ///< resolved size in pixels
    bool pressed = false;
};

class Gui {
  public:
    // --- state read and set by components during their GUI pass ----------------------------
    Color color = Color::White();
    GuiSkinRef skin = std::make_shared<GuiSkin>();
    /// Pointer position in GUI coordinates (origin top left).
    Vec2 PointerPosition() const { return pointer_; }

    void Label(Rect r, const std::string& text, const GuiStyle& style);
    void Label(Rect r, const std::string& text) { Label(r, text, skin->Style("label")); }
    void Label(Rect r, const TextureRef& tex, const GuiStyle& style);
    bool Button(Rect r, const std::string& text, const GuiStyle& style);
    bool Button(Rect r, const std::string& text) { return Button(r, text, skin->Style("button")); }
    bool Button(Rect r, const TextureRef& tex, const GuiStyle& style);
    bool Button(Rect r, const TextureRef& tex) { return Button(r, tex, skin->Style("button")); }
    /// A picture stretched into the rectangle, tinted by `color`.
    void DrawTexture(Rect r, const TextureRef& tex);
    /// A clipping group: later rectangles are relative to its top-left corner and clipped to it.
    void BeginGroup(Rect r, const std::string& title, const GuiStyle& style);
    void BeginGroup(Rect r) { BeginGroup(r, "", GuiStyle{}); }
    void EndGroup();

    // --- engine side -------------------------------------------------------------------------
    void BeginFrame(Vec2 screenSize, Vec2 pointer, std::optional<Vec2> press);
    const std::vector<GuiCommand>& Commands() const { return commands_; }
    std::vector<GuiCommand> TakeCommands() { return std::move(commands_); }
    Vec2 ScreenSize() const { return screen_; }

  private:
    Rect Place(Rect r, Rect* clipOut) const;
    bool Hit(const Rect& clip) const;
    GuiCommand Make(GuiCommand::Kind k, Rect r, const GuiStyle& style);

    struct Group {
        Rect rect, clip;
    };
    std::vector<Group> groups_;
    std::vector<GuiCommand> commands_;
    Vec2 screen_{1280, 720};
    Vec2 pointer_;
    std::optional<Vec2> press_;
};

}  // namespace platform
    /// Closes the GUI pass; drawing calls are a misuse until the next BeginFrame.
    void EndFrame() { inPass_ = false; }
    /// Between BeginFrame and EndFrame.
    bool InPass() const { return inPass_; }
    /// The commands of the current pass so far, in call order.
    bool inPass_ = false;
