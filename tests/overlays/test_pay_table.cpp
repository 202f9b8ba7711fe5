// The pay-table picture: composed from the kinds the machine is configured with, so its pays,
// rules and reading order follow the configuration, and its layout stays inside the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "overlays/pay_table.h"
#include "rules/payout.h"
#include "support/kinds.h"
#include "support/support.h"

namespace {

using common::IconInfo;
using common::IconType;
using common::MachineKind;
using common::PayoutOrder;
using common::PayTableSpec;
using platform::TextureLayer;

platform::SpriteRef Picture(const std::string& name) {
    auto t = std::make_shared<platform::Texture>();
    t->name = name;
    t->width = t->height = 160;
    return t;
}

// A kind drawn with a picture of its name.
IconInfo Kind(const std::string& name, IconType type, float two, float three, float four,
              float five) {
    IconInfo k = support::Kind(name, type, common::Frequency::MostCommon, two, three, four, five);
    k.sprite = Picture(name);
    return k;
}

// The reel machine's shape: paying kinds, the three special ones, and the never-drawn last kind.
std::vector<IconInfo> ReelKinds() {
    return {Kind("Cherry", IconType::Normal, 0, 6, 16, 40),
            Kind("Seven", IconType::Normal, 5, 50, 130, 400),
            Kind("Lemon", IconType::Normal, 0, 2.5f, 0, 12),
            Kind("Wild", IconType::Wild, 5, 80, 250, 1000),
            // A Scatter or Bonus never pays on a line, whatever multipliers it carries.
            Kind("Scatter", IconType::Scatter, 0, 7, 77, 777),
            Kind("Bonus", IconType::Bonus, 0, 9, 99, 999),
            Kind("Empty", IconType::Normal, 0, 3, 4, 5)};
}

std::vector<std::string> Texts(const platform::Texture& t) {
    std::vector<std::string> out;
    for (const TextureLayer& l : t.layers)
        if (!l.text.empty()) out.push_back(l.text);
    return out;
}

bool HasText(const platform::Texture& t, const std::string& text) {
    const auto texts = Texts(t);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool HasTextContaining(const platform::Texture& t, const std::string& part) {
    for (const std::string& s : Texts(t))
        if (s.find(part) != std::string::npos) return true;
    return false;
}

// The text layers that lie inside the kind's own cell: right of its picture, at its height.
std::vector<std::string> TextsBesidePicture(const platform::Texture& t, const std::string& kind) {
    const TextureLayer* pic = nullptr;
    for (const TextureLayer& l : t.layers)
        if (l.picture && l.picture->name == kind) pic = &l;
    if (!pic) return {};
    std::vector<std::string> out;
    for (const TextureLayer& l : t.layers) {
        if (l.text.empty() || l.rect.x < pic->rect.x + pic->rect.w) continue;
        if (l.rect.x > pic->rect.x + pic->rect.w + 40) continue;  // the next cell over
        const float mid = l.rect.y + l.rect.h / 2;
        if (mid >= pic->rect.y && mid <= pic->rect.y + pic->rect.h) out.push_back(l.text);
    }
    return out;
}

struct PayTable : ::testing::Test {
    platform::Assets assets{support::AssetsDir()};
    PayTableSpec spec{"Vegas Reels", PayoutOrder::fromLeft, MachineKind::Reel};
};

// The table lists the runs the evaluation counts as winners: three to five always (a zero
// multiplier lights the line and pays nothing, so it shows as x0), a pair only when it pays.
TEST(PayLines, LongestRunFirstAsTheEvaluationCountsThemPairOnlyWhenItPays) {
    struct Case {
        float two, three, four, five;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 5, 25, 100, {"5  x100", "4  x25", "3  x5"}},
        {2, 5, 25, 100, {"5  x100", "4  x25", "3  x5", "2  x2"}},
        {0, 2.5f, 0, 12, {"5  x12", "4  x0", "3  x2.5"}},
        {0, 0, 0, 0, {"5  x0", "4  x0", "3  x0"}},
        {-1, 0, 0, 3, {"5  x3", "4  x0", "3  x0"}},  // a negative pair never pays either
    };
    for (const Case& c : cases) {
        const IconInfo k = Kind("K", IconType::Normal, c.two, c.three, c.four, c.five);
        EXPECT_EQ(common::PayLines(k), c.lines) << c.two << " " << c.three << " " << c.five;
        // What the table says is what a line of that run is given.
        const auto rule = common::BuildKindRules(std::span<const IconInfo>(&k, 1))[0];
        for (int run = 2; run <= 5; ++run) {
            const bool listed =
                std::find_if(c.lines.begin(), c.lines.end(), [&](const std::string& l) {
                    return l[0] == '0' + run;
                }) != c.lines.end();
            EXPECT_EQ(listed, ((rule.payingRuns >> run) & 1u) != 0) << "run of " << run;
        }
    }
}

TEST(RuleText, TheFreeSpinAwardsAreTheOnesTheRuleHandsOut) {
    const std::string text = common::RuleText(IconType::Scatter, MachineKind::Reel);
    for (int n = 3; n <= 5; ++n) {
        const std::string award =
            std::to_string(n) + " win " + std::to_string(common::FreeSpinsForScatters(n));
        EXPECT_NE(text.find(award), std::string::npos) << text;
    }
    EXPECT_EQ(text.rfind("3 or more", 0), 0u) << text;
}

TEST_F(PayTable, EveryDrawnKindShowsItsPicturePaysAndRuleButNotTheLastKind) {
    const std::vector<IconInfo> kinds = ReelKinds();
    platform::TextureRef t = common::BuildPayTable(assets, kinds, spec);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, common::kPayTableWidth);
    EXPECT_EQ(t->height, common::kPayTableHeight);
    EXPECT_TRUE(t->path.empty()) << "composed in code, not read from a file";

