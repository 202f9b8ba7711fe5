#pragma once
// Readers of the machine configuration records and of the other field kinds that several
// components share (GUI skins). A record that refers to objects is read into a description that
// keeps the checked links; Build turns it into the game's record once the objects exist.
#include <vector>

#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/scene_view.h"
#include "rules/records.h"
#include "scenes/fields.h"

namespace scenes {

/// {"name", "defaultFontSize", "font", "styles": {"Box": {fontSize, alignment, textColor,
/// background, backgroundColor}, ...}}; styles not named keep the skin's defaults.
platform::GuiSkinRef ReadSkin(const Value& v);

common::IconInfo ReadIconInfo(const Value& v);
common::AudioInfo ReadAudioInfo(const Value& v);
common::LineNumbersInfo ReadLineNumbers(const Value& v);
common::LevelInfo ReadLevelInfo(const Value& v);

struct LineInfoDesc {
    common::LineInfo plain;  ///< every field but the line object
    ObjectLink lineParent;
};

struct LinesInfoDesc {
    common::LinesInfo plain;  ///< without its lines
    std::vector<LineInfoDesc> lines;
    common::LinesInfo Build(const BuildContext& b) const;
};
/// `lineObjectRequired`: the drop machine draws every line, so each needs its line object.
LinesInfoDesc ReadLinesInfo(const Value& v, bool lineObjectRequired);

struct ButtonInfoDesc {
    ObjectLink sprite;
    common::ButtonInfo::FunctionType functionType{};
};
ButtonInfoDesc ReadButtonInfo(const Value& v);
std::vector<common::ButtonInfo> Build(const std::vector<ButtonInfoDesc>& d, const BuildContext& b);

struct DisplayInfoDesc {
    ComponentLink<platform::TextLabel> textObject;
    common::DisplayInfo::FunctionType functionType{};
};
DisplayInfoDesc ReadDisplayInfo(const Value& v);
std::vector<common::DisplayInfo> Build(const std::vector<DisplayInfoDesc>& d,
                                       const BuildContext& b);

struct BonusInfoDesc {
    ObjectLink bonusText, bonusBackground, bonusInfoParent;
    ComponentLink<platform::TextLabel> bonusAmountText;
    ComponentLink<platform::SceneView> bonusCamera;
    std::vector<ObjectLink> items;
    std::vector<float> winningAmounts;
    std::vector<ComponentLink<platform::SpriteView>> fadeObjects;
    common::BonusInfo Build(const BuildContext& b) const;
};
BonusInfoDesc ReadBonusInfo(const Value& v);

}  // namespace scenes
