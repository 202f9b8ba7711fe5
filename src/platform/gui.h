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
#include "platform/defaults.h"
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

/// How a label, button or group looks.
struct GuiStyle {
    std::string name;
    int fontSize = 0;  ///< 0: the skin's default size
    GuiAlign alignment = GuiAlign::UpperLeft;
    Color textColor = Color::White();
    TextureRef background;              ///< drawn stretched behind the content; empty draws nothing
    Color backgroundColor{0, 0, 0, 0};  ///< plain fill when there is no background picture
};

/// Text of `size` pixels (0: the skin's default size) in `color`, placed by `align`, over nothing.
GuiStyle TextStyle(int size, Color color = Color::White(), GuiAlign align = GuiAlign::MiddleCenter);
/// The same text over a plain fill of `fill` (a fill alone with the defaults).
GuiStyle FillStyle(Color fill, int size = 0, Color color = Color::White(),
                   GuiAlign align = GuiAlign::MiddleCenter);

/// A named set of styles (the menu's, the pay table's) and the default font.
struct GuiSkin {
    std::string name = "default";
    int defaultFontSize = 18;
    FontRef font;
    std::map<std::string, GuiStyle> styles;  ///< "Box", "button", "label" and the skin's own

    /// A skin with the three standard styles "Box", "button" and "label".
    GuiSkin();
    /// The named style; an unknown name gives the "label" style (which the skin must keep). The
    /// reference lives until the skin's styles change.
    GuiStyle& Style(const std::string& name);
    const GuiStyle& Style(const std::string& name) const;
};
using GuiSkinRef = std::shared_ptr<GuiSkin>;

/// What the keyboard asks of the GUI in one frame.
struct GuiKeys {
    bool next = false;      ///< Tab: the focus moves to the next control
    bool previous = false;  ///< Shift+Tab: to the control before
    bool activate = false;  ///< Enter or Space: the control with the focus is pressed
};

/// One GUI call as the frame's draw list keeps it.
struct GuiCommand {
    /// A Target draws nothing: it stands for a control drawn elsewhere (a button of the scene)
    /// so that the keyboard and screen readers reach it like a GUI button.
    enum Kind { Label, Button, Texture, Box, BeginGroup, EndGroup, Target } kind = Label;
    Rect rect;  ///< absolute screen rectangle (GUI coordinates, origin top left)
    Rect clip;  ///< visible part; empty width/height when fully clipped
    std::string text;
    TextureRef texture;
    Color color;  ///< GUI colour at the time of the call
    GuiStyle style;
    int fontSize = 0;  ///< resolved size in pixels
    bool pressed = false;
    /// A control's name as a screen reader says it (a text button's text unless given).
    std::string name;
    bool focused = false;  ///< the keyboard's focus is on this control
};

/// The immediate-mode GUI of one engine. The drawing calls (Label, Button, DrawTexture,
/// BeginGroup, EndGroup) are valid only inside a component's GuiPass; a call anywhere else is a
/// misuse that a debug check stops. Rectangles are in GUI coordinates (origin top left) and
/// relative to the innermost open group.
class Gui {
  public:
    // --- state read and set by components during their GUI pass ----------------------------
    /// Tint of the calls that follow; reset to white at the start of every GUI pass.
    Color color = Color::White();
    /// The skin whose styles the short forms use; never null.
    GuiSkinRef skin = std::make_shared<GuiSkin>();
    /// Pointer position in GUI coordinates (origin top left), as of this frame.
    Vec2 PointerPosition() const { return pointer_; }