    // Normal kinds: their own pays beside their own picture, in their own cell.
    EXPECT_EQ(TextsBesidePicture(*t, "Cherry"),
              (std::vector<std::string>{"Cherry", "5  x40", "4  x16", "3  x6"}));
    EXPECT_EQ(TextsBesidePicture(*t, "Seven"),
              (std::vector<std::string>{"Seven", "5  x400", "4  x130", "3  x50", "2  x5"}));
    EXPECT_EQ(TextsBesidePicture(*t, "Lemon"),
              (std::vector<std::string>{"Lemon", "5  x12", "4  x0", "3  x2.5"}));

    // Special kinds: the wild pays on a line and substitutes; scatter and bonus only have rules.
    EXPECT_TRUE(HasTextContaining(*t, "5  x1000"));
    EXPECT_TRUE(HasTextContaining(*t, "2  x5"));
    EXPECT_TRUE(HasText(*t, common::RuleText(IconType::Wild, MachineKind::Reel)));
    EXPECT_TRUE(HasText(*t, common::RuleText(IconType::Scatter, MachineKind::Reel)));
    EXPECT_TRUE(HasText(*t, common::RuleText(IconType::Bonus, MachineKind::Reel)));
    EXPECT_TRUE(HasTextContaining(*t, "3 win 3, 4 win 8, 5 win 15"));
    EXPECT_TRUE(HasTextContaining(*t, "pick-a-prize"));
    for (const char* never : {"x777", "x77", "x999", "x99", "x9"})
        EXPECT_FALSE(HasTextContaining(*t, never)) << never;

    // The last kind is never drawn, so it has no place in the table.
    EXPECT_FALSE(HasText(*t, "Empty"));
    for (const TextureLayer& l : t->layers) {
        if (l.picture) {
            EXPECT_NE(l.picture, kinds.back().sprite);
        }
    }
    // Every other kind's picture is there, once.
    for (size_t i = 0; i + 1 < kinds.size(); ++i)
        EXPECT_EQ(
            std::count_if(t->layers.begin(), t->layers.end(),
                          [&](const TextureLayer& l) { return l.picture == kinds[i].sprite; }),
            1)
            << kinds[i].Name;

