// The durability of each stored key, stated here apart from the table: a lone write that moves
// money (or marks money owed) must survive a power cut; everything else may be taken back by one,
// and the game is still whole after it. A row changed in the table fails here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "profile/stored_keys.h"

namespace {

using platform::Durability;

TEST(StoredKeys, EachRowHasTheDurabilityItsMoneyNeeds) {
    const std::map<std::string, Durability> expected = {
        // The profile: the balance and the level it buys.
        {"Coins", Durability::PowerCut},
        {"Level", Durability::PowerCut},
        {"Experience", Durability::PowerCut},
        {"LastLevelExperience", Durability::PowerCut},
        {"ExperienceToLevel", Durability::PowerCut},
        // A gift's moment lost to a power cut would pay the gift again.
        {"LastCollection", Durability::PowerCut},
        // A watched video's reward, owed until a machine credits it.
        {"AdRewaardCredited", Durability::PowerCut},
        // An interstitial counted twice or not at all costs nobody a coin.
        {"isGameOver", Durability::Normal},
        {"AdServiceGameId", Durability::Normal},
        {"AdLoadSeconds", Durability::Normal},
        {"AdFailMode", Durability::Normal},
        // A play's lone writes only say where it stands; its money commits in a Transaction.
        {"PlayOpen", Durability::Normal},
        {"PlayOpenBet", Durability::Normal},
        {"FreeSpinsOpen", Durability::Normal},
        {"PlayTotals", Durability::Normal},
        {"MusicVolume", Durability::Normal},
        {"EffectsVolume", Durability::Normal},
        {"Turbo", Durability::Normal},
        {"SlamStop", Durability::Normal},
        {"BigWinCelebration", Durability::Normal},
        {"LevelUpBanner", Durability::Normal},
        {"BackgroundMusic", Durability::Normal},
        {"ReducedMotion", Durability::Normal},
        {"ConfirmLargeBets", Durability::Normal},
        {"HighContrast", Durability::Normal},
        {"AutoplaySpins", Durability::Normal},
        {"AutoplayStopOnFeature", Durability::Normal},
        {"AutoplayStopWinAbove", Durability::Normal},
        {"AutoplayStopBalanceBelow", Durability::Normal},
        {"LobbyHighlight", Durability::Normal},
    };
    std::set<std::string> listed;
    for (const common::StoredKey* key : common::keys::kAll) {
        SCOPED_TRACE(key->name);
        EXPECT_TRUE(listed.insert(key->name).second) << "listed twice in kAll";
        const auto it = expected.find(key->name);
        ASSERT_NE(it, expected.end()) << "a new key: say here how durable its lone write must be";
        EXPECT_EQ(key->durability, it->second);
    }
    for (const auto& [name, durability] : expected)
        EXPECT_TRUE(listed.count(name)) << name << " is missing from kAll";
}

}  // namespace