    /// Text in a rectangle, in a style (the short form: the skin's "label" style).
    void Label(Rect r, const std::string& text, const GuiStyle& style);
    void Label(Rect r, const std::string& text) { Label(r, text, skin->Style("label")); }
    /// A picture in a rectangle, in a style.
    void Label(Rect r, const TextureRef& tex, const GuiStyle& style);
    /// A button with a text or a picture (short forms: the skin's "button" style). Returns true
    /// in the frame whose press (pointer press or first touch) lies inside its visible, unclipped
    /// part; a fully clipped button is never pressed.
    bool Button(Rect r, const std::string& text, const GuiStyle& style);
    bool Button(Rect r, const std::string& text) { return Button(r, text, skin->Style("button")); }
    /// A picture button; `name` is what a screen reader says of it.
    bool Button(Rect r, const TextureRef& tex, const GuiStyle& style, const std::string& name = "");
    bool Button(Rect r, const TextureRef& tex) { return Button(r, tex, skin->Style("button")); }
    /// A control drawn by the scene at `r` (a deck button), named `name`: it joins the keyboard's
    /// order and the screen reader's list, draws nothing and takes no pointer press (the scene
    /// does). True in the frame the keyboard or a screen reader presses it.
    bool Target(Rect r, const std::string& name);
    /// The keyboard's focus is on a control (Space then presses it rather than spinning).
    bool HasFocus() const { return focus_ >= 0; }
    /// A picture stretched into the rectangle, tinted by `color`.
    void DrawTexture(Rect r, const TextureRef& tex);
    /// A clipping group: later rectangles are relative to its top-left corner and clipped to it
    /// (and to every enclosing group). Close each with EndGroup in the same GuiPass.
    void BeginGroup(Rect r, const std::string& title, const GuiStyle& style);
    void BeginGroup(Rect r) { BeginGroup(r, "", GuiStyle{}); }
    /// Closes the innermost group; one without an open group is ignored.
    void EndGroup();

    // --- engine side -------------------------------------------------------------------------
    /// Opens the GUI pass of a frame: forgets last pass's commands and groups, resets `color`,
    /// takes the screen size, pointer and press (GUI coordinates) of this frame, and the keys:
    /// Tab and Shift+Tab step through last frame's controls in drawing order (round), a press
    /// of the pointer puts the focus away.
    void BeginFrame(Vec2 screenSize, Vec2 pointer, std::optional<Vec2> press, GuiKeys keys = {});
    /// Presses control `index` (drawing order of the last frame) in the next frame, as a screen
    /// reader's activation of it does; an index past the controls does nothing.
    void PressControl(int index) { pendingPress_ = index; }
    /// Within the pass: the press that the calls from here on answer (the engine hands a frame's
    /// press to the ad card alone while one covers the game); closes any open group.
    void SetPress(std::optional<Vec2> press) {
        press_ = press;
        groups_.clear();
    }
    /// Closes the GUI pass (drawing the focus ring over the control that has the focus);
    /// drawing calls are a misuse until the next BeginFrame.
    void EndFrame();
    /// Between BeginFrame and EndFrame.
    bool InPass() const { return inPass_; }
    /// The commands of the current pass so far, in call order.
    const std::vector<GuiCommand>& Commands() const { return commands_; }
    /// Hands over the pass's commands (for the draw list) and leaves none.
    std::vector<GuiCommand> TakeCommands() { return std::move(commands_); }
    /// The screen size of the current pass, in pixels.
    Vec2 ScreenSize() const { return screen_; }

  private:
    Rect Place(Rect r, Rect* clipOut) const;
    bool Hit(const Rect& clip) const;
    GuiCommand Make(GuiCommand::Kind k, Rect r, const GuiStyle& style);
    /// Gives a visible control its place in the keyboard's order; true when a key or a screen
    /// reader presses it in this frame.
    bool Control(GuiCommand& c);

    struct Group {
        Rect rect, clip;
    };
    std::vector<Group> groups_;
    std::vector<GuiCommand> commands_;
    Vec2 screen_ = kDefaultScreenSize;
    Vec2 pointer_;
    std::optional<Vec2> press_;
    bool inPass_ = false;
    // The keyboard: the focus is an index into the controls in drawing order, kept by name too
    // so that it stays on its control when others come or go before it.
    std::vector<std::string> controls_, lastControls_;
    int focus_ = -1;
    std::string focusName_;
    int pressIndex_ = -1, pendingPress_ = -1;
};

/// A frame `width` pixels wide just inside `r` (relative to the open group), in `color`; in the
/// GUI pass.
void DrawFrame(Gui& gui, Rect r, float width, Color color);

}  // namespace platform