    EXPECT_TRUE(HasText(*t, "VEGAS REELS  PAY TABLE"));
    EXPECT_TRUE(HasTextContaining(*t, "counted from the left"));
}

TEST_F(PayTable, FollowsTheConfiguration) {
    std::vector<IconInfo> kinds = ReelKinds();
    kinds[0].xFive = 55;
    kinds[0].xFour = 0;
    platform::TextureRef t = common::BuildPayTable(assets, kinds, spec);
    EXPECT_EQ(TextsBesidePicture(*t, "Cherry"),
              (std::vector<std::string>{"Cherry", "5  x55", "4  x0", "3  x6"}));

    // A kind that is now last drops out; the one that was last comes in.
    std::rotate(kinds.begin(), kinds.begin() + 1, kinds.end());  // Cherry goes last
    t = common::BuildPayTable(assets, kinds, spec);
    EXPECT_FALSE(HasText(*t, "Cherry"));
    EXPECT_EQ(TextsBesidePicture(*t, "Empty"),
              (std::vector<std::string>{"Empty", "5  x5", "4  x4", "3  x3"}));

    // Reading order and machine: the bonus has no pick game in the drop machine.
    t = common::BuildPayTable(assets, ReelKinds(),
                              {"Gem Drop", PayoutOrder::fromRight, MachineKind::Drop});
    EXPECT_TRUE(HasTextContaining(*t, "counted from the right"));
    EXPECT_FALSE(HasTextContaining(*t, "counted from the left"));
    EXPECT_FALSE(HasTextContaining(*t, "pick-a-prize"));
    EXPECT_TRUE(HasText(*t, common::RuleText(IconType::Bonus, MachineKind::Drop)));
    EXPECT_TRUE(HasText(*t, "GEM DROP  PAY TABLE"));

    // The picture is registered under the machine's name, the newest build replacing the older.
    EXPECT_EQ(assets.LoadTexture("generated:PayTable Gem Drop"), t);
}

TEST_F(PayTable, LayoutStaysInsideThePictureAndTextsDoNotOverlap) {
    // From a tiny machine to a crowded one: the layout must hold for any configuration.
    for (int normals : {1, 3, 8, 9, 13, 18}) {
        std::vector<IconInfo> kinds;
        for (int i = 0; i < normals; ++i)
            kinds.push_back(Kind("Kind" + std::to_string(i), IconType::Normal, i % 2 ? 2.f : 0.f,
                                 i % 3 ? 3.f : 0.f, i % 3 ? 4.f : 0.f, i % 3 ? 5.f : 0.f));
        kinds.push_back(Kind("Wild", IconType::Wild, 5, 80, 250, 1000));
        kinds.push_back(Kind("Scatter", IconType::Scatter, 0, 0, 0, 0));
        kinds.push_back(Kind("Bonus", IconType::Bonus, 0, 0, 0, 0));
        kinds.push_back(Kind("Empty", IconType::Normal, 0, 0, 0, 0));
        platform::TextureRef t = common::BuildPayTable(assets, kinds, spec);
        std::vector<const TextureLayer*> texts;
        for (const TextureLayer& l : t->layers) {
            SCOPED_TRACE(std::to_string(normals) + " kinds, layer \"" + l.text + "\"");
            EXPECT_GE(l.rect.x, 0);
            EXPECT_GE(l.rect.y, 0);
            EXPECT_GT(l.rect.w, 0);
            EXPECT_GT(l.rect.h, 0);
            EXPECT_LE(l.rect.x + l.rect.w, t->width);
            EXPECT_LE(l.rect.y + l.rect.h, t->height);
            if (!l.text.empty()) texts.push_back(&l);
        }
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                const platform::Rect &p = texts[a]->rect, &q = texts[b]->rect;
                const bool apart =
                    p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
                EXPECT_TRUE(apart)
                    << normals << " kinds: \"" << texts[a]->text << "\" at " << p.x << "," << p.y
                    << " and \"" << texts[b]->text << "\" at " << q.x << "," << q.y << " overlap";
            }
    }
}

}  // namespace
