#pragma once
// The configuration records of a machine, its run-time slot records and the sound-cue record.
// Plain data with public fields; a new record has every number 0, every flag false and every
// text, list and reference empty.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "rules/money.h"

namespace platform {
class TextLabel;
class SpriteView;
class SceneView;
class SoundOutput;
class Component;
}  // namespace platform

namespace common {

struct IconInfo {
    enum class IconType { Normal = 0, Bonus = 1, Scatter = 2, Wild = 3 };
    enum class Frequency { MostCommon = 0, Common = 1, LessCommon = 2, Rare = 3 };

    std::string Name;
    platform::SpriteRef sprite;
    std::vector<platform::SpriteRef> spriteAnimation;
    float animatedFramesPerSecond = 0;  ///< seconds per frame, despite the name
    IconType iconType = IconType::Normal;
    Frequency frequency = Frequency::MostCommon;
    float xTwo = 0, xThree = 0, xFour = 0, xFive = 0;
};
using IconType = IconInfo::IconType;
using Frequency = IconInfo::Frequency;

struct SlotInfo {
    int ID = 0;
    platform::ObjectRef sprite;
    platform::Vec2 size;
    bool canAnimate = false;
    bool animating = false;
    bool collided = false;
};

struct ReelInfo {
    platform::ObjectRef reel;
    std::vector<SlotInfo> slotOrder;
    bool spinning = false;
    float targetPosition = 0;
};

struct LineNumbersInfo {
    enum class slot { Top = 0, Middle = 1, Bottom = 2 };
    slot firstReel = slot::Top;
    slot secondReel = slot::Top;
    slot thirdReel = slot::Top;
    slot forthReel = slot::Top;
    slot fifthReel = slot::Top;

    /// Row on reel r (0..4), as its numeric value.
    int Row(int r) const {
        const slot rows[5] = {firstReel, secondReel, thirdReel, forthReel, fifthReel};
        return static_cast<int>(rows[r]);
    }
};

struct LineInfo {
    LineNumbersInfo LineNumbers;
    platform::Vec3 lineBoxPosition;
    platform::ObjectRef lineParent;
    platform::Color thisColor;
    Coins winningValue = 0;  ///< what the line pays
    bool winner = false;
    std::vector<platform::Vec3> anchorPositions;
    std::vector<int> lineNumbers;
    int winningIconID = 0;
    std::vector<int> winningIconIDs;
};

struct LinesInfo {
    platform::TextureRef lineBlock;
    platform::Vec2 lineBoxSize;
    float lineNumberSize = 0;
    platform::ShaderRef lineShader;
    float lineWidth = 0;
    std::vector<LineInfo> lineInfo;
};

struct ButtonInfo {
    enum class FunctionType {
        Spin = 0,
        DecreaseLines,
        IncreaseLines,
        DecreaseBet,
        IncreaseBet,
        PayTable,
        MaxBet,
        Settings,
        Lobby,
        EarnCredits
    };
    platform::ObjectRef sprite;
    FunctionType functionType = FunctionType::Spin;
};

struct DisplayInfo {
    enum class FunctionType { LineCount = 0, BetAmount, TotalBet, TotalWin };
    platform::Ref<platform::TextLabel> textObject;
    FunctionType functionType = FunctionType::LineCount;
};

struct AudioInfo {
    std::string clipName;
    float audioVolume = 0;
    platform::AudioClipRef audioClip;
};

struct BonusItemInfo {
    platform::ObjectRef object;
    float valueOpacity = 0;
};

struct BonusInfo {
    platform::ObjectRef bonusText;
    platform::ObjectRef bonusBackground;
    platform::ObjectRef bonusInfoParent;
    platform::Ref<platform::TextLabel> bonusAmountText;
    platform::Ref<platform::SceneView> bonusCamera;
    std::vector<BonusItemInfo> bonusItemInfo;
    std::vector<float> winningAmounts;
    std::vector<platform::Ref<platform::SpriteView>> fadeObjects;
};

struct LevelInfo {
    platform::TextureRef Icon;
    std::string sceneName;
    int levelToUnlock = 0;
    bool Locked = false;
};

struct PayoutInfo {
    int amount = 0;
    int ID = 0;
};

enum class PayoutOrder { fromLeft = 0, fromRight = 1 };

// --- enumerator names as text: the machines turn them into operation names ----------------------

std::string_view Name(IconType v);
std::string_view Name(Frequency v);
std::string_view Name(LineNumbersInfo::slot v);
std::string_view Name(ButtonInfo::FunctionType v);
std::string_view Name(DisplayInfo::FunctionType v);
std::string_view Name(PayoutOrder v);

/// Every enumerator of an enumeration, in value order, with its name (for the scene files).
template <class E>
struct EnumNames;
template <>
struct EnumNames<IconType> {
    static constexpr std::array<std::string_view, 4> names{"Normal", "Bonus", "Scatter", "Wild"};
};
template <>
struct EnumNames<Frequency> {
    static constexpr std::array<std::string_view, 4> names{"MostCommon", "Common", "LessCommon",
                                                           "Rare"};
};
template <>
struct EnumNames<LineNumbersInfo::slot> {
    static constexpr std::array<std::string_view, 3> names{"Top", "Middle", "Bottom"};
};
template <>
struct EnumNames<ButtonInfo::FunctionType> {
    static constexpr std::array<std::string_view, 10> names{
        "Spin",     "DecreaseLines", "IncreaseLines", "DecreaseBet", "IncreaseBet",
        "PayTable", "MaxBet",        "Settings",      "Lobby",       "EarnCredits"};
};
template <>
struct EnumNames<DisplayInfo::FunctionType> {
    static constexpr std::array<std::string_view, 4> names{"LineCount", "BetAmount", "TotalBet",
                                                           "TotalWin"};
};
template <>
struct EnumNames<PayoutOrder> {
    static constexpr std::array<std::string_view, 2> names{"fromLeft", "fromRight"};
};

/// The display operation that fills a display: "Update" + the enumerator's name.
std::string DisplayOperation(DisplayInfo::FunctionType v);

/// The default bet table: bet per line by bet index, in coins.
const std::vector<Coins>& DefaultBetAmounts();

}  // namespace common
