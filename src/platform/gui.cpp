/*
 * Turns each drawing call into a command with an absolute rectangle, its visible part and a
 * resolved font size, and answers presses on the spot. BeginFrame settles focus and keyboard press
 * as indices into the previous pass's controls, because this pass's controls are not known yet.
 * The calls that follow rebuild that list in drawing order and compare their own index with the
 * two. EndFrame adds the focus ring, finds the focused control again by name and saves the list
 * for the next BeginFrame.
 */
#include "platform/gui.h"

#include <algorithm>

#include "platform/debug_check.h"

namespace platform {

// Size 0 in these styles is resolved in Gui::Make, so changing defaultFontSize later still affects
// them.
GuiSkin::GuiSkin() {
    GuiStyle box{"Box",          0,       GuiAlign::UpperCenter,
                 Color::White(), nullptr, {0.1f, 0.1f, 0.15f, 0.9f}};
    GuiStyle button{"button",       0,       GuiAlign::MiddleCenter,
                    Color::White(), nullptr, {0.2f, 0.2f, 0.3f, 0.9f}};
    GuiStyle label{"label", 0, GuiAlign::UpperLeft, Color::White(), nullptr, {0, 0, 0, 0}};
    styles["Box"] = box;
    styles["button"] = button;
    styles["label"] = label;
}

GuiStyle TextStyle(int size, Color color, GuiAlign align) {
    GuiStyle s;
    s.name = "text";
    s.fontSize = size;
    s.alignment = align;
    s.textColor = color;
    return s;
}

GuiStyle FillStyle(Color fill, int size, Color color, GuiAlign align) {
    GuiStyle s = TextStyle(size, color, align);
    s.name = "fill";
    s.backgroundColor = fill;
    return s;
}

// Four labels with empty text, so only their fill shows. With r = {10, 10, 100, 50} and width 2,
// the lower strip starts at y 58 and the right one at x 108.
void DrawFrame(Gui& gui, Rect r, float width, Color color) {
    const GuiStyle s = FillStyle(color);
    gui.Label({r.x, r.y, r.w, width}, "", s);
    gui.Label({r.x, r.y + r.h - width, r.w, width}, "", s);
    gui.Label({r.x, r.y, width, r.h}, "", s);
    gui.Label({r.x + r.w - width, r.y, width, r.h}, "", s);
}

// If "label" itself has been removed, operator[] inserts a default-constructed style under that
// name and returns it.
GuiStyle& GuiSkin::Style(const std::string& n) {
    auto it = styles.find(n);
    return it != styles.end() ? it->second : styles["label"];
}

// Cannot insert into a const map, so a skin without "label" makes at() throw std::out_of_range.
const GuiStyle& GuiSkin::Style(const std::string& n) const {
    auto it = styles.find(n);
    if (it != styles.end()) return it->second;
    return styles.at("label");
}

void Gui::BeginFrame(Vec2 screen, Vec2 pointer, std::optional<Vec2> press, GuiKeys keys) {
    // A click or a tap means the player is not using the keyboard: the ring goes.
    if (press) focus_ = -1;
    const int n = static_cast<int>(lastControls_.size());
    // Also keeps the modulo below from dividing by zero.
    if (n == 0) {
        focus_ = -1;
    } else if (keys.next) {
        // With three controls, focus 2 wraps to 0; with no focus yet, Tab starts at the first.
        focus_ = focus_ < 0 ? 0 : (focus_ + 1) % n;
    } else if (keys.previous) {
        // Adding n keeps the left operand of % from going negative: with three controls, 0 becomes
        // 2.
        focus_ = focus_ < 0 ? n - 1 : (focus_ + n - 1) % n;
    }
    if (focus_ >= 0) focusName_ = lastControls_[focus_];
    // The activation key wins over a press queued by PressControl. The queued one is cleared next
    // either way, so it lasts one frame; -1 matches no control.
    pressIndex_ = keys.activate && focus_ >= 0 ? focus_ : pendingPress_;
    pendingPress_ = -1;
    controls_.clear();
    screen_ = screen;
    pointer_ = pointer;
    press_ = press;
    groups_.clear();
    commands_.clear();
    color = Color::White();
    inPass_ = true;
}

static Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Gui::Place(Rect r, Rect* clipOut) const {
    Rect abs = r;
    Rect clip{0, 0, screen_.x, screen_.y};
    if (!groups_.empty()) {
        abs.x += groups_.back().rect.x;
        abs.y += groups_.back().rect.y;
        // The innermost group is enough: its rectangle is already absolute and its clip already
        // cut by the groups around it.
        clip = groups_.back().clip;
    }
    if (clipOut) *clipOut = Intersect(abs, clip);
    return abs;
}

bool Gui::Hit(const Rect& clip) const {
    return press_ && clip.w > 0 && clip.Contains(*press_);
}

GuiCommand Gui::Make(GuiCommand::Kind k, Rect r, const GuiStyle& style) {
    // Outside the pass a command would be wiped by the next BeginFrame, or land in the wrong
    // frame's draw list, and a button would answer last frame's press.
    SLOTS_DEBUG_CHECK(inPass_,
                      "a Gui drawing call is valid only in the GUI pass: call it from the "
                      "component's GuiPass(), not from SetUp, Start, FrameUpdate or a routine");
    GuiCommand c;
    c.kind = k;
    c.rect = Place(r, &c.clip);
    c.color = color;
    c.style = style;
    c.fontSize = style.fontSize > 0 ? style.fontSize : skin->defaultFontSize;
    return c;
}

void Gui::Label(Rect r, const std::string& text, const GuiStyle& style) {
    GuiCommand c = Make(GuiCommand::Label, r, style);
    c.text = text;
    commands_.push_back(std::move(c));
}

void Gui::Label(Rect r, const TextureRef& tex, const GuiStyle& style) {
    GuiCommand c = Make(GuiCommand::Label, r, style);
    c.texture = tex;
    commands_.push_back(std::move(c));
}

// Set c.name before calling, since it is copied into the order here and EndFrame finds the focus
// by it.
bool Gui::Control(GuiCommand& c) {
    if (c.clip.w <= 0 || c.clip.h <= 0) return false;  // out of sight, out of the order
    const int index = static_cast<int>(controls_.size());
    controls_.push_back(c.name);
    c.focused = index == focus_;
    return index == pressIndex_;
}

bool Gui::Button(Rect r, const std::string& text, const GuiStyle& style) {
    GuiCommand c = Make(GuiCommand::Button, r, style);
    c.text = text;
    c.name = text;
    // Control stays on the left of ||: it registers the button, and short-circuiting past it would
    // shift the index of every later control.
    c.pressed = Control(c) || Hit(c.clip);
    bool pressed = c.pressed;
    commands_.push_back(std::move(c));
    return pressed;
}

bool Gui::Button(Rect r, const TextureRef& tex, const GuiStyle& style, const std::string& name) {
    GuiCommand c = Make(GuiCommand::Button, r, style);
    c.texture = tex;
    c.name = name;
    c.pressed = Control(c) || Hit(c.clip);
    bool pressed = c.pressed;
    commands_.push_back(std::move(c));
    return pressed;
}

bool Gui::Target(Rect r, const std::string& name) {
    GuiCommand c = Make(GuiCommand::Target, r, GuiStyle{});
    c.name = name;
    // No Hit here, so a pointer press leaves a Target unpressed.
    c.pressed = Control(c);
    const bool pressed = c.pressed;
    commands_.push_back(std::move(c));
    return pressed;
}

void Gui::EndFrame() {
    // The ring over the focused control, last so that nothing covers it: a dark band outside a
    // light one shows on any background.
    for (size_t i = 0; i < commands_.size(); ++i) {
        if (!commands_[i].focused) continue;
        // A copy, because DrawFrame appends to commands_ and may reallocate it.
        const Rect r = commands_[i].clip;
        // 4.5 pixels on a screen 1080 high; the minimum of 2 applies below 480.
        const float w = std::max(2.0f, screen_.y / 240);
        const Rect view{0, 0, screen_.x, screen_.y};
        // The clip is already absolute; a group left open would offset and cut the ring.
        groups_.clear();
        // Inside the view, so that a control at its edge shows its ring whole.
        DrawFrame(*this, Intersect({r.x - 2 * w, r.y - 2 * w, r.w + 4 * w, r.h + 4 * w}, view), w,
                  {0.05f, 0.05f, 0.1f, 1});
        DrawFrame(*this, Intersect({r.x - w, r.y - w, r.w + 2 * w, r.h + 2 * w}, view), w,
                  {1, 1, 1, 1});
        break;
    }
    // The focus follows its control by name when the controls before it changed.
    const int n = static_cast<int>(controls_.size());
    if (focus_ >= 0 && (focus_ >= n || controls_[focus_] != focusName_)) {
        // With focus 1 on "B" in A, B, a new X in front moves it to 2. Among equal names the first
        // is taken. If the name is gone, the index stays, capped at the last control, or becomes
        // -1 when there are none.
        const auto it = std::find(controls_.begin(), controls_.end(), focusName_);
        focus_ = it != controls_.end() ? static_cast<int>(it - controls_.begin())
                                       : std::min(focus_, n - 1);
    }
    focusName_ = focus_ >= 0 ? controls_[focus_] : std::string();
    lastControls_ = controls_;
    // Stays after the ring, whose labels go through the pass check in Make.
    inPass_ = false;
}

void Gui::DrawTexture(Rect r, const TextureRef& tex) {
    GuiCommand c = Make(GuiCommand::Texture, r, GuiStyle{});
    c.texture = tex;
    commands_.push_back(std::move(c));
}

void Gui::BeginGroup(Rect r, const std::string& title, const GuiStyle& style) {
    GuiCommand c = Make(GuiCommand::BeginGroup, r, style);
    c.text = title;
    // Taken before c is moved from, and pushed only after Make, so the group's own rectangle is
    // placed relative to the enclosing group.
    Group g{c.rect, c.clip};
    commands_.push_back(std::move(c));
    groups_.push_back(g);
}

void Gui::EndGroup() {
    SLOTS_DEBUG_CHECK(inPass_,
                      "Gui::EndGroup is valid only in the GUI pass, in the GuiPass() that opened "
                      "the group");
    if (groups_.empty()) return;  // an unmatched EndGroup is ignored rather than corrupting state
    groups_.pop_back();
    GuiCommand c;
    c.kind = GuiCommand::EndGroup;
    commands_.push_back(std::move(c));
}

}  // namespace platform
